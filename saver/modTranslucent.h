// SPDX-License-Identifier: MIT
#pragma once
// The Windows calls that take the desktop snapshot: GetDesktopWindow, GetDC and ReleaseDC
// (user32) and BitBlt with SRCCOPY (gdi32). This module holds nothing but their declarations.
#include "winapi/gdi32.h"
#include "winapi/user32.h"
