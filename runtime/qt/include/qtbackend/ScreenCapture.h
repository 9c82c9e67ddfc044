// SPDX-License-Identifier: MIT
#pragma once
// Where the Linux desktop DC's pixels come from: the X11 screen, or the snapshot that a
// screen-saver host hands over. A test stands in for it with Seam<ScreenCapture>::Override.
#include "base/Seam.h"

#include <QImage>

struct ScreenCapture {
    virtual ~ScreenCapture() = default;
    // The screen as the user sees it now, one image pixel per device pixel; null on failure.
    virtual QImage Grab() = 0;
    // True when Grab may wait for the first read of the desktop's context (GetDC cannot then
    // tell a capture that will fail), so that GrabInto can spare the copy.
    virtual bool GrabsOnFirstRead() const { return false; }
    // The screen written straight into `target` when it has the screen's size and lives where
    // the screen can be written to; false, target untouched, when not.
    virtual bool GrabInto(QImage& target) {
        (void)target;
        return false;
    }
};
