// SPDX-License-Identifier: MIT
#include "FramePacer.h"

FramePacer::Due FramePacer::Next(Clock::time_point now) {
    Due due;
    due.frameDrawn = drawn_;
    if (!drawn_) return due;
    drawn_ = false;
    const auto deadline = frameStart_ + std::chrono::milliseconds(frameMs_);
    // A frame that took longer than the frame time starts the next one at once.
    frameStart_ = deadline > now ? deadline : now;
    if (deadline > now) due.waitUntil = deadline;
    return due;
}
