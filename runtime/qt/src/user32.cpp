// SPDX-License-Identifier: MIT
// The Linux stand-ins of the user32 calls that the system makes.
#include "winapi/user32.h"

#include "DeviceContext.h"
#include "QtBackend.h"

#include <memory>

namespace {

ScreenCapture& Desktop() { return QtBackend::Get().DesktopCapture(); }

// The desktop's context: the screen as captured when the context was taken, or, where the
// capture allows it, when it is read, which in the system is at once; a copy that the window
// system makes keeps nothing here. As on Windows, (0, 0) is the primary monitor's top-left
// corner, wherever that monitor lies in the desktop's pixels.
class ScreenContext : public DeviceContext {
public:
    explicit ScreenContext(QImage pixels) : pixels_(std::move(pixels)), captured_(true) {}
    ScreenContext() = default;
    QImage Read(const QRect& area) override {
        if (!captured_) {
            pixels_ = Desktop().Grab();
            captured_ = true;
        }
        if (pixels_.isNull()) return {};
        const QRect onScreen = area.translated(QtBackend::Get().DesktopOrigin());
        // The whole screen, as a copy is asked for it, shares the pixels instead of copying them.
        if (onScreen.contains(pixels_.rect())) return pixels_;
        return pixels_.copy(onScreen & pixels_.rect());
    }
    bool IsScreen() const override { return true; }
    // The screen as the window system keeps it, not yet captured: the window system can copy
    // from it itself.
    std::optional<KeptPixels> Kept() override {
        if (captured_) return std::nullopt;
        auto screen = Desktop().Kept();
        if (screen) screen->origin = QtBackend::Get().DesktopOrigin();
        return screen;
    }

private:
    QImage pixels_;
    bool captured_ = false;
};

// The desktop window has no window of its own here; one constant stands for it.
HWND const kDesktopWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10010));

}  // namespace

int ShowCursor(BOOL bShow) { return QtBackend::Get().ChangeCursorCounter(bShow != 0); }

HWND GetDesktopWindow() { return kDesktopWindow; }

HDC GetDC(HWND hWnd) {
    if (hWnd != kDesktopWindow) return nullptr;
    if (Desktop().GrabsOnFirstRead()) return (new ScreenContext())->Handle();
    QImage pixels = Desktop().Grab();
    if (pixels.isNull()) return nullptr;
    return (new ScreenContext(std::move(pixels)))->Handle();
}

int ReleaseDC(HWND, HDC hDC) {
    auto* context = dynamic_cast<ScreenContext*>(DeviceContext::From(hDC));
    if (!context) return 0;
    delete context;
    return 1;
}
