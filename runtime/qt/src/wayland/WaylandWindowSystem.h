// SPDX-License-Identifier: MIT
#pragma once
// The Wayland part of the Qt backend: Qt's wayland platform, one full-screen window per output
// (xdg_toplevel.set_fullscreen on each, which Qt asks for a full-screen window on its screen),
// the desktop's snapshot from the compositor's own way of giving it, the one-copy lock of the
// compositor's socket, and forms' backings in buffers shared with the compositor. A Wayland
// client cannot place, raise or grab: the compositor keeps a full-screen window above the
// others on its output and gives it the keyboard.
#include "SocketLock.h"
#include "SurfaceBacking.h"
#include "WaylandDesktop.h"
#include "WindowSystem.h"

class WaylandWindowSystem : public WindowSystem {
public:
    WaylandWindowSystem();
    bool CanOpen(NativeWindow host, std::string& failure) override;
    bool UseHost(NativeWindow host, std::string& failure) override;
    bool InHost() const override { return false; }
    QSize HostPixelSize() override { return {}; }
    Qt::WindowFlags CoverFlags(Qt::WindowFlags ordinary) override;
    bool Cover(QWidget& window) override;
    bool PanelsOverOtherMonitors() const override { return true; }
    void CoverMonitor(QWidget& panel, QScreen& screen) override;
    std::unique_ptr<Hold> HoldScreen(QWidget& window, Windows windows) override;
    bool OverrideCursorShows() const override { return false; }
    void KeepOutOfTaskbar(QWidget&) override {}
    std::unique_ptr<Backing> BackingOnServer(BackingWindow& window, QSize size) override;
    ScreenCapture& Desktop() override { return desktop_; }
    CopyLock& Lock() override { return lock_; }
    void Flush() override;

private:
    WaylandDesktop desktop_;
    SocketLock lock_;
    std::unique_ptr<SurfaceShm> shm_;  // made for the first backing
    bool shmAsked_ = false;
};
