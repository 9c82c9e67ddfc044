#pragma once
// Colours: 0x00BBGGRR (red in the low byte). A value with the top bit set, 0x800000nn, names
// system colour nn instead.
#include <cstdint>

using OLE_COLOR = std::uint32_t;

inline constexpr OLE_COLOR vbWhite = 0x00FFFFFF;
inline constexpr OLE_COLOR vbBlack = 0x00000000;
inline constexpr OLE_COLOR vbWindowBackground = 0x80000005;
inline constexpr OLE_COLOR vbWindowText = 0x80000008;
inline constexpr OLE_COLOR vbButtonFace = 0x8000000F;

constexpr OLE_COLOR RGB(int r, int g, int b) {
    return static_cast<OLE_COLOR>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
