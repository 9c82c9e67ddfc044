// SPDX-License-Identifier: MIT
#pragma once
// A picture as the Qt backend holds it: the decoded image, every image of an icon file for
// window icons, and the image scaled to the size it was last drawn at.
#include "backend/Image.h"
#include "runtime/Picture.h"

#include <QIcon>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>

class QtImage : public backend::Image {
public:
    // `image` becomes RGB32, or ARGB32_Premultiplied when it has an alpha channel.
    explicit QtImage(QImage image, QIcon icon = {});
    // An image of `size` whose pixels are made when first asked for (a decoding that another
    // thread does, a copy that the window system keeps).
    QtImage(QSize size, std::function<QImage()> make);

    backend::Size PixelSize() const override;
    backend::Rgb PixelAt(int x, int y) const override;

    // One number per image made, never used again: what a cache of its copies keys on.
    std::uint64_t Id() const { return id_; }
    const QImage& Pixels() const;
    const QIcon& Icon() const { return icon_; }
    // The image scaled smoothly to `size`, kept for the next call: a picture is drawn at one
    // size again and again, so it is scaled once.
    const QImage& ScaledTo(QSize size) const;

private:
    std::uint64_t id_;
    QSize size_;
    mutable std::function<QImage()> make_;
    mutable QImage image_;
    QIcon icon_;
    mutable QImage scaled_;
};

// The Qt backend's own pictures, for its drawing and for tests that make or read pixels.
Picture PictureFromImage(QImage image);
const QtImage& QtImageOf(const Picture& picture);
