// SPDX-License-Identifier: MIT
#pragma once
// Timing points of the start-up, for the benchmarks.
//
// With $VELQUINE_TRACE_STARTUP=1 (read once), each point or span goes to stderr as one line,
//     velquine-trace: NAME START_MS END_MS
// in milliseconds of the monotonic clock (CLOCK_MONOTONIC on Linux), so that a watcher on the
// same clock can line them up with its own. Otherwise nothing is measured or printed. The trace
// ends by itself with the first "paint" span after the first "draw" point: the first frame has
// then gone to the window.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace startup_trace {

struct State {
    bool on = [] {
        const char* value = std::getenv("VELQUINE_TRACE_STARTUP");
        return value && std::strcmp(value, "1") == 0;
    }();
    bool drawn = false;
};

inline State state;

inline double NowMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

inline void Print(const char* name, double start, double end) {
    std::fprintf(stderr, "velquine-trace: %s %.3f %.3f\n", name, start, end);
    if (std::strcmp(name, "draw") == 0) state.drawn = true;
    if (state.drawn && std::strcmp(name, "paint") == 0) state.on = false;
}

}  // namespace startup_trace

// The time from construction to destruction, as span NAME.
class StartupSpan {
public:
    explicit StartupSpan(const char* name) : name_(name) {
        if (startup_trace::state.on) start_ = startup_trace::NowMs();
    }
    ~StartupSpan() {
        if (startup_trace::state.on) startup_trace::Print(name_, start_, startup_trace::NowMs());
    }
    StartupSpan(const StartupSpan&) = delete;
    StartupSpan& operator=(const StartupSpan&) = delete;

private:
    const char* name_;
    double start_ = 0;
};

// A point: a span of no length.
inline void TraceStartupPoint(const char* name) {
    if (!startup_trace::state.on) return;
    const double now = startup_trace::NowMs();
    startup_trace::Print(name, now, now);
}
