// SPDX-License-Identifier: MIT
// A plain Win32 program that covers every monitor the way velquine.scr does, without any of
// velquine's code, so that what Wine does with such windows can be told apart from what the
// program does. It shows a topmost popup over each monitor (the primary's takes the focus, the
// others never do) and prints "monitor LEFT TOP RIGHT BOTTOM [primary]" for each, then "shown",
// then "move X Y" and "press X Y" in screen coordinates for the mouse over any of them. A press,
// or a move of more than two pixels from the last one, ends it with status 0, after it has
// hidden its windows one by one, each timed: "hid N in MS ms".
// Output goes to standard output, flushed at once, for the test to read while it runs.
#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<HWND> windows;
bool sampled = false;
POINT last{};
bool ending = false;  // the mouse over a window that shows once another has gone counts no more

void say(const char* format, int a = 0, int b = 0, int c = 0, int d = 0) {
    std::printf(format, a, b, c, d);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void end() {
    if (ending) return;
    ending = true;
    for (size_t i = 0; i < windows.size(); ++i) {
        const ULONGLONG start = GetTickCount64();
        ShowWindow(windows[i], SW_HIDE);
        say("hid %d in %d ms", static_cast<int>(i), static_cast<int>(GetTickCount64() - start));
    }
    PostQuitMessage(0);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEACTIVATE: return window == windows.front() ? MA_ACTIVATE : MA_NOACTIVATE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &at);
        say(message == WM_MOUSEMOVE ? "move %d %d" : "press %d %d", at.x, at.y);
        const bool moved = sampled && (std::abs(at.x - last.x) > 2 || std::abs(at.y - last.y) > 2);
        sampled = true;
        last = at;
        if (message == WM_LBUTTONDOWN || moved) end();
        return 0;
    }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) {
        auto* monitors = reinterpret_cast<std::vector<MONITORINFO>*>(list);
        // The primary first, so that it is made, and takes the focus, as the saver's form does.
        monitors->insert((info.dwFlags & MONITORINFOF_PRIMARY) ? monitors->begin() : monitors->end(), info);
    }
    return TRUE;
}

}  // namespace

int main() {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    std::vector<MONITORINFO> list;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&list));
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = "VelquineMonitorsProbe";
    RegisterClassA(&windowClass);
    for (const MONITORINFO& info : list) {
        const RECT& r = info.rcMonitor;
        const bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        std::printf("monitor %ld %ld %ld %ld%s\n", r.left, r.top, r.right, r.bottom, primary ? " primary" : "");
        std::fflush(stdout);
        const DWORD ex = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | (primary ? 0 : WS_EX_NOACTIVATE);
        HWND hwnd =
            CreateWindowExA(ex, windowClass.lpszClassName, primary ? "Velquine monitors probe" : "", WS_POPUP, r.left,
                            r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
        if (hwnd) windows.push_back(hwnd);
    }
    if (windows.empty()) {
        say("no window %d", static_cast<int>(GetLastError()));
        return 100;
    }
    for (size_t i = 1; i < windows.size(); ++i)
        SetWindowPos(windows[i], HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ShowWindow(windows.front(), SW_SHOW);
    SetForegroundWindow(windows.front());
    say("shown");
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
