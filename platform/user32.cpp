#include "platform/user32.h"

#include "platform/DeviceContext.h"
#include "platform/ScreenCapture.h"

#include <memory>

namespace {

// The desktop's context: the screen as captured when the context was taken.
class ScreenContext : public DeviceContext {
public:
    explicit ScreenContext(QImage pixels) : pixels_(std::move(pixels)) {}
    QImage Read(const QRect& area) override {
        if (pixels_.isNull()) return {};
        return pixels_.copy(area & pixels_.rect());
    }
    const QImage& Pixels() const { return pixels_; }

private:
    QImage pixels_;
};

// The desktop window has no window of its own on X11; one constant stands for it.
HWND const kDesktopWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10010));

}  // namespace

HWND GetDesktopWindow() { return kDesktopWindow; }

HDC GetDC(HWND hWnd) {
    if (hWnd != kDesktopWindow) return nullptr;
    QImage pixels = CurrentScreenCapture().Grab();
    if (pixels.isNull()) return nullptr;
    return (new ScreenContext(std::move(pixels)))->Handle();
}

int ReleaseDC(HWND, HDC hDC) {
    auto* context = dynamic_cast<ScreenContext*>(DeviceContext::From(hDC));
    if (!context) return 0;
    delete context;
    return 1;
}
