// SPDX-License-Identifier: MIT
#pragma once
// What outputs of a Wayland compositor showed, taken before the saver's surfaces map. A
// compositor gives it in its own way (wlroots' screencopy, KWin's ScreenShot2, mutter's
// ScreenCast); each way is one OutputCapture. None of them may hang: each gives up at the
// deadline and says why.
#include "qtbackend/wayland/Deadline.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

struct OutputShot {
    std::string name;  // the output's name as the compositor gives it ("HEADLESS-1", "Virtual-1")
    QImage pixels;     // what it showed, one image pixel per device pixel, opaque RGB32
};

class OutputCapture {
public:
    virtual ~OutputCapture() = default;
    // The pictures of the outputs named, all taken side by side; nothing, with one line for
    // the user in `why` (no such way on this compositor, refused, timed out), when they cannot
    // all be had before `deadline`.
    virtual std::optional<std::vector<OutputShot>> Capture(const std::vector<std::string>& outputs, Deadline deadline,
                                                           std::string& why) = 0;
};
