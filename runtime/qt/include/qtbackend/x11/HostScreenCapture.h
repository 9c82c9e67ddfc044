// SPDX-License-Identifier: MIT
#pragma once
// The desktop as a screen-saver host hands it over. xscreensaver saves a screenshot of the
// desktop before it blanks the screen and stores it on its window as the property
// _SCREENSAVER_SCREENSHOT (one PIXMAP); by the time the saver starts, the screen itself may
// already be black.
#include "qtbackend/ScreenCapture.h"
#include "runtime/NativeWindow.h"

class HostScreenCapture : public ScreenCapture {
public:
    explicit HostScreenCapture(NativeWindow window) : window_(window) {}

    // The desktop under the visible part of the host's window, one image pixel per device pixel:
    // from the host's screenshot where it has one; without one, the desktop's wallpaper when
    // the root window names one; else the window's root as displayed now. Null when the window
    // or the display is gone.
    QImage Grab() override;

private:
    NativeWindow window_;
};
