// SPDX-License-Identifier: MIT
#pragma once
// Where a form keeps its persistent image while AutoRedraw is on, in device pixels: in the
// program's memory, or where the window system keeps it, whichever the window system offers.
// What is drawn into it shows on the form's window at once, once the window is shown and
// exposed; the window's paint shows it again from here. Every drawing is clipped to the backing.
#include "backend/Canvas.h"
#include "qtbackend/KeptPixels.h"
#include "qtbackend/QtImage.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <memory>

class QWidget;

// The window that a backing shows on.
class BackingWindow {
public:
    virtual ~BackingWindow() = default;
    virtual QWidget& Widget() const = 0;
    virtual qreal Dpr() const = 0;  // device pixels a logical one
};

class Backing {
public:
    virtual ~Backing() = default;
    virtual QSize Size() const = 0;
    // Makes it `size`, keeping what it held; the rest takes `fill`.
    virtual void Resize(QSize size, const QColor& fill) = 0;

    virtual void Fill(const QRect& area, const QColor& color, backend::Pen pen) = 0;
    // The picture scaled into `target`.
    virtual void Draw(const QtImage& image, const QRect& target) = 0;
    virtual void Write(const QImage& pixels, QPoint at) = 0;
    // Copies `area` of pixels the window system keeps to `at`, where the window system keeps
    // this backing too; false, nothing done, elsewhere.
    virtual bool Copy(const KeptPixels& source, const QRect& area, QPoint at) = 0;
    virtual QImage Read(const QRect& area) = 0;
    // A copy of the whole image, kept where the backing is; its pixels are read only if asked.
    virtual std::shared_ptr<const QtImage> Snapshot() = 0;

    // The window's paint of `logicalArea`.
    virtual void Paint(const QRegion& logicalArea) = 0;
    // True when the window is shown without Qt's painter (Qt::WA_PaintOnScreen).
    virtual bool PaintsOnScreen() const = 0;
};
