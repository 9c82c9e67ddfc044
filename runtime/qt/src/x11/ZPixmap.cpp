// SPDX-License-Identifier: MIT
#include "qtbackend/x11/ZPixmap.h"

#include <bit>

namespace {

// Turns raw Z-format pixels of 16, 24 or 32 bits into an RGB32 image. ImageFromZPixmap turns down
// what it cannot read with a null image, works out the padded row length, builds each pixel from
// its bytes in the layout's order and has Channel bring each colour to 8 bits.
int ChannelShift(std::uint32_t mask) { return std::countr_zero(mask); }

// A channel of any width, as 8 bits.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    const int bits = std::popcount(mask);
    const std::uint32_t value = (pixel & mask) >> ChannelShift(mask);
    if (bits >= 8) return value >> (bits - 8);
    // Scaled so that the highest value gives 255: in a 5-bit channel 31 becomes 255 and 16 becomes
    // 131.
    return value * 255 / ((1u << bits) - 1);
}

}  // namespace

QImage ImageFromZPixmap(const std::uint8_t* data, std::size_t length, int width, int height,
                        const ZPixmapLayout& layout) {
    const int bpp = layout.bitsPerPixel;
    const int pad = layout.scanlinePad;
    if (width <= 0 || height <= 0 || (bpp != 16 && bpp != 24 && bpp != 32) || (pad != 8 && pad != 16 && pad != 32))
        return {};
    // An empty mask would make Channel shift by 32 and divide by zero.
    if (layout.redMask == 0 || layout.greenMask == 0 || layout.blueMask == 0) return {};
    const std::size_t rowBits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp);
    // Rounded up to whole pad units: 3 pixels of 24 bits are 72 bits, which with a pad of 32
    // become 96 bits, or 12 bytes.
    const std::size_t bytesPerLine = (rowBits + pad - 1) / pad * pad / 8;
    if (data == nullptr || length < bytesPerLine * static_cast<std::size_t>(height)) return {};

    const int bytes = bpp / 8;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = data + bytesPerLine * static_cast<std::size_t>(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, p += bytes) {
            std::uint32_t pixel = 0;
            for (int b = 0; b < bytes; ++b) {
                // For 3 bytes the shifts are 16, 8, 0 with the high byte first, otherwise 0, 8,
                // 16.
                const int shift = layout.msbFirst ? 8 * (bytes - 1 - b) : 8 * b;
                pixel |= static_cast<std::uint32_t>(p[b]) << shift;
            }
            out[x] = qRgb(static_cast<int>(Channel(pixel, layout.redMask)),
                          static_cast<int>(Channel(pixel, layout.greenMask)),
                          static_cast<int>(Channel(pixel, layout.blueMask)));
        }
    }
    return image;
}
