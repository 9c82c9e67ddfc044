// SPDX-License-Identifier: MIT
#pragma once
// The runtime's backend on Linux: Qt 6 Widgets over X11. It also keeps what the Linux
// stand-ins of user32 and gdi32 need: the cursor's display counter and the desktop's pixels.
#include "DecodeAhead.h"
#include "X11ScreenCapture.h"
#include "backend/Backend.h"
#include "qtbackend/HostScreenCapture.h"
#include "qtbackend/Pointer.h"
#include "qtbackend/QuietWait.h"
#include "x11/SelectionLock.h"

#include <QApplication>
#include <QBasicTimer>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QtBackend : public backend::Backend {
public:
    QtBackend();
    ~QtBackend() override;
    // The one made by MakeBackend, for the Windows stand-ins.
    static QtBackend& Get();

    bool Open(int& argc, char** argv, NativeWindow host, backend::ProgramEvents& events, std::string& failure) override;
    backend::Size ScreenPixels() override;
    double TwipsPerPixelX() override;
    double TwipsPerPixelY() override;
    std::unique_ptr<backend::Window> MakeWindow(backend::WindowEvents& events) override;
    std::unique_ptr<backend::TimerPeer> MakeTimer(std::function<void()> onTick) override;
    std::shared_ptr<const backend::Image> DecodePicture(const std::string& name) override;
    void ProcessEvents() override;
    void WaitForEvents(int milliseconds) override;
    void RunLoop() override;
    void QuitLoops() override;
    MessageBoxService& MessageBoxes() override;
    InstanceService& Instance() override { return lock_; }
    void RegisterRunningCopy() override { lock_.RegisterRunningCopy(); }
    void RestorePointer() override;
    [[noreturn]] void Exit(int status) override;
    void Close() override;

    NativeWindow Host() const { return host_; }
    // The primary screen's size (logical pixels), device pixel ratio and logical DPI, read
    // again only when a screen changed: the saver asks at every frame.
    struct ScreenFacts {
        QRect geometry;
        double dpr = 1.0;
        double logicalDpi = 96.0;
        QSize pixels{0, 0};  // the geometry's size in device pixels
    };
    const ScreenFacts& Screen();
    // Bumped whenever a screen changes, so that windows can keep facts of their own.
    unsigned ScreenGeneration() const { return screenGeneration_; }
    void ScreensChanged();
    // Where the desktop DC reads the screen: the host's snapshot in a host's window; a test's
    // stand-in when one is set.
    ScreenCapture& DesktopCapture();
    // Where the desktop's (0, 0) lies on the X screen, in device pixels: the primary monitor's
    // top-left corner; the host's window's in one.
    QPoint DesktopOrigin();
    // ShowCursor's display counter: raised or lowered, the pointer hidden while negative.
    int ChangeCursorCounter(bool show);

private:
    std::unique_ptr<QApplication> app_;
    NativeWindow host_ = NativeWindow::None;
    std::unique_ptr<HostScreenCapture> hostCapture_;
    X11ScreenCapture screen_;
    SelectionLock lock_;
    std::unique_ptr<DecodeAhead> decoder_ = std::make_unique<DecodeAhead>();
    // Ends a wait for events at its deadline: a timer event of its own, with no signal to send.
    class Wake : public QObject {
    public:
        QBasicTimer timer;

    protected:
        void timerEvent(QTimerEvent*) override { timer.stop(); }
    };
    std::unique_ptr<Wake> wake_;
    QuietWait quiet_;
    bool quietStarted_ = false;
    int cursorCounter_ = 0;
    ScreenFacts screen_facts_;
    unsigned screenGeneration_ = 1;
    unsigned factsGeneration_ = 0;
    void WatchScreen(QScreen* screen);
    std::vector<QImage> Decoded(const QString& name);
};
