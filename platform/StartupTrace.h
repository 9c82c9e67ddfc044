#pragma once
// Inside the platform and runtime only: timing points of the start-up, for the benchmarks.
//
// With $VELQUINE_TRACE_STARTUP=1 (read once), each point or span goes to stderr as one line,
//     velquine-trace: NAME START_MS END_MS
// in milliseconds of CLOCK_MONOTONIC, so that a watcher on the same clock can line them up
// with its own. Otherwise nothing is measured or printed. The trace ends by itself with the
// first "paint" span after the first "draw" point: the first frame has then gone to the window.

// The time from construction to destruction, as span NAME.
class StartupSpan {
public:
    explicit StartupSpan(const char* name);
    ~StartupSpan();
    StartupSpan(const StartupSpan&) = delete;
    StartupSpan& operator=(const StartupSpan&) = delete;

private:
    const char* name_;
    double start_ = 0;
};

// A point: a span of no length.
void TraceStartupPoint(const char* name);
