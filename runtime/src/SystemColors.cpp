// SPDX-License-Identifier: MIT
#include "SystemColors.h"

backend::Rgb ToRgb(OLE_COLOR color) {
    if (!(color & 0x80000000u)) return static_cast<backend::Rgb>(color & 0x00FFFFFF);
    switch (color & 0xFF) {
    case 5: return 0x00FFFFFF;   // window background
    case 8: return 0x00000000;   // window text
    case 15: return 0x00F0F0F0;  // button face
    case 18: return 0x00000000;  // button text
    default: return 0x00F0F0F0;
    }
}
