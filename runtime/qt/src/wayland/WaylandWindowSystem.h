// SPDX-License-Identifier: MIT
#pragma once
// The Wayland part of the Qt backend. A full-screen form is the part's own: surfaces on a
// connection of the part's (WaylandCover), drawn in buffers it shares with the compositor, its
// input read from that connection when a frame wakes; nothing of it goes through Qt. Every
// other window (the settings box, a message box) is Qt's, on Qt's wayland platform. The part
// also gives the desktop's snapshot from the compositor's own way of giving it, the screen's
// metrics from the outputs it sees, and the one-copy lock of the compositor's socket. A
// Wayland client cannot place, raise or grab: where the compositor offers layer-shell, the
// saver's surfaces lie on its overlay layer with the keyboard to themselves.
#include "WaylandCover.h"
#include "WaylandDesktop.h"
#include "WindowSystem.h"
#include "qtbackend/wayland/SocketLock.h"
#include "qtbackend/wayland/WaylandGlobals.h"
#include "qtbackend/wayland/WaylandLink.h"

#include <memory>

class WaylandWindowSystem : public WindowSystem {
public:
    bool CanOpen(NativeWindow host, std::string& failure) override;
    bool UseHost(NativeWindow host, std::string& failure) override;
    bool InHost() const override { return false; }
    QSize HostPixelSize() override { return {}; }
    ScreenFacts PrimaryScreen() override;
    QPoint DesktopOrigin() override { return {}; }
    Qt::WindowFlags CoverFlags(Qt::WindowFlags ordinary) override { return ordinary; }
    bool CoverPrimary(QWidget&) override { return false; }
    std::unique_ptr<::Cover> MakeCover(CoverForm& form) override;
    bool PanelsOverOtherMonitors() const override { return false; }
    void CoverMonitor(QWidget&, QScreen&) override {}
    std::unique_ptr<Hold> HoldScreen(QWidget& window, Windows windows) override;
    void KeepOutOfTaskbar(QWidget&) override {}
    std::unique_ptr<Backing> KeptBacking(BackingWindow&, QSize) override { return nullptr; }
    ScreenCapture& Desktop() override { return *desktop_; }
    CopyLock& Lock() override { return lock_; }
    void SetPointerHidden(bool hidden) override;
    void Present() override;
    bool Dispatch(std::string& failure) override;
    void Flush() override;

private:
    std::unique_ptr<WaylandLink> link_;
    WaylandGlobals globals_;
    std::unique_ptr<WaylandDesktop> desktop_;
    SocketLock lock_;
    WaylandCover* cover_ = nullptr;  // the full-screen form's, while it exists
    bool outputsChanged_ = false;
    bool pointerHidden_ = false;
};
