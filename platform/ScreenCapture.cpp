/*
 * Reads the desktop through Qt's primary screen unless another source is installed, and hands out
 * the source in use.
 */
#include "platform/ScreenCapture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace {

// The root window, every window on it included, at device pixels.
struct X11ScreenCapture : ScreenCapture {
    QImage Grab() override {
        QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
        if (!screen) return {};
        QImage image = screen->grabWindow(0).toImage();
        // Only relabels the image: 3840 pixels grabbed at ratio 2 stay 3840, but no longer count
        // as 1920 when drawn.
        image.setDevicePixelRatio(1.0);
        return image.convertToFormat(QImage::Format_RGB32);
    }
};

X11ScreenCapture x11Capture;
ScreenCapture* installed = nullptr;

}  // namespace

void InstallScreenCapture(ScreenCapture* capture) { installed = capture; }
ScreenCapture& CurrentScreenCapture() { return installed ? *installed : x11Capture; }
