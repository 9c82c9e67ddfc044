// SPDX-License-Identifier: MIT
#include "X11WindowSystem.h"

#include "HostWindow.h"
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

bool OnXcb() { return QGuiApplication::platformName() == "xcb"; }

std::string Hex(NativeWindow window) {
    char text[32];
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
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window), InternAtom(c, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(c);
}

// A full-screen form must see every key; without a window manager nothing gives it the focus.
// Another client may hold the keyboard when the form shows (a menu, a locker, a game): the
// form keeps asking until it has it, however long that takes, since every key typed meanwhile
// would go to a window the user cannot see.
void GrabKeyboardSoon(QWidget* widget) {
    if (!widget->isVisible()) return;
    QWindow* window = widget->windowHandle();
    if (window && window->setKeyboardGrabEnabled(true)) return;
    QTimer::singleShot(50, widget, [widget] { GrabKeyboardSoon(widget); });
}

}  // namespace

std::unique_ptr<WindowSystem> MakeX11WindowSystem() { return std::make_unique<X11WindowSystem>(); }

bool X11WindowSystem::CanOpen(NativeWindow host, std::string& failure) {
    if (!X11DisplayOpens(failure)) return false;
    if (host != NativeWindow::None) SetInHostWindow();
    return true;
}

bool X11WindowSystem::UseHost(NativeWindow host, std::string& failure) {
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
    return Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
}

bool X11WindowSystem::Cover(QWidget& window) {
    if (InHost()) {
        EmbedInHostWindow(&window, host_);
        return true;
    }
    if (!AnyMonitorActive(X11Connection())) return false;
    if (QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->geometry());
    return true;
}

bool X11WindowSystem::PanelsOverOtherMonitors() const { return OnXcb(); }

void X11WindowSystem::CoverMonitor(QWidget& panel, QScreen& screen) { panel.setGeometry(screen.geometry()); }

void X11WindowSystem::HoldScreen(QWidget& window) {
    if (!OnXcb()) {
        window.activateWindow();
        return;
    }
    window.raise();
    GrabKeyboardSoon(&window);
}

void X11WindowSystem::KeepOutOfTaskbar(QWidget& window) { MarkSkipTaskbar(window.winId()); }

std::unique_ptr<Backing> X11WindowSystem::BackingOnServer(BackingWindow& window, QSize size) {
    return ServerBacking::Create(X11Connection(), window, size);
}

ScreenCapture& X11WindowSystem::Desktop() {
    if (hostCapture_) return *hostCapture_;
    return screen_;
}

void X11WindowSystem::Flush() {
    if (xcb_connection_t* c = X11Connection()) xcb_flush(c);
}
