#pragma once
// Inside the platform and runtime only (Qt types): where the desktop's pixels come from.
#include <QImage>

struct ScreenCapture {
    virtual ~ScreenCapture() = default;
    // The screen as the user sees it now, one image pixel per device pixel; null on failure.
    virtual QImage Grab() = 0;
};

// Replaces the source of the desktop DC; nullptr puts the X11 screen back.
void InstallScreenCapture(ScreenCapture* capture);
ScreenCapture& CurrentScreenCapture();
