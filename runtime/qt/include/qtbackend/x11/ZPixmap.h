// SPDX-License-Identifier: MIT
#pragma once
// The pixels of an X server's ZPixmap image, read whatever the server's layout.
#include <QImage>

#include <cstddef>
#include <cstdint>

// How the X server lays out the pixels of a ZPixmap image (from its setup and the visual).
struct ZPixmapLayout {
    int bitsPerPixel = 32;  // 16, 24 or 32
    int scanlinePad = 32;   // each row starts on this many bits
    bool msbFirst = false;  // the server's image byte order
    std::uint32_t redMask = 0xff0000, greenMask = 0x00ff00, blueMask = 0x0000ff;
};

// The pixels of a TrueColor ZPixmap image as opaque RGB32; null when the data is too short for
// the size or the layout is not one of the above.
QImage ImageFromZPixmap(const std::uint8_t* data, std::size_t length, int width, int height,
                        const ZPixmapLayout& layout);
