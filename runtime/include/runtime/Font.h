// SPDX-License-Identifier: MIT
#pragma once
// A control's font.
#include "runtime/Types.h"

#include <string>

struct Font {
    std::string name;  // empty: the runtime's default font
    Single size = 0;   // points; 0: the default size
    bool bold = false;
    bool italic = false;
};
