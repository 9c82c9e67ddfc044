// SPDX-License-Identifier: MIT
#pragma once
// What each output of a Wayland compositor showed, taken before the saver's windows map. A
// compositor gives it in its own way (wlroots' screencopy, KWin's ScreenShot2, mutter's
// ScreenCast); each way is one OutputCapture. None of them may hang: each gives up at its
// time limit and says why.
#include <QImage>
#include <QRect>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct OutputShot {
    std::string name;  // the output's name as the compositor gives it ("HEADLESS-1", "Virtual-1")
    QRect logical;     // where the output lies in the compositor's layout, in logical pixels
    QImage pixels;     // what it showed, one image pixel per device pixel, opaque RGB32
};

class OutputCapture {
public:
    virtual ~OutputCapture() = default;
    // Every output's picture; nothing, with one line for the user in `why` (no such way on
    // this compositor, refused, timed out), when they cannot all be had within `limit`.
    virtual std::optional<std::vector<OutputShot>> Capture(std::chrono::milliseconds limit, std::string& why) = 0;
};
