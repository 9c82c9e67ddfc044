// SPDX-License-Identifier: MIT
#include "win32backend/Monitors.h"

#include <windows.h>

namespace {

// Lists the monitors by asking Windows afresh on each call. EnumDisplayMonitors runs this callback
// for each monitor, passing on the address of the caller's vector; a monitor whose details cannot
// be read is left out, and returning TRUE keeps the listing going.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        // Edges become a position and a size: left -1920 and right 0 give x = -1920 and width
        // 1920.
        reinterpret_cast<std::vector<Monitor>*>(list)->push_back(
            Monitor{{r.left, r.top, r.right - r.left, r.bottom - r.top}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

class WindowsMonitors : public MonitorListService {
public:
    std::vector<Monitor> Monitors() override {
        std::vector<Monitor> list;
        EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&list));
        return list;
    }
};

}  // namespace

MonitorListService& SystemMonitors() {
    static WindowsMonitors monitors;
    return monitors;
}

backend::Rect PrimaryArea(const std::vector<Monitor>& monitors) {
    for (const Monitor& m : monitors)
        if (m.primary) return m.area;
    return monitors.empty() ? backend::Rect{} : monitors.front().area;
}
