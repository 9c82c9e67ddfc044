// SPDX-License-Identifier: MIT
#pragma once
// The minimum frame time. A drawing into a backing image marks a frame; the first event pump
// after it waits out what remains of the frame time, handling events meanwhile.
#include <chrono>
#include <optional>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    void SetFrameTime(int milliseconds) { frameMs_ = milliseconds; }
    int FrameTime() const { return frameMs_; }
    void NoteFrameDrawn() { drawn_ = true; }
    bool FrameDrawn() const { return drawn_; }

    // Called by the first event pump after a frame was drawn: the time it must wait until,
    // none when the frame took the whole frame time or longer.
    std::optional<Clock::time_point> Next(Clock::time_point now);

private:
    int frameMs_ = 20;
    bool drawn_ = false;
    Clock::time_point frameStart_ = Clock::now();
};
