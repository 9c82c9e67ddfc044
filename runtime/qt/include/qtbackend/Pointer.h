// SPDX-License-Identifier: MIT
#pragma once
// How the Linux ShowCursor hides the mouse pointer: behind its display counter, a blank
// override cursor over every window of the program. A test stands in for it with
// Seam<PointerService>::Override.
#include "base/Seam.h"

class QWidget;

struct PointerService {
    virtual ~PointerService() = default;
    virtual void SetHidden(bool hidden) = 0;
    // The pointer came over one of the program's windows.
    virtual void Entered(QWidget& window) { (void)window; }
};
