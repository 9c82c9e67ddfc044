// SPDX-License-Identifier: MIT
#include "X11ScreenCapture.h"

#include "XShm.h"
#include "Xcb.h"
#include "base/StartupTrace.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <xcb/shm.h>

namespace {

// Has the server write the whole root window (every window on it included, at device pixels)
// into the shared memory of `segment`, which must have the screen's size. Where Qt's grab has
// the pixels sent over the connection and then converts them, this is three times faster.
bool GetRootInto(const XShmSegment& segment) {
    xcb_connection_t* c = segment.Connection();
    const xcb_window_t root = XShmRoot(c);
    const xcb_screen_t* screen = X11Screen(c);
    if (root == XCB_WINDOW_NONE || !screen ||
        segment.Size() != QSize(screen->width_in_pixels, screen->height_in_pixels))
        return false;
    xcb_generic_error_t* error = nullptr;
    const auto reply = Checked(
        xcb_shm_get_image_reply(c,
                                xcb_shm_get_image(c, root, 0, 0, screen->width_in_pixels, screen->height_in_pixels, ~0u,
                                                  XCB_IMAGE_FORMAT_Z_PIXMAP, segment.Id(), 0),
                                &error),
        error);
    return reply != nullptr;
}

QSize ScreenPixels() {
    xcb_connection_t* c = X11Connection();
    const xcb_screen_t* screen = X11Screen(c);
    if (!screen) return {};
    return QSize(screen->width_in_pixels, screen->height_in_pixels);
}

// The root window in an image over shared memory of its own.
QImage GrabShared() {
    const auto segment = XShmSegment::Create(ScreenPixels());
    return segment && GetRootInto(*segment) ? XShmSegment::ImageOver(segment) : QImage();
}

}  // namespace

// On X11 the screen is read only when it is copied: most often the copy then stays on the server.
bool X11ScreenCapture::GrabsOnFirstRead() const { return X11Connection() != nullptr; }

std::optional<KeptPixels> X11ScreenCapture::Kept() {
    xcb_connection_t* c = X11Connection();
    const xcb_screen_t* screen = c ? X11Screen(c) : nullptr;
    if (!screen) return std::nullopt;
    return KeptPixels{screen->root, QSize(screen->width_in_pixels, screen->height_in_pixels), QPoint(0, 0)};
}

QImage X11ScreenCapture::Grab() {
    StartupSpan span("snapshot");
    QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return {};
    if (QImage shared = GrabShared(); !shared.isNull()) return shared;
    QImage image = screen->grabWindow(0).toImage();
    image.setDevicePixelRatio(1.0);
    return image.convertToFormat(QImage::Format_RGB32);
}
