// SPDX-License-Identifier: MIT
#pragma once
// A form's backing as an image in the program's memory: drawn into there, and shown from there
// by the window's paint (MemoryBacking), or by the window system reading memory that it shares
// with the program (wayland/SurfaceImage).
#include "Backing.h"

// The drawing, over an image that the implementation keeps and shows. What is drawn goes into
// Target(); what is read comes from Current(), which holds everything drawn so far.
class ImageBacking : public Backing {
public:
    QSize Size() const override { return Whole().size(); }
    void Fill(const QRect& area, const QColor& color, backend::Pen pen) override;
    void Draw(const QtImage& image, const QRect& target) override;
    void Write(const QImage& pixels, QPoint at) override;
    bool Copy(const KeptPixels&, const QRect&, QPoint) override { return false; }
    QImage Read(const QRect& area) override { return Current().copy(area & Whole()); }

protected:
    // The image to draw `area` into, holding everything drawn so far (but for `area` itself,
    // when the drawing `overwrites` it whole); null where there is no memory to draw in.
    virtual QImage* Target(const QRect& area, bool overwrites) = 0;
    virtual const QImage& Current() const = 0;
    // `area` was drawn.
    virtual void Changed(const QRect& area) = 0;
    QRect Whole() const { return Current().rect(); }
    // `grown`, a resize's new image, filled with `fill` and holding what the image held.
    void KeepIn(QImage& grown, const QColor& fill) const;
};

// For a window that has controls to show over it, and wherever the window system cannot read
// the program's memory.
class MemoryBacking final : public ImageBacking {
public:
    explicit MemoryBacking(BackingWindow& window) : window_(window) {}

    void Resize(QSize size, const QColor& fill) override;
    std::shared_ptr<const QtImage> Snapshot() override { return std::make_shared<QtImage>(image_); }
    void Paint(const QRegion& logicalArea) override;
    bool PaintsOnScreen() const override { return false; }

private:
    QImage* Target(const QRect&, bool) override { return &image_; }
    const QImage& Current() const override { return image_; }
    void Changed(const QRect& area) override;
    BackingWindow& window_;
    QImage image_;  // the whole image as drawn so far
};
