// SPDX-License-Identifier: MIT
#pragma once
// The X11 part of the Qt backend: Qt's xcb platform, the X server's own ways where Qt has none
// (the root window's pixels, pixmaps that keep a form's image, the host's window), and the
// one-copy lock of the display.
#include "SelectionLock.h"
#include "WindowSystem.h"
#include "X11ScreenCapture.h"
#include "qtbackend/x11/HostScreenCapture.h"

#include <memory>

class X11WindowSystem : public WindowSystem {
public:
    bool CanOpen(NativeWindow host, std::string& failure) override;
    bool UseHost(NativeWindow host, std::string& failure) override;
    bool InHost() const override { return host_ != NativeWindow::None; }
    QSize HostPixelSize() override;
    Qt::WindowFlags CoverFlags(Qt::WindowFlags ordinary) override;
    bool CoverPrimary(QWidget& window) override;
    bool PanelsOverOtherMonitors() const override;
    void CoverMonitor(QWidget& panel, QScreen& screen) override;
    std::unique_ptr<Hold> HoldScreen(QWidget& window, Windows windows) override;
    void KeepOutOfTaskbar(QWidget& window) override;
    std::unique_ptr<Backing> KeptBacking(BackingWindow& window, QSize size) override;
    ScreenCapture& Desktop() override;
    CopyLock& Lock() override { return lock_; }
    void Flush() override;

private:
    NativeWindow host_ = NativeWindow::None;
    std::unique_ptr<HostScreenCapture> hostCapture_;
    X11ScreenCapture screen_;
    SelectionLock lock_;
};
