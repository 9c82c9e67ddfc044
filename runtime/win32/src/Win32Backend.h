// SPDX-License-Identifier: MIT
#pragma once
// The runtime's backend on Windows: top-level windows of its own class, GDI drawing into
// DIB sections, SetTimer timers, MessageBoxA, and the message loop.
#include "backend/Backend.h"
#include "win32backend/InstanceMutex.h"
#include "win32backend/Monitors.h"
#include "winapi/WinTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class Win32Backend : public backend::Backend {
public:
    Win32Backend();
    ~Win32Backend() override;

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
    InstanceService& Instance() override { return instance_; }
    void RegisterRunningCopy() override { instance_.RegisterRunningCopy(); }
    void RestorePointer() override;
    [[noreturn]] void Exit(int status) override;
    void Close() override;

    // For the windows and timers.
    static const char* FormClass();
    int Dpi() const { return dpi_; }
    // A font for a control: the name (empty: Arial) at the size in points (0: 8.25).
    HFONT MakeFont(const Font& font) const;
    HFONT DefaultFont() const { return defaultFont_; }
    UINT_PTR StartTimer(std::function<void()> onTick, int milliseconds, UINT_PTR id);
    void StopTimer(UINT_PTR id);
    // The monitors as last read: at the start, by a form that covers them, and whenever the
    // display changed (WM_DISPLAYCHANGE). Refreshing says whether they changed.
    const std::vector<Monitor>& Monitors() const { return monitors_; }
    bool RefreshMonitors();

    // For the helper window's procedure.
    LRESULT OnMessage(HWND window, UINT message, WPARAM w, LPARAM l);

private:
    void Dispatch(MSG& message);

    backend::ProgramEvents* events_ = nullptr;
    bool opened_ = false;
    bool quit_ = false;
    int dpi_ = 96;
    HWND helper_ = nullptr;  // timers and the end of the session come here
    HFONT defaultFont_ = nullptr;
    InstanceMutex instance_;
    std::vector<Monitor> monitors_;
    std::map<UINT_PTR, std::function<void()>> timers_;
    UINT_PTR nextTimer_ = 1;
};

// The one made by MakeBackend.
Win32Backend& TheWin32Backend();
