// SPDX-License-Identifier: MIT
#pragma once
// The user32 calls the system makes: the cursor's display counter and the desktop's device
// context. On Windows they are Windows' own. Elsewhere the window system's backend of the
// runtime supplies them: the desktop DC reads the screen as the user sees it (on X11 the root
// window, or the snapshot that a screen-saver host hands over).
#include "winapi/WinTypes.h"

#ifndef _WIN32
// Raises (bShow != 0) or lowers the display counter and returns its new value. The pointer is
// hidden over every window of the program while the counter is negative.
int ShowCursor(BOOL bShow);

// The window that spans the whole screen.
HWND GetDesktopWindow();

// A device context whose pixels are the window's as displayed now (for the desktop window: the
// whole screen, every window on it, origin at its top-left corner). Null when none can be had.
HDC GetDC(HWND hWnd);

// Gives back a context from GetDC. Returns 1 when it was released, 0 otherwise.
int ReleaseDC(HWND hWnd, HDC hDC);
#endif
