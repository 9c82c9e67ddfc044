// SPDX-License-Identifier: MIT
#pragma once
// Colours as the backends take them: a system colour (0x800000nn) resolved to the classic
// scheme's value, any other colour as it is.
#include "backend/Geometry.h"
#include "runtime/Color.h"

backend::Rgb ToRgb(OLE_COLOR color);
