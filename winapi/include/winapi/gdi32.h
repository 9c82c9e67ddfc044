// SPDX-License-Identifier: MIT
#pragma once
// The one gdi32 call the system makes: a block copy between device contexts. On Windows it is
// Windows' own; elsewhere the window system's backend of the runtime supplies it.
#include "winapi/WinTypes.h"

#ifndef _WIN32
inline constexpr DWORD SRCCOPY = 0x00CC0020;

// Copies a w x h pixel block from (xSrc, ySrc) of hdcSrc to (x, y) of hdc; the parts outside
// either surface are left out. Only SRCCOPY is supported. Non-zero on success.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
#endif
