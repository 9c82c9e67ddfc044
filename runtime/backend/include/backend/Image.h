// SPDX-License-Identifier: MIT
#pragma once
// A decoded picture, or a copy of a backing image, as the backend holds it: drawn again and
// again, so a backend keeps whatever it needs to draw it fast (a scaled copy, a server-side
// pixmap).
#include "backend/Geometry.h"

namespace backend {

class Image {
public:
    virtual ~Image() = default;
    virtual Size PixelSize() const = 0;
    // The pixel at (x, y), inside the image.
    virtual Rgb PixelAt(int x, int y) const = 0;
};

}  // namespace backend
