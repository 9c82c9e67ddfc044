// SPDX-License-Identifier: MIT
#pragma once
// Screen metrics in twips (1/1440 inch), read afresh at every call. A device pixel measures
// 1440 / device dots per inch twips: 15 at 96 DPI, 12 at 120 DPI. In a host's window the
// "screen" is that window.
#include "runtime/Types.h"

Single ScreenWidth();
Single ScreenHeight();
Single PixelTwipsX();
Single PixelTwipsY();
