// SPDX-License-Identifier: MIT
#pragma once
// The part of the Qt backend that speaks to one window system: X11 (x11/) or Wayland
// (wayland/). Everything else of the backend is Qt alone and reaches the window system only
// through this. The part is chosen when the program starts (ChooseWindowSystem), from the
// session it finds and the host mode, so that one binary serves every Linux session.
#include "Backing.h"
#include "Cover.h"
#include "qtbackend/CopyLock.h"
#include "qtbackend/ScreenCapture.h"
#include "runtime/NativeWindow.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QScreen;
class QWidget;

// The primary monitor as the program sees it: where it lies (logical pixels), device pixels a
// logical one, its logical DPI, its size in device pixels and a device pixel in twips.
struct ScreenFacts {
    QRect geometry;
    double dpr = 1.0;
    double logicalDpi = 96.0;
    QSize pixels{0, 0};
    double twipsPerPixel = 15.0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Before the application object: whether the display opens and Qt can paint on it; when
    // not, one line for the user in `failure`. Sets what Qt needs to open this platform, and
    // to run in `host`, a screen-saver host's window (or None).
    virtual bool CanOpen(NativeWindow host, std::string& failure) = 0;
    // After it: from now on the program runs in `host`; false, with the line, when there is no
    // such window.
    virtual bool UseHost(NativeWindow host, std::string& failure) = 0;
    virtual bool InHost() const = 0;
    // The part of the host's window that can be seen, in its device pixels.
    virtual QSize HostPixelSize() = 0;

    // The primary monitor, which the saver's picture bounces on; no geometry when there is none.
    // Qt's primary screen by default.
    virtual ScreenFacts PrimaryScreen();
    // Where the desktop's context has its (0, 0) in the desktop's pixels (ScreenCapture), in
    // device pixels: by default the primary monitor's top-left corner.
    virtual QPoint DesktopOrigin();
    // Called when a monitor came, went or changed, where the part sees it itself.
    std::function<void()> screensChanged;

    // A full-screen form shown on surfaces of the part's own, where the part does so; null
    // where Qt's windows cover the screen (the calls below).
    virtual std::unique_ptr<Cover> MakeCover(CoverForm&) { return nullptr; }
    // A full-screen form's window: its flags, before it is mapped, given those it would have as
    // an ordinary window; its place over the primary monitor (or in the host's window); false,
    // with nothing done, when no monitor is on.
    virtual Qt::WindowFlags CoverFlags(Qt::WindowFlags ordinary) = 0;
    virtual bool CoverPrimary(QWidget& window) = 0;
    // The other monitors get panels of the form (see MonitorPanels), each placed over its
    // monitor by CoverMonitor, before it is mapped.
    virtual bool PanelsOverOtherMonitors() const = 0;
    virtual void CoverMonitor(QWidget& panel, QScreen& screen) = 0;
    // Once a full-screen form's window shows: it stays above every other window and has every
    // key and pointer event, for as long as the hold lives (the form drops it when it hides).
    // `windows` gives the form's windows to keep on top, from the lowest to its own. Null where
    // the window system keeps that to itself.
    class Hold {
    public:
        virtual ~Hold() = default;
    };
    using Windows = std::function<std::vector<QWidget*>()>;
    virtual std::unique_ptr<Hold> HoldScreen(QWidget& window, Windows windows) = 0;
    // Whether Qt's override cursor reaches the window system.
    virtual bool OverrideCursorShows() const { return true; }
    // The pointer is hidden over the program's windows, or shown again: for the surfaces that
    // the part shows itself.
    virtual void SetPointerHidden(bool hidden) { (void)hidden; }
    // An ordinary form that shows in no task bar, before it is mapped.
    virtual void KeepOutOfTaskbar(QWidget& window) = 0;

    // The backing kept where the window system keeps it, for a window with no visible controls;
    // null where it cannot be (the form then keeps it in memory).
    virtual std::unique_ptr<Backing> KeptBacking(BackingWindow& window, QSize size) = 0;

    // The desktop as the user sees it (or as the host handed it over).
    virtual ScreenCapture& Desktop() = 0;
    virtual CopyLock& Lock() = 0;
    // Around the backend's waits: what was drawn goes out before one, and what came is handled
    // after it. False, with one line for the user, when the window system went away.
    virtual void Present() {}
    virtual bool Dispatch(std::string& failure) {
        (void)failure;
        return true;
    }
    // Sends what is still to go to the window system.
    virtual void Flush() = 0;
};

std::unique_ptr<WindowSystem> MakeX11WindowSystem();
std::unique_ptr<WindowSystem> MakeWaylandWindowSystem();
// True when the session is a Wayland one and no other platform was asked for: Qt's platform
// set to wayland, or else $WAYLAND_DISPLAY set or $XDG_SESSION_TYPE "wayland".
bool WaylandSession();
