// SPDX-License-Identifier: MIT
#pragma once
// How the Linux ShowCursor hides the mouse pointer: behind its display counter, a blank
// override cursor over every window of the program. A test stands in for it with
// Seam<PointerService>::Override.
#include "base/Seam.h"

struct PointerService {
    virtual ~PointerService() = default;
    virtual void SetHidden(bool hidden) = 0;
};
