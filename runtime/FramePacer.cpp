/*
 * Paces frames by keeping the start time of the current one and telling the pump how much of the
 * minimum is left.
 */
#include "runtime/FramePacer.h"

#include "runtime/ProgramState.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

struct Pacer {
    bool drawn = false;
    Clock::time_point frameStart = Clock::now();
};

Pacer& ThePacer() {
    static Pacer pacer;
    return pacer;
}

}  // namespace

void NoteFrameDrawn() { ThePacer().drawn = true; }

bool FrameWaitDue(int& remainingMs, bool& frameDrawn) {
    Pacer& pacer = ThePacer();
    frameDrawn = pacer.drawn;
    if (!pacer.drawn) return false;
    pacer.drawn = false;
    const auto now = Clock::now();
    // With a 20 ms minimum and a start at 100, a call at 112 waits 8 and sets the next start to
    // 120; a call at 135 waits nothing and starts at 135.
    const auto deadline = pacer.frameStart + std::chrono::milliseconds(State().minimumFrameMs);
    // A frame that took longer than the frame time starts the next one at once.
    pacer.frameStart = deadline > now ? deadline : now;
    if (deadline <= now) return false;
    // Rounded up, so the wait does not end before the deadline.
    remainingMs = static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
    return true;
}
