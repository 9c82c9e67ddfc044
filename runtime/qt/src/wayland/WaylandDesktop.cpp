// SPDX-License-Identifier: MIT
#include "WaylandDesktop.h"

#include "DevicePixels.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <chrono>
#include <cstdio>

namespace {

// Long enough for a compositor that is busy, short enough that a saver that cannot have the
// desktop still starts at once.
constexpr std::chrono::milliseconds kLimit{2000};

// The order counts: Grab compares this list with the last one, so screens that only change places
// make it take a new snapshot.
std::vector<QRect> Screens() {
    std::vector<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) screens.push_back(s->geometry());
    return screens;
}

}  // namespace

QImage WaylandDesktop::Compose(const std::vector<OutputShot>& shots, const QRect& layout, qreal dpr) {
    // QRect's right() is left plus width minus 1, hence the + 1: two 1920-wide screens side by
    // side give 3839, so the width is 3840 logical pixels. The image starts at (0, 0) whatever the
    // layout's own corner.
    QImage desktop(pixels::SizeToDevice(QSize(layout.right() + 1, layout.bottom() + 1), dpr), QImage::Format_RGB32);
    desktop.fill(Qt::white);
    QPainter p(&desktop);
    // A shot replaces what lies under it, alpha and all, instead of blending with the white.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const OutputShot& shot : shots) {
        const QRect at = pixels::PlaceToDevice(shot.logical, dpr);
        // Equal sizes are drawn without scaling, which keeps the shot's pixels as they are.
        if (at.size() == shot.pixels.size()) p.drawImage(at.topLeft(), shot.pixels);
        else p.drawImage(at, shot.pixels);  // an output of another scale than the primary's
    }
    return desktop;
}

QImage WaylandDesktop::Grab() {
    const std::vector<QRect> screens = Screens();
    // The null test matters on the first call, when an empty screen list would equal the empty
    // outputs_.
    if (!snapshot_.isNull() && screens == outputs_) return snapshot_;
    // Starting from one pixel at the origin keeps the picture from being empty when Qt lists no
    // screens.
    QRect layout(0, 0, 1, 1);
    for (const QRect& s : screens) layout |= s;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const qreal dpr = primary ? primary->devicePixelRatio() : 1.0;

    std::string why;
    std::optional<std::vector<OutputShot>> shots;
    for (const auto& way : ways_) {
        std::string wayWhy;
        // Each way gets the whole limit anew, and the reasons of those that failed are joined for
        // the one message.
        if ((shots = way->Capture(kLimit, wayWhy))) break;
        why += (why.empty() ? "" : "; ") + wayWhy;
    }
    if (!shots && !told_) {
        std::fprintf(stderr, "%s: no snapshot of the desktop (%s): the backdrop is plain\n",
                     qPrintable(QCoreApplication::applicationName()), why.c_str());
        told_ = true;
    }
    // A plain white picture is kept as well, so a failed capture is not tried again until the
    // screens change.
    snapshot_ = Compose(shots ? *shots : std::vector<OutputShot>{}, layout, dpr);
    outputs_ = screens;
    return snapshot_;
}
