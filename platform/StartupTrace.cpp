/*
 * Prints start-up timings to stderr while one shared switch is on; spans and points both end in
 * Print, which also turns the switch off after the first frame.
 */
#include "platform/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct Trace {
    bool on = [] {
        const char* value = std::getenv("VELQUINE_TRACE_STARTUP");
        return value && std::strcmp(value, "1") == 0;
    }();
    bool drawn = false;
};

Trace& TheTrace() {
    static Trace trace;
    return trace;
}

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Print(const char* name, double start, double end) {
    Trace& trace = TheTrace();
    std::fprintf(stderr, "velquine-trace: %s %.3f %.3f\n", name, start, end);
    if (std::strcmp(name, "draw") == 0) trace.drawn = true;
    // The line is already out, so the closing paint is itself recorded; a paint before any draw
    // changes nothing.
    if (trace.drawn && std::strcmp(name, "paint") == 0) trace.on = false;
}

}  // namespace

StartupSpan::StartupSpan(const char* name) : name_(name) {
    if (TheTrace().on) start_ = NowMs();
}

StartupSpan::~StartupSpan() {
    // A span still open when the trace ends prints nothing.
    if (TheTrace().on) Print(name_, start_, NowMs());
}

void TraceStartupPoint(const char* name) {
    if (!TheTrace().on) return;
    const double now = NowMs();
    Print(name, now, now);
}
