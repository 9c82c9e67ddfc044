// SPDX-License-Identifier: MIT
#include "Pixels.h"

#include <cstring>

QPainter::CompositionMode CompositionFor(backend::Pen pen) {
    return pen == backend::Pen::Mask ? QPainter::RasterOp_SourceAndDestination : QPainter::CompositionMode_Source;
}

QColor ToQColor(backend::Rgb color) {
    return QColor(backend::RedOf(color), backend::GreenOf(color), backend::BlueOf(color));
}

QRect ToQRect(backend::Rect r) { return QRect(r.x, r.y, r.width, r.height); }

// The mask pen on RGB32 is done here, pixel by pixel, since Qt's raster operation takes
// several times longer over a full screen, and the saver's tint is one.
void FillPixels(QImage& image, const QRect& area, const QColor& color, backend::Pen pen) {
    if (pen != backend::Pen::Mask || image.format() != QImage::Format_RGB32) {
        QPainter p(&image);
        p.setCompositionMode(CompositionFor(pen));
        p.fillRect(area, color);
        return;
    }
    const QRgb mask = color.rgb();  // alpha 255: the pixels stay opaque
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) row[x] &= mask;
    }
}

// Rows of the same format are copied as they are, which is what a painter would do, without
// its set-up: the saver does it every frame.
void CopyPixels(QImage& to, QPoint at, const QImage& from, const QRect& source) {
    if (to.format() != from.format() || to.depth() != 32) {
        QPainter p(&to);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(at, from, source);
        return;
    }
    // Asked once: each non-const row of an image is a call that checks whether it is shared,
    // and each row's length a call too.
    const qsizetype toLine = to.bytesPerLine();
    const qsizetype fromLine = from.bytesPerLine();
    uchar* out = to.bits() + at.y() * toLine + at.x() * 4;
    const uchar* in = from.constBits() + source.y() * fromLine + source.x() * 4;
    const auto rowBytes = static_cast<size_t>(source.width()) * 4;
    for (int row = 0; row < source.height(); ++row, out += toLine, in += fromLine) std::memcpy(out, in, rowBytes);
}
