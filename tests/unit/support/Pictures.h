// SPDX-License-Identifier: MIT
#pragma once
// Pictures made and read by tests, on any backend.
#include "runtime/Color.h"
#include "runtime/Picture.h"

// A picture of one colour (0x00BBGGRR), made by the backend as a decoded picture would be.
Picture SolidPicture(OLE_COLOR color, int width = 16, int height = 16);

// The colour of a pixel as 0xRRGGBB, for readable failures.
inline unsigned RgbAt(const Picture& picture, int x, int y) {
    const OLE_COLOR c = picture.PixelAt(x, y);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

inline constexpr OLE_COLOR kRed = 0x000000FF;
inline constexpr OLE_COLOR kBlue = 0x00FF0000;
