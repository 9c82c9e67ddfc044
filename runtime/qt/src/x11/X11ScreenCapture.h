// SPDX-License-Identifier: MIT
#pragma once
// The X11 screen as the user sees it: the root window, every window on it included, at device
// pixels.
#include "qtbackend/ScreenCapture.h"

class X11ScreenCapture : public ScreenCapture {
public:
    bool GrabsOnFirstRead() const override;
    std::optional<KeptPixels> Kept() override;
    QImage Grab() override;
};
