// SPDX-License-Identifier: MIT
#pragma once
// Where the Linux desktop DC's pixels come from: the screen as the window system gives it, or
// the snapshot that a screen-saver host hands over. A test stands in for it with
// Seam<ScreenCapture>::Override.
#include "base/Seam.h"
#include "qtbackend/KeptPixels.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>

struct ScreenCapture {
    virtual ~ScreenCapture() = default;
    // The screen as the user sees it now, one image pixel per device pixel; null on failure.
    virtual QImage Grab() = 0;
    // True when Grab may wait for the first read of the desktop's context (GetDC cannot then
    // tell a capture that will fail), so that a copy that the window system makes spares it.
    virtual bool GrabsOnFirstRead() const { return false; }
    // Where the window system keeps the desktop's pixels, for a copy that it makes without the
    // program reading them; none where it keeps none (the capture is in the program's memory).
    virtual std::optional<KeptPixels> Kept() { return std::nullopt; }
};
