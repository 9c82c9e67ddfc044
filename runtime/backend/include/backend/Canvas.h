// SPDX-License-Identifier: MIT
#pragma once
// Where the runtime draws: a form's backing image, or its window while it paints. Every
// drawing is clipped to the canvas.
#include "backend/Geometry.h"
#include "backend/Image.h"

namespace backend {

// The pens of a filled box, by their Windows numbers (R2_ codes, which are the runtime's
// DrawMode values too): the two the system draws with.
enum class Pen {
    Mask = 9,   // pixel AND colour
    Copy = 13,  // the colour replaces the pixel
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void FillBox(Rect box, Rgb color, Pen pen) = 0;
    // The whole image scaled into `target`: a plain opaque copy.
    virtual void DrawImage(const Image& image, Rect target) = 0;
};

}  // namespace backend
