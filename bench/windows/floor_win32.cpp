// SPDX-License-Identifier: MIT
// The least a Windows saver that does velquine's work can do, as a program of its own: plain
// Win32 and GDI, for bench/run --windows to measure velquine.scr against under Wine.
//
// At start it covers the primary monitor with a topmost popup, copies the desktop into a DIB
// section (the backing) and tints it there with one mask-pen fill, and makes one picture of
// 213 x 307 pixels from a few colours in a second DIB. Then, every 20 ms (SetTimer), each tick
// moves the picture as the saver moves it (45 x 40 twips at 15 twips a pixel, bouncing at the
// edges, nothing erased), copies it into the backing, and copies that rectangle of the backing
// straight onto the window: one blit into the backing and one onto the screen, no
// invalidation. WM_PAINT repaints from the backing. A key, a button or a move of more than
// two pixels ends it with status 0.
#include <windows.h>

#include <cstdlib>

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kDrawWidth = 3200, kDrawHeight = 4600;
constexpr int kPictureWidth = (2 * kDrawWidth + kTwipsPerPixel) / (2 * kTwipsPerPixel);    // 213
constexpr int kPictureHeight = (2 * kDrawHeight + kTwipsPerPixel) / (2 * kTwipsPerPixel);  // 307
constexpr COLORREF kTint = 0x00FAD2AA;

struct Dib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

Dib MakeDib(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Dib dib;
    dib.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dib.dc = CreateCompatibleDC(nullptr);
    SelectObject(dib.dc, dib.bitmap);
    return dib;
}

struct State {
    int width = 0, height = 0;
    Dib backing, picture;
    HDC screen = nullptr;  // the window's own DC, kept
    long x = 0, y = 0, stepX = 45, stepY = 40;
    POINT last{-1, -1};
} state;

void Frame(HWND window) {
    State& s = state;
    s.y += s.stepY;
    s.x += s.stepX;
    if (s.y >= s.height * kTwipsPerPixel - kDrawHeight || s.y <= 0) s.stepY = -s.stepY;
    if (s.x >= s.width * kTwipsPerPixel - kDrawWidth || s.x <= 0) s.stepX = -s.stepX;
    const int px = static_cast<int>(s.x / kTwipsPerPixel), py = static_cast<int>(s.y / kTwipsPerPixel);
    BitBlt(s.backing.dc, px, py, kPictureWidth, kPictureHeight, s.picture.dc, 0, 0, SRCCOPY);
    BitBlt(s.screen, px, py, kPictureWidth, kPictureHeight, s.backing.dc, px, py, SRCCOPY);
    (void)window;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_TIMER: Frame(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        const RECT& r = ps.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, state.backing.dc, r.left, r.top, SRCCOPY);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_MOUSEMOVE: {
        const POINT at{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
        if (state.last.x >= 0 && (std::abs(at.x - state.last.x) > 2 || std::abs(at.y - state.last.y) > 2))
            PostQuitMessage(0);
        state.last = at;
        return 0;
    }
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, w, l);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    SetProcessDPIAware();
    State& s = state;
    s.width = GetSystemMetrics(SM_CXSCREEN);
    s.height = GetSystemMetrics(SM_CYSCREEN);

    s.backing = MakeDib(s.width, s.height);
    HDC desktop = GetDC(nullptr);
    BitBlt(s.backing.dc, 0, 0, s.width, s.height, desktop, 0, 0, SRCCOPY);
    ReleaseDC(nullptr, desktop);
    HBRUSH tint = CreateSolidBrush(kTint);
    SelectObject(s.backing.dc, tint);
    PatBlt(s.backing.dc, 0, 0, s.width, s.height, 0x00A000C9 /* PATAND */);
    DeleteObject(tint);

    // The picture: four bands of colour, so that the copy is not of one colour.
    s.picture = MakeDib(kPictureWidth, kPictureHeight);
    const COLORREF bands[] = {RGB(200, 60, 60), RGB(60, 200, 60), RGB(60, 60, 200), RGB(220, 220, 80)};
    for (int i = 0; i < 4; ++i) {
        HBRUSH brush = CreateSolidBrush(bands[i]);
        const RECT r{0, i * kPictureHeight / 4, kPictureWidth, (i + 1) * kPictureHeight / 4};
        FillRect(s.picture.dc, &r, brush);
        DeleteObject(brush);
    }

    WNDCLASSA form{};
    form.lpfnWndProc = &Procedure;
    form.hInstance = instance;
    form.lpszClassName = "VelquineFloor";
    RegisterClassA(&form);
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "VelquineFloor", "velquine floor", WS_POPUP, 0, 0,
                                  s.width, s.height, nullptr, nullptr, instance, nullptr);
    s.screen = GetDC(window);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    ShowCursor(FALSE);
    SetTimer(window, 1, 20, nullptr);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    ShowCursor(TRUE);
    ExitProcess(0);
}
