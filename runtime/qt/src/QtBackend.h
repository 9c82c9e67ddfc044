// SPDX-License-Identifier: MIT
#pragma once
// The runtime's backend on Linux: Qt 6 Widgets, over the window system's part that the session
// calls for (WindowSystem). It also keeps what the Linux stand-ins of user32 and gdi32 need:
// the cursor's display counter and the desktop's pixels.
#include "DecodeAhead.h"
#include "WindowSystem.h"
#include "backend/Backend.h"
#include "qtbackend/Pointer.h"
#include "qtbackend/QuietWait.h"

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
    InstanceService& Instance() override { return System().Lock(); }
    void RegisterRunningCopy() override { System().Lock().RegisterRunningCopy(); }
    void RestorePointer() override;
    [[noreturn]] void Exit(int status) override;
    void Close() override;

    // The window system's part, chosen when first asked for.
    WindowSystem& System();
    // The primary monitor as the window system's part sees it, read again only when a screen
    // changed: the saver asks at every frame.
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
    // The pointer came over `window`, one of the program's top-level windows.
    void PointerEntered(QWidget& window);

private:
    std::unique_ptr<WindowSystem> system_;
    std::unique_ptr<QApplication> app_;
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
    void DispatchWindowSystem();
    std::vector<QImage> Decoded(const QString& name);
};
