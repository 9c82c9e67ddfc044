// SPDX-License-Identifier: MIT
#pragma once
// Drawing into an image the way the runtime's canvases draw: a filled box under a pen, and an
// opaque copy of part of another image.
#include "backend/Canvas.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

QPainter::CompositionMode CompositionFor(backend::Pen pen);
QColor ToQColor(backend::Rgb color);
QRect ToQRect(backend::Rect r);

// `area` lies inside `image`.
void FillPixels(QImage& image, const QRect& area, const QColor& color, backend::Pen pen);

// Copies `source` of `from` to `at` of `to`; both lie inside their images.
void CopyPixels(QImage& to, QPoint at, const QImage& from, const QRect& source);
