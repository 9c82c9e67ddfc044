/*
 * Builds pictures from decoded images, converts them to one of two pixel formats, and keeps the
 * last scaled copy.
 */
#include "runtime/PictureData.h"

#include "platform/StartupTrace.h"
#include "runtime/DecodeAhead.h"
#include "runtime/RuntimeError.h"

#include <QPixmap>

namespace {

QImage Normalised(QImage image) {
    const auto format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

}  // namespace

const QImage& Picture::Data::ScaledTo(QSize size) {
    // The natural size needs no copy. The cache holds one other size, so alternating between two
    // sizes scales at each call, and a new size overwrites the image an earlier returned reference
    // points to.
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
    StartupSpan span("decode");
    const QString name = QString::fromStdString(path);
    // Images decoded in advance are taken if there are any; otherwise decoding happens here, on
    // the calling thread.
    std::optional<std::vector<QImage>> ahead = TakeDecodedAhead(name);
    const std::vector<QImage> images = ahead ? std::move(*ahead) : DecodeImages(name);
    if (images.empty()) RaiseError(ErrInvalidPicture, "Invalid picture: " + path);

    auto data = std::make_shared<Picture::Data>();
    data->image = Normalised(images.front());
    // The first image alone is drawn; an icon file's others are kept just for the window icon.
    if (name.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive))
        for (const QImage& image : images) data->icon.addPixmap(QPixmap::fromImage(image));
    return Picture(std::move(data));
}

// An empty picture measures 0 by 0.
int Picture::PixelWidth() const { return d_ ? d_->image.width() : 0; }
int Picture::PixelHeight() const { return d_ ? d_->image.height() : 0; }
