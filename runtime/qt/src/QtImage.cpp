// SPDX-License-Identifier: MIT
#include "qtbackend/QtImage.h"

namespace {

QImage Normalised(QImage image) {
    const auto format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

}  // namespace

QtImage::QtImage(QImage image, QIcon icon) : image_(Normalised(std::move(image))), icon_(std::move(icon)) {}

backend::Size QtImage::PixelSize() const { return {image_.width(), image_.height()}; }

backend::Rgb QtImage::PixelAt(int x, int y) const {
    const QRgb p = image_.pixel(x, y);
    return static_cast<backend::Rgb>(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
}

const QImage& QtImage::ScaledTo(QSize size) const {
    if (size == image_.size()) return image_;
    if (scaled_.size() != size) scaled_ = image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled_;
}

Picture PictureFromImage(QImage image) { return Picture(std::make_shared<QtImage>(std::move(image))); }

const QtImage& QtImageOf(const Picture& picture) { return static_cast<const QtImage&>(*picture.Image()); }
