// SPDX-License-Identifier: MIT
#pragma once
// The monitors, as the Win32 backend covers them: a full-screen form over the primary, a panel
// over each of the others. A test stands in for Windows' list through
// Seam<MonitorListService>::Override.
#include "backend/Geometry.h"
#include "base/Seam.h"

#include <vector>

struct Monitor {
    // Device pixels of the virtual screen: the primary's top-left corner is (0, 0), and a
    // monitor left of it or above it has negative coordinates.
    backend::Rect area;
    bool primary = false;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

struct MonitorListService {
    virtual ~MonitorListService() = default;
    // Every monitor that shows part of the desktop now.
    virtual std::vector<Monitor> Monitors() = 0;
};

// Windows' own list (EnumDisplayMonitors).
MonitorListService& SystemMonitors();

// The primary's area in `monitors`; the first monitor's when none is marked, and an empty
// area when the list is empty.
backend::Rect PrimaryArea(const std::vector<Monitor>& monitors);
