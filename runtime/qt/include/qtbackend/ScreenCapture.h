// SPDX-License-Identifier: MIT
#pragma once
// Where the Linux desktop DC's pixels come from: the screen as the window system gives it, or
// the snapshot that a screen-saver host hands over. A test stands in for it with
// Seam<ScreenCapture>::Override.
#include "base/Seam.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>

// The screen as the X server holds it: a drawable of that size, windows on it included.
struct ServerScreen {
    std::uint32_t drawable;
    QSize size;
};

struct ScreenCapture {
    virtual ~ScreenCapture() = default;
    // The screen as the user sees it now, one image pixel per device pixel; null on failure.
    virtual QImage Grab() = 0;
    // True when Grab may wait for the first read of the desktop's context (GetDC cannot then
    // tell a capture that will fail), so that a copy that stays on the server spares it.
    virtual bool GrabsOnFirstRead() const { return false; }
    // Where the X server holds the screen, for a copy that stays on the server; none when the
    // capture is not of an X server's screen.
    virtual std::optional<ServerScreen> OnServer() { return std::nullopt; }
};
