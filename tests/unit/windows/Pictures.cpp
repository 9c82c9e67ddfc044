// SPDX-License-Identifier: MIT
#include "support/Pictures.h"

#include "win32backend/Win32Image.h"

// Fills a picture with one colour, swapping red and blue because OLE_COLOR keeps red lowest:
// 0x00FAD2AA is stored as 0x00AAD2FA.
Picture SolidPicture(OLE_COLOR color, int width, int height) {
    Dib pixels({width, height});
    const std::uint32_t word = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    std::uint32_t* p = pixels.Pixels();
    for (int i = 0; i < width * height; ++i) p[i] = word;
    return Picture(std::make_shared<Win32Image>(std::move(pixels)));
}
