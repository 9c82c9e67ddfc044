// SPDX-License-Identifier: MIT
#pragma once
// Device pixels, which the runtime draws in, and Qt's logical pixels, which widgets are placed
// in: a device pixel is 1 / ratio logical pixels. Two rules, one for each use:
// - A place (a window, a control, a screen) keeps its edges on whole pixels: each edge falls
//   on the nearest pixel of the other kind, so that places that meet still meet.
// - An area to show again covers every pixel of the other kind that it touches, in part too.
#include <QRect>
#include <QRegion>

#include <cmath>

namespace pixels {

inline int Nearest(double value) { return static_cast<int>(std::lround(value)); }

// A place, its edges each on the nearest pixel.
inline QRect PlaceToLogical(const QRect& device, qreal dpr) {
    const int x0 = Nearest(device.x() / dpr), y0 = Nearest(device.y() / dpr);
    const int x1 = Nearest((device.x() + device.width()) / dpr), y1 = Nearest((device.y() + device.height()) / dpr);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}
inline QRect PlaceToDevice(const QRect& logical, qreal dpr) {
    const int x0 = Nearest(logical.x() * dpr), y0 = Nearest(logical.y() * dpr);
    const int x1 = Nearest((logical.x() + logical.width()) * dpr), y1 = Nearest((logical.y() + logical.height()) * dpr);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}
inline QSize SizeToDevice(const QSize& logical, qreal dpr) {
    return PlaceToDevice(QRect(QPoint(0, 0), logical), dpr).size();
}

// An area to show, grown to every pixel it touches.
inline QRect CoveringLogical(const QRect& device, qreal dpr) {
    const int x0 = static_cast<int>(std::floor(device.x() / dpr)), y0 = static_cast<int>(std::floor(device.y() / dpr));
    const int x1 = static_cast<int>(std::ceil((device.x() + device.width()) / dpr));
    const int y1 = static_cast<int>(std::ceil((device.y() + device.height()) / dpr));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}
inline QRect CoveringDevice(const QRect& logical, qreal dpr) {
    const int x0 = static_cast<int>(std::floor(logical.x() * dpr)),
              y0 = static_cast<int>(std::floor(logical.y() * dpr));
    const int x1 = static_cast<int>(std::ceil((logical.x() + logical.width()) * dpr));
    const int y1 = static_cast<int>(std::ceil((logical.y() + logical.height()) * dpr));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}
inline QRegion CoveringDevice(const QRegion& logical, qreal dpr) {
    QRegion device;
    for (const QRect& r : logical) device += CoveringDevice(r, dpr);
    return device;
}

}  // namespace pixels
