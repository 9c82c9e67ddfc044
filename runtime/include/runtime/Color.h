// SPDX-License-Identifier: MIT
#pragma once
// Colours: 0x00BBGGRR (red in the low byte). A value with the top bit set, 0x800000nn, names
// system colour nn instead.
#include "winapi/WinTypes.h"

#include <cstdint>

#ifdef _WIN32
typedef DWORD OLE_COLOR;  // as Windows' own headers have it
#else
using OLE_COLOR = std::uint32_t;
#endif

inline constexpr OLE_COLOR vbWhite = 0x00FFFFFF;
inline constexpr OLE_COLOR vbBlack = 0x00000000;
inline constexpr OLE_COLOR vbWindowBackground = 0x80000005;
inline constexpr OLE_COLOR vbWindowText = 0x80000008;
inline constexpr OLE_COLOR vbButtonFace = 0x8000000F;
inline constexpr OLE_COLOR vbButtonText = 0x80000012;
