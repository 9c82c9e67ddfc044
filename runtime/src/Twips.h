// SPDX-License-Identifier: MIT
#pragma once
// Twips to device pixels, at the pixel size that the runtime reads now (PixelTwipsX/Y).
#include "backend/Geometry.h"
#include "runtime/Screen.h"

#include <cmath>

inline int ToPixels(Single twips, Single twipsPerPixel) { return static_cast<int>(std::lround(twips / twipsPerPixel)); }

// A rectangle whose corner and size are each rounded: a form's place, a picture's.
inline backend::Rect ToDevice(Single x, Single y, Single width, Single height) {
    const Single tx = PixelTwipsX(), ty = PixelTwipsY();
    return {ToPixels(x, tx), ToPixels(y, ty), ToPixels(width, tx), ToPixels(height, ty)};
}

// A rectangle whose four edges are each rounded, so that neighbours meet: a control's.
inline backend::Rect EdgesToDevice(Single x, Single y, Single width, Single height) {
    const Single tx = PixelTwipsX(), ty = PixelTwipsY();
    const int left = ToPixels(x, tx), top = ToPixels(y, ty);
    return {left, top, ToPixels(x + width, tx) - left, ToPixels(y + height, ty) - top};
}
