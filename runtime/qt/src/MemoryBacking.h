// SPDX-License-Identifier: MIT
#pragma once
// A form's backing in the program's memory: for a window that has controls to show over it,
// and wherever the window system cannot keep it.
#include "Backing.h"

class MemoryBacking : public Backing {
public:
    explicit MemoryBacking(BackingWindow& window) : window_(window) {}

    QSize Size() const override { return image_.size(); }
    void Resize(QSize size, const QColor& fill) override;
    void Fill(const QRect& area, const QColor& color, backend::Pen pen) override;
    void Draw(const QtImage& image, const QRect& target) override;
    void Write(const QImage& pixels, QPoint at) override;
    bool Copy(const ServerSource&, const QRect&, QPoint) override { return false; }
    QImage Read(const QRect& area) override { return image_.copy(area & image_.rect()); }
    std::shared_ptr<const QtImage> Snapshot() override { return std::make_shared<QtImage>(image_); }
    void Paint(const QRegion& logicalArea) override;
    bool PaintsOnScreen() const override { return false; }

private:
    void Changed(const QRect& area);
    BackingWindow& window_;
    QImage image_;
};
