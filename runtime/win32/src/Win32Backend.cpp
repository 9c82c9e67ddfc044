// SPDX-License-Identifier: MIT
#include "Win32Backend.h"

#include "MonitorPanels.h"
#include "Win32Window.h"
#include "WindowProcedure.h"
#include "win32backend/Win32Image.h"

#include <objbase.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kFormClass = "VelquineForm";
constexpr const char* kHelperClass = "VelquineHelper";

Win32Backend* theBackend = nullptr;

// Drops a WM_QUIT that a modal loop put back after it ended for it: it was meant for loops
// that have ended since.
void DropPendingQuit() {
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

class Win32MessageBoxes : public MessageBoxService {
public:
    Integer Show(const std::string& prompt, Integer, const std::string& title) override {
        DropPendingQuit();
        // Modal for the whole program: no form of it takes input until the box is answered.
        MessageBoxA(nullptr, prompt.c_str(), title.c_str(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
        return Integer(1);  // vbOK
    }
};

Win32MessageBoxes messageBoxes;

class Win32Timer : public backend::TimerPeer {
public:
    Win32Timer(Win32Backend& backend, std::function<void()> onTick) : backend_(backend), onTick_(std::move(onTick)) {}
    ~Win32Timer() override {
        if (id_) backend_.StopTimer(id_);
    }
    void SetInterval(int milliseconds) override {
        if (milliseconds > 0) {
            id_ = backend_.StartTimer(onTick_, milliseconds, id_);
        } else if (id_) {
            backend_.StopTimer(id_);
            id_ = 0;
        }
    }

private:
    Win32Backend& backend_;
    std::function<void()> onTick_;
    UINT_PTR id_ = 0;
};

// Per-monitor DPI awareness, so that the snapshot is one to one and twips follow the real DPI.
// The manifest asks for it too; a program started without its manifest asks here.
void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    auto set = user32 ? reinterpret_cast<SetContext>(
                            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                      : nullptr;
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then _PER_MONITOR_AWARE.
    if (set && (set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4))) ||
                set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3)))))
        return;
    SetProcessDPIAware();
}

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

std::unique_ptr<backend::Backend> backend::MakeBackend() { return std::make_unique<Win32Backend>(); }

Win32Backend& TheWin32Backend() { return *theBackend; }

Win32Backend::Win32Backend() { theBackend = this; }

Win32Backend::~Win32Backend() {
    if (theBackend == this) theBackend = nullptr;
}

const char* Win32Backend::FormClass() { return kFormClass; }

bool Win32Backend::Open(int&, char**, NativeWindow host, backend::ProgramEvents& events, std::string& failure) {
    if (opened_) return true;
    if (host != NativeWindow::None) {
        failure = "cannot run in another program's window on Windows";
        return false;
    }
    events_ = &events;
    BecomeDpiAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    dpi_ = SystemDpi();

    HINSTANCE instance = GetModuleHandleA(nullptr);
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    WNDCLASSEXA form{};
    form.cbSize = sizeof form;
    // A DC of its own, kept by the window: what is drawn into the backing goes straight onto
    // the window through it, with no device context asked for each time.
    form.style = CS_OWNDC;
    form.lpfnWndProc = &ObjectProcedure<Win32Window>;
    form.hInstance = instance;
    form.hIcon = icon;
    form.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
    form.lpszClassName = kFormClass;
    WNDCLASSEXA helper{};
    helper.cbSize = sizeof helper;
    helper.lpfnWndProc = &ObjectProcedure<Win32Backend>;
    helper.hInstance = instance;
    helper.lpszClassName = kHelperClass;
    if (!RegisterClassExA(&form) || !RegisterClassExA(&helper) || !MonitorPanels::RegisterWindowClass(instance)) {
        failure = "cannot register the program's windows";
        return false;
    }
    // A hidden top-level window: unlike a message-only one, it hears of the session's end.
    helper_ = CreateWindowExA(WS_EX_TOOLWINDOW, kHelperClass, "velquine", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              instance, this);
    if (!helper_) {
        failure = "cannot make the program's windows";
        return false;
    }
    defaultFont_ = MakeFont(Font{});
    RefreshMonitors();
    opened_ = true;
    return true;
}

// The primary monitor's: the saver's screen is the one its picture bounces on.
backend::Size Win32Backend::ScreenPixels() {
    const backend::Rect primary = PrimaryArea(monitors_);
    if (primary.IsEmpty()) return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return {primary.width, primary.height};
}

bool Win32Backend::RefreshMonitors() {
    std::vector<Monitor> now = Seam<MonitorListService>::Or(SystemMonitors()).Monitors();
    if (now == monitors_) return false;
    monitors_ = std::move(now);
    return true;
}
double Win32Backend::TwipsPerPixelX() { return 1440.0 / dpi_; }
double Win32Backend::TwipsPerPixelY() { return 1440.0 / dpi_; }

std::unique_ptr<backend::Window> Win32Backend::MakeWindow(backend::WindowEvents& events) {
    return std::make_unique<Win32Window>(*this, events);
}

std::unique_ptr<backend::TimerPeer> Win32Backend::MakeTimer(std::function<void()> onTick) {
    return std::make_unique<Win32Timer>(*this, std::move(onTick));
}

std::shared_ptr<const backend::Image> Win32Backend::DecodePicture(const std::string& name) {
    return DecodeResourcePicture(name);
}

HFONT Win32Backend::MakeFont(const Font& font) const {
    const double points = font.size > 0 ? font.size : 8.25;
    LOGFONTA spec{};
    spec.lfHeight = -static_cast<LONG>(std::lround(points * dpi_ / 72.0));
    spec.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    spec.lfItalic = font.italic ? TRUE : FALSE;
    spec.lfCharSet = DEFAULT_CHARSET;
    const std::string name = font.name.empty() ? "Arial" : font.name;
    lstrcpynA(spec.lfFaceName, name.c_str(), LF_FACESIZE);
    return CreateFontIndirectA(&spec);
}

UINT_PTR Win32Backend::StartTimer(std::function<void()> onTick, int milliseconds, UINT_PTR id) {
    if (!id) id = nextTimer_++;
    timers_[id] = std::move(onTick);
    SetTimer(helper_, id, static_cast<UINT>(milliseconds), nullptr);
    return id;
}

void Win32Backend::StopTimer(UINT_PTR id) {
    if (helper_) KillTimer(helper_, id);
    timers_.erase(id);
}

LRESULT Win32Backend::OnMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_TIMER:
        if (const auto found = timers_.find(w); found != timers_.end()) {
            const std::function<void()> tick = found->second;  // the handler may stop its timer
            tick();
        }
        return 0;
    case WM_QUERYENDSESSION:
        // Every form is asked to close; the saver then ends its loop, shows the pointer again
        // and ends the program by itself.
        if (events_) events_->CloseRequested();
        return TRUE;
    case WM_DISPLAYCHANGE: RefreshMonitors(); return 0;
    default: return DefWindowProcA(window, message, w, l);
    }
}

// The loop -----------------------------------------------------------------------------------

void Win32Backend::Dispatch(MSG& message) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

// PM_NOYIELD: an empty queue is no reason to give up the processor (Wine yields it otherwise).
void Win32Backend::ProcessEvents() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (message.message == WM_QUIT) continue;  // left by a modal loop that has ended
        Dispatch(message);
    }
}

// A wait that ran out saw no message come: there is nothing to handle. Looking anyway would
// cost each of the saver's frames two more round trips to Wine's server: the look itself,
// and the next wait's telling it again which messages to wake for, since a look at an empty
// queue resets that. So the wait is a frame's one request.
void Win32Backend::WaitForEvents(int milliseconds) {
    const DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0),
                                                   QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke != WAIT_TIMEOUT) ProcessEvents();
}

void Win32Backend::RunLoop() {
    quit_ = false;
    MSG message;
    while (!quit_ && GetMessageA(&message, nullptr, 0, 0) > 0) Dispatch(message);
    quit_ = false;
}

void Win32Backend::QuitLoops() {
    quit_ = true;
    PostQuitMessage(0);  // a modal loop (a message box's) ends on it, and puts it back
}

MessageBoxService& Win32Backend::MessageBoxes() { return messageBoxes; }

void Win32Backend::RestorePointer() {
    int counter = ShowCursor(TRUE);
    while (counter < 0) counter = ShowCursor(TRUE);
    if (counter > 0) ShowCursor(FALSE);  // one up too many: it was not hidden
}

void Win32Backend::Exit(int status) {
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(status));
}

void Win32Backend::Close() {
    for (const auto& [id, tick] : timers_) KillTimer(helper_, id);
    timers_.clear();
    if (helper_) DestroyWindow(helper_);
    helper_ = nullptr;
    if (defaultFont_) DeleteObject(defaultFont_);
    defaultFont_ = nullptr;
    CoUninitialize();
    opened_ = false;
}
