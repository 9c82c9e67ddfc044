// SPDX-License-Identifier: MIT
#include "WaylandWindowSystem.h"

#include "KWinCapture.h"
#include "MutterCapture.h"
#include "QtEnvironment.h"
#include "ScreencopyCapture.h"
#include "WaylandLink.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// The compositors' ways of giving the desktop, in the order tried: each says at once when its
// compositor is not the one running.
std::vector<std::unique_ptr<OutputCapture>> Ways() {
    std::vector<std::unique_ptr<OutputCapture>> ways;
    ways.push_back(std::make_unique<ScreencopyCapture>());
    ways.push_back(std::make_unique<KWinCapture>());
    ways.push_back(std::make_unique<MutterCapture>());
    return ways;
}

std::string DisplayName() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display ? display : "wayland-0";
}

// Long enough for a busy compositor to take the connection.
constexpr std::chrono::milliseconds kConnectLimit{2000};

// Qt's wayland platform is a plugin of its own (qt6-wayland): without it Qt would abort.
bool QtWaylandInstalled() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return !platforms.entryList({"libqwayland-*.so"}, QDir::Files).isEmpty();
}

// A full-screen window on `screen`: Qt asks the compositor for set_fullscreen on that output.
void FullScreenOn(QWidget& window, QScreen& screen) {
    window.winId();
    if (QWindow* handle = window.windowHandle()) handle->setScreen(&screen);
    window.setGeometry(screen.geometry());
    window.setWindowState(window.windowState() | Qt::WindowFullScreen);
}

}  // namespace

bool WaylandSession() {
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform)
        return std::strncmp(platform, "wayland", 7) == 0;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (session && std::strcmp(session, "wayland") == 0);
}

std::unique_ptr<WindowSystem> MakeWaylandWindowSystem() { return std::make_unique<WaylandWindowSystem>(); }

WaylandWindowSystem::WaylandWindowSystem() : desktop_(Ways()) {}

bool WaylandWindowSystem::CanOpen(NativeWindow, std::string& failure) {
    // A socket that the compositor handed down ($WAYLAND_SOCKET) can be taken once, and is Qt's.
    if (!std::getenv("WAYLAND_SOCKET")) {
        std::string why;
        const WaylandLink link(WaylandLink::Clock::now() + kConnectLimit, why);
        if (!link.display()) {
            failure = "cannot open Wayland display " + DisplayName();
            return false;
        }
    }
    if (!QtWaylandInstalled()) {
        failure = "Qt's Wayland platform is not installed (package qt6-wayland)";
        return false;
    }
    SetForQtUnlessSet("QT_QPA_PLATFORM", "wayland");
    // Every window draws with Qt's raster engine into wl_shm buffers; Qt's default client
    // buffer integration would load EGL and, with no GPU, Mesa's software renderer (some 50 MB
    // resident) for nothing. A name that names no integration leaves Qt without one.
    SetForQtUnlessSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    return true;
}

bool WaylandWindowSystem::UseHost(NativeWindow, std::string& failure) {
    failure = "a host's window is an X11 window";
    return false;
}

Qt::WindowFlags WaylandWindowSystem::CoverFlags(Qt::WindowFlags) {
    return Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

bool WaylandWindowSystem::Cover(QWidget& window) {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || primary->geometry().isEmpty()) return false;
    FullScreenOn(window, *primary);
    return true;
}

void WaylandWindowSystem::CoverMonitor(QWidget& panel, QScreen& screen) { FullScreenOn(panel, screen); }

// The compositor gives the keyboard to the window that it maps last or that asks for it.
std::unique_ptr<WindowSystem::Hold> WaylandWindowSystem::HoldScreen(QWidget& window, Windows) {
    window.activateWindow();
    return nullptr;
}

std::unique_ptr<Backing> WaylandWindowSystem::BackingOnServer(BackingWindow& window, QSize) {
    if (!shmAsked_) {
        shmAsked_ = true;
        shm_ = SurfaceShm::Create();
    }
    if (!shm_) return nullptr;
    return SurfaceBacking::Create(*shm_, window);
}

// Nothing need reach the compositor at the end: it lets go of every surface of a client that
// leaves.
void WaylandWindowSystem::Flush() {}
