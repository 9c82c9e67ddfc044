// SPDX-License-Identifier: MIT
#include "X11WindowSystem.h"

#include "HostWindow.h"
#include "ScreenHold.h"
#include "ServerBacking.h"
#include "X11Display.h"
#include "Xcb.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>

namespace {

// Answers the backend's window questions for X11, in one of two modes. CanOpen checks the display
// first; a successful UseHost then records a host window, and from there on Cover embeds the form
// in it and Desktop reads the host instead of the screen. Without a host, a covering window takes
// the primary screen's geometry and HoldScreen holds the screen for it.
bool OnXcb() { return QGuiApplication::platformName() == "xcb"; }

std::string Hex(NativeWindow window) {
    char text[32];
    // "0x", the 16 digits of a 64-bit id and the closing null take 19 characters, so 32 are
    // enough.
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(window));
    return text;
}

// Window managers leave a window out of the task bar and pager when its state says so before
// it is mapped; Qt keeps states it does not manage itself.
void MarkSkipTaskbar(WId window) {
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    const xcb_atom_t states[] = {InternAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 InternAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Appending keeps the states that are already on the window, where replacing would drop them.
    // 32 is the size of an item in bits, 2 the number of items in `states`.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window), InternAtom(c, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(c);
}

// The screen held for a full-screen form's windows (see ScreenHold).
class X11Hold : public WindowSystem::Hold {
public:
    // The hold gets a function, not a list: each call collects the ids afresh, so windows made or
    // replaced since are found. A widget that has no window handle yet is skipped.
    X11Hold(QWidget& form, WindowSystem::Windows windows)
        : hold_(&form, [windows = std::move(windows)] {
              std::vector<xcb_window_t> ids;
              for (QWidget* w : windows())
                  if (const QWindow* handle = w->windowHandle())
                      ids.push_back(static_cast<xcb_window_t>(handle->winId()));
              return ids;
          }) {}

private:
    ScreenHold hold_;
};

// A window over the whole of `screen`. Where Qt makes a screen of each monitor (Qt 6.8 and
// later), a window placed on another screen than its own is moved there first: Qt would
// otherwise move it, and give it back the size it had, once the place named the other screen.
void PlaceOn(QWidget& window, QScreen& screen) {
    window.winId();
    if (QWindow* handle = window.windowHandle()) handle->setScreen(&screen);
    window.setGeometry(screen.geometry());
}

}  // namespace

std::unique_ptr<WindowSystem> MakeX11WindowSystem() { return std::make_unique<X11WindowSystem>(); }

bool X11WindowSystem::CanOpen(NativeWindow host, std::string& failure) {
    if (!X11DisplayOpens(failure)) return false;
    if (host != NativeWindow::None) SetInHostWindow();
    return true;
}

bool X11WindowSystem::UseHost(NativeWindow host, std::string& failure) {
    // On failure host_ keeps its value, so InHost() and what depends on it do not change.
    if (!HostWindowExists(host)) {
        failure = "no such window: " + Hex(host);
        return false;
    }
    host_ = host;
    hostCapture_ = std::make_unique<HostScreenCapture>(host);
    return true;
}

QSize X11WindowSystem::HostPixelSize() { return HostWindowPixelSize(host_); }

Qt::WindowFlags X11WindowSystem::CoverFlags(Qt::WindowFlags ordinary) {
    if (InHost()) return ordinary | HostWindowFlags();
    // The ordinary flags are dropped here, not added to. With the window manager bypassed, nothing
    // but the program places the window, hence the explicit geometry in Cover.
    return Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
}

bool X11WindowSystem::CoverPrimary(QWidget& window) {
    if (InHost()) {
        EmbedInHostWindow(&window, host_);
        return true;
    }
    if (!AnyMonitorActive(X11Connection())) return false;
    if (QScreen* screen = QGuiApplication::primaryScreen()) PlaceOn(window, *screen);
    return true;
}

bool X11WindowSystem::PanelsOverOtherMonitors() const { return OnXcb(); }

void X11WindowSystem::CoverMonitor(QWidget& panel, QScreen& screen) { PlaceOn(panel, screen); }

std::unique_ptr<WindowSystem::Hold> X11WindowSystem::HoldScreen(QWidget& window, Windows windows) {
    // On other Qt platforms there is no hold, only a request for activation, so the caller has to
    // accept null.
    if (!OnXcb()) {
        window.activateWindow();
        return nullptr;
    }
    return std::make_unique<X11Hold>(window, std::move(windows));
}

void X11WindowSystem::KeepOutOfTaskbar(QWidget& window) { MarkSkipTaskbar(window.winId()); }

std::unique_ptr<Backing> X11WindowSystem::KeptBacking(BackingWindow& window, QSize size) {
    return ServerBacking::Create(X11Connection(), window, size);
}

ScreenCapture& X11WindowSystem::Desktop() {
    if (hostCapture_) return *hostCapture_;
    return screen_;
}

void X11WindowSystem::Flush() {
    if (xcb_connection_t* c = X11Connection()) xcb_flush(c);
}
