// SPDX-License-Identifier: MIT
#include "runtime/PumpEvents.h"

#include "Runtime.h"
#include "backend/Observers.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Asking the window system for new events costs a few microseconds even when there are none,
// and the saver pumps 501 times a frame, the first of them waiting out the frame time. So
// the window system is asked at a frame's first pump and then at most once a millisecond, and
// the clock is read for that only every so many pumps: the other pumps cost next to nothing.
// An event is thus handled at most a millisecond (or that many pumps) later than it could be.
constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr int kPumpsPerClockRead = 256;

// Waits from `now` until the deadline while handling events as they come, or until a handler
// has run: what it changed (a stop, say) is for the program's loop to see now, not at the end
// of the frame time. The next frame is then drawn early, and the one after it waits the longer.
void WaitHandlingEvents(Runtime& runtime, Clock::time_point now, Clock::time_point deadline) {
    const unsigned handlersRun = runtime.handlersRun;
    while (!runtime.HandlersStopped() && now < deadline && runtime.handlersRun == handlersRun) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        runtime.Backend().WaitForEvents(static_cast<int>(left));
        now = runtime.lastPoll = Clock::now();
    }
}

// A pump that has to do more than count: the first after a frame, every so many after it, one
// that a test observes, one with a handler's error to throw.
[[gnu::noinline]] void PumpFully(Runtime& runtime) {
    if (auto* observer = Seam<PumpObserver>::Get()) observer->Pumped();
    if (runtime.pacer.FrameDrawn()) {
        const auto now = Clock::now();
        if (const auto deadline = runtime.pacer.Next(now)) {
            WaitHandlingEvents(runtime, now, *deadline);
        } else {
            runtime.Backend().ProcessEvents();
            runtime.lastPoll = Clock::now();
        }
        runtime.quietPumps = 1;
    } else if (runtime.quietPumps++ % kPumpsPerClockRead == 0 && Clock::now() - runtime.lastPoll >= kPollInterval) {
        runtime.Backend().ProcessEvents();
        runtime.lastPoll = Clock::now();
    }
    runtime.RethrowPending();
}

}  // namespace

// Most of a frame's pumps only count, and cost a few instructions.
void PumpEvents() {
    Runtime& runtime = Runtime::Get();
    if (!Seam<PumpObserver>::Get() && !runtime.pacer.FrameDrawn() && !runtime.pending &&
        runtime.quietPumps % kPumpsPerClockRead != 0) {
        ++runtime.quietPumps;
        return;
    }
    PumpFully(runtime);
}
