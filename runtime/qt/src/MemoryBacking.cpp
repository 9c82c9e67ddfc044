// SPDX-License-Identifier: MIT
#include "MemoryBacking.h"

#include "DevicePixels.h"
#include "Pixels.h"

#include <QPainter>
#include <QWidget>

void ImageBacking::Fill(const QRect& area, const QColor& color, backend::Pen pen) {
    const QRect box = area & Whole();
    // Only a Copy pen is announced as overwriting the box; for other pens Target must hand back an
    // image that still holds the box's old pixels.
    QImage* target = box.isEmpty() ? nullptr : Target(box, pen == backend::Pen::Copy);
    if (!target) return;
    FillPixels(*target, box, color, pen);
    Changed(box);
}

void ImageBacking::Draw(const QtImage& image, const QRect& target) {
    const QRect area = target & Whole();
    QImage* to = area.isEmpty() ? nullptr : Target(area, true);
    if (!to) return;
    // Scaled to the full target, not the clipped area, so that clipping doesn't change the scale:
    // a target at x = -10 is read from column 10 on and lands at 0.
    CopyPixels(*to, area.topLeft(), image.ScaledTo(target.size()), area.translated(-target.topLeft()));
    Changed(area);
}

void ImageBacking::Write(const QImage& pixels, QPoint at) {
    const QRect area = QRect(at, pixels.size()) & Whole();
    QImage* target = area.isEmpty() ? nullptr : Target(area, true);
    if (!target) return;
    CopyPixels(*target, area.topLeft(), pixels, area.translated(-at));
    Changed(area);
}

// Needs Current() to be still the old image, so call it before replacing that. The fill shows only
// where the new size exceeds the old.
void ImageBacking::KeepIn(QImage& grown, const QColor& fill) const {
    grown.fill(fill);
    const QImage& current = Current();
    if (!current.isNull()) CopyPixels(grown, QPoint(0, 0), current, Whole() & grown.rect());
}

void MemoryBacking::Resize(QSize size, const QColor& fill) {
    if (image_.size() == size) return;
    QImage grown(size, QImage::Format_RGB32);
    KeepIn(grown, fill);
    image_ = std::move(grown);
}

void MemoryBacking::Paint(const QRegion& logicalArea) {
    QPainter p(&window_.Widget());
    const qreal dpr = window_.Dpr();
    for (const QRect& r : logicalArea) {
        // Left fractional: at ratio 1.5, logical x 1, width 1 reads device pixels 1.5 to 3.
        const QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
        p.drawImage(QRectF(r), image_, source);
    }
}

void MemoryBacking::Changed(const QRect& area) {
    QWidget& widget = window_.Widget();
    // Rounded outwards, so that a partly touched logical pixel is repainted too.
    if (widget.isVisible()) widget.update(pixels::CoveringLogical(area, window_.Dpr()));
}
