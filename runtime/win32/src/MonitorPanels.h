// SPDX-License-Identifier: MIT
#pragma once
// The monitors beyond a full-screen form's own. The form covers the primary monitor, the
// screen whose size the program is told; every other monitor gets a panel, a window above
// everything that shows the form's backdrop there (the desktop that monitor showed, under the
// form's whole-form fills) and hands the form the mouse's presses and moves, in the form's
// coordinates, so that the user is seen coming back anywhere. Monitors that come or go while
// the form runs get or lose their panels.
#include "backend/Canvas.h"
#include "win32backend/Dib.h"
#include "win32backend/Monitors.h"

#include <memory>
#include <utility>
#include <vector>

// What a covering form's backing holds under what the form draws on it: the desktop, when it
// was copied in, and the fills of the whole form since.
struct Backdrop {
    bool desktop = false;
    std::vector<std::pair<backend::Rgb, backend::Pen>> fills;

    // The backdrop over `area` of the virtual screen: the desktop there now (or black), under
    // the fills.
    Dib Over(backend::Rect area) const;
};

class MonitorPanels {
public:
    // The panels' window class, registered once for the program.
    static bool RegisterWindowClass(HINSTANCE instance);

    MonitorPanels(HWND form, const Backdrop& backdrop);
    ~MonitorPanels();
    MonitorPanels(const MonitorPanels&) = delete;
    MonitorPanels& operator=(const MonitorPanels&) = delete;

    // A panel for every monitor that `formArea` does not cover; a monitor new to the list gets
    // the backdrop over it as it is now.
    void Update(const std::vector<Monitor>& monitors, backend::Rect formArea);
    // The backdrop was made anew: each panel takes its own monitor's part.
    void TakeBackdrop();
    // The form was filled whole: so is each panel.
    void Fill(backend::Rgb color, backend::Pen pen);
    void SetVisible(bool visible);

    class Panel;

private:
    HWND form_;
    const Backdrop& backdrop_;
    std::vector<std::unique_ptr<Panel>> panels_;
    bool visible_ = false;
};
