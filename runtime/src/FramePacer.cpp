// SPDX-License-Identifier: MIT
#include "FramePacer.h"

std::optional<FramePacer::Clock::time_point> FramePacer::Next(Clock::time_point now) {
    drawn_ = false;
    const auto deadline = frameStart_ + std::chrono::milliseconds(frameMs_);
    // A frame that took longer than the frame time starts the next one at once.
    frameStart_ = deadline > now ? deadline : now;
    if (deadline > now) return deadline;
    return std::nullopt;
}
