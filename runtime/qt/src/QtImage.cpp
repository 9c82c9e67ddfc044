// SPDX-License-Identifier: MIT
#include "qtbackend/QtImage.h"

#include <atomic>

namespace {

// Holds a picture in one of two 32-bit formats, premultiplied when it has alpha. The pixels are
// given at construction or made by a callback on the first call of Pixels(), which PixelAt and
// ScaledTo go through; the size is known without running it. The made image and the last scaled
// copy are kept by const methods.
QImage Normalised(QImage image) {
    const auto format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

std::atomic<std::uint64_t> nextId{1};

}  // namespace

QtImage::QtImage(QImage image, QIcon icon)
    : id_(nextId++), size_(image.size()), image_(Normalised(std::move(image))), icon_(std::move(icon)) {}

QtImage::QtImage(QSize size, std::function<QImage()> make) : id_(nextId++), size_(size), make_(std::move(make)) {}

const QImage& QtImage::Pixels() const {
    if (make_) {
        image_ = Normalised(make_());
        make_ = nullptr;
        if (image_.size() != size_) {
            // A failed make still gives an image of its size, black.
            image_ = QImage(size_, QImage::Format_RGB32);
            image_.fill(Qt::black);
        }
    }
    return image_;
}

backend::Size QtImage::PixelSize() const { return {size_.width(), size_.height()}; }

backend::Rgb QtImage::PixelAt(int x, int y) const {
    const QRgb p = Pixels().pixel(x, y);
    // Red goes in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
    return static_cast<backend::Rgb>(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
}

const QImage& QtImage::ScaledTo(QSize size) const {
    if (size == Pixels().size()) return Pixels();
    // One scaled copy is kept, so a different size overwrites the image that an earlier returned
    // reference names.
    if (scaled_.size() != size) scaled_ = Pixels().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled_;
}

Picture PictureFromImage(QImage image) { return Picture(std::make_shared<QtImage>(std::move(image))); }

const QtImage& QtImageOf(const Picture& picture) { return static_cast<const QtImage&>(*picture.Image()); }
