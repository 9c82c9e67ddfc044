#include "runtime/PictureData.h"

#include "runtime/RuntimeError.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

QImage Normalised(QImage image) {
    const auto format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

}  // namespace

const QImage& Picture::Data::ScaledTo(QSize size) {
    if (size == image.size()) return image;
    if (scaled_.size() != size)
        scaled_ = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled_;
}

Picture MakePicture(QImage image) {
    auto data = std::make_shared<Picture::Data>();
    data->image = Normalised(std::move(image));
    return Picture(std::move(data));
}

Picture Picture::FromResource(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) RaiseError(ErrInvalidPicture, "Invalid picture: " + path);
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);

    auto data = std::make_shared<Picture::Data>();
    const bool isIcon = reader.format() == "ico";
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToNextImage()) break;
        QImage image = reader.read();
        if (image.isNull()) break;
        if (data->image.isNull()) data->image = Normalised(image);
        if (isIcon) data->icon.addPixmap(QPixmap::fromImage(image));
    }
    if (data->image.isNull()) RaiseError(ErrInvalidPicture, "Invalid picture: " + path);
    return Picture(std::move(data));
}

int Picture::PixelWidth() const { return d_ ? d_->image.width() : 0; }
int Picture::PixelHeight() const { return d_ ? d_->image.height() : 0; }
