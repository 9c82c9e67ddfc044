// SPDX-License-Identifier: MIT
#include "MonitorPanels.h"

#include "Gdi.h"
#include "WindowProcedure.h"

#include <windowsx.h>

#include <algorithm>

namespace {

// Keeps one topmost window over each monitor area the form leaves uncovered. Update matches the
// panels to the monitor list, and each panel paints from an image of its own, first made by
// Backdrop::Over and then changed by Fill or replaced by TakeBackdrop. Mouse messages go the other
// way, from the panel to the form's window with their position converted.
constexpr const char* kPanelClass = "VelquinePanel";

// A point of the panel's client area, in the form's client coordinates, packed as a mouse
// message's lParam (negative values included).
LPARAM InForm(HWND panel, HWND form, LPARAM l) {
    POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    ClientToScreen(panel, &at);
    ScreenToClient(form, &at);
    // The casts keep the low 16 bits of each coordinate, sign included. With the form at (0, 0)
    // and a panel at x = -1920, the panel's point (100, 50) becomes (-1820, 50); -1820 is packed
    // as 0xF8E4, which GET_X_LPARAM reads back as -1820.
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(at.x)), static_cast<WORD>(static_cast<SHORT>(at.y)));
}

}  // namespace

Dib Backdrop::Over(backend::Rect area) const {
    Dib image({area.width, area.height});
    if (image.IsNull()) return image;
    if (desktop) {
        HDC screen = GetDC(nullptr);
        if (screen) {
            // The screen's DC takes virtual-screen coordinates, so a negative area.x reaches a
            // monitor left of the primary.
            BitBlt(image.Dc(), 0, 0, area.width, area.height, screen, area.x, area.y, SRCCOPY);
            ReleaseDC(nullptr, screen);
        }
    }
    // The fills are replayed in the order they were made, since a pen's mix mode can depend on the
    // pixels already there.
    for (const auto& [color, pen] : fills) FillBoxOn(image.Dc(), {0, 0, area.width, area.height}, color, pen);
    return image;
}

// A borderless window over one monitor, above everything like the form's own, that never
// takes the focus; what the mouse does over it goes to the form's window, as if done there.
class MonitorPanels::Panel {
public:
    Panel(HWND form, backend::Rect area, Dib image) : form_(form), area_(area), image_(std::move(image)) {
        // Windows sends messages before this call returns, while hwnd_ is still null; OnMessage
        // therefore works with the window it is handed.
        hwnd_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPanelClass, "", WS_POPUP, area.x,
                                area.y, area.width, area.height, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    }
    ~Panel() {
        if (!hwnd_) return;
        // The window lets go of this object first, so that messages sent during DestroyWindow do
        // not reach a panel that is going away.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    backend::Rect Area() const { return area_; }
    Dib& Image() { return image_; }
    void Redraw() { InvalidateRect(hwnd_, nullptr, FALSE); }
    void SetVisible(bool visible) {
        if (!visible) {
            ShowWindow(hwnd_, SW_HIDE);
            return;
        }
        SetWindowPos(hwnd_, HWND_TOPMOST, area_.x, area_.y, area_.width, area_.height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }

    LRESULT OnMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
        switch (message) {
        case WM_ERASEBKGND: return 1;  // the image covers everything
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            Show(dc, ps.rcPaint);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_PRINTCLIENT: Show(reinterpret_cast<HDC>(w), RECT{0, 0, area_.width, area_.height}); return 0;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN: return SendMessageA(form_, message, w, InForm(window, form_, l));
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return SendMessageA(form_, message, w, l);  // on the screen already
        // A monitor's DPI is its own; the panel stays over it, one to one.
        case WM_DPICHANGED: return 0;
        default: return DefWindowProcA(window, message, w, l);
        }
    }

private:
    void Show(HDC dc, const RECT& area) const {
        if (image_.IsNull()) return;
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, image_.Dc(), area.left,
               area.top, SRCCOPY);
    }

    HWND form_;
    HWND hwnd_ = nullptr;
    backend::Rect area_;
    Dib image_;
};

bool MonitorPanels::RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEXA panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = &ObjectProcedure<Panel>;
    panel.hInstance = instance;
    panel.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
    panel.lpszClassName = kPanelClass;
    return RegisterClassExA(&panel) != 0;
}

// The backdrop is held by reference: it must outlive the panels, and each later call to Over sees
// its fills as they are then.
MonitorPanels::MonitorPanels(HWND form, const Backdrop& backdrop) : form_(form), backdrop_(backdrop) {}

MonitorPanels::~MonitorPanels() = default;

void MonitorPanels::Update(const std::vector<Monitor>& monitors, backend::Rect formArea) {
    std::vector<backend::Rect> wanted;
    for (const Monitor& m : monitors) {
        const backend::Rect area = m.area;
        // Only a monitor wholly inside the form is skipped; one covered in part still gets a panel
        // over its full area. With the form at (0, 0) sized 1920 by 1080, a monitor of that same
        // area is skipped and one starting at x = 1920 is kept.
        if (area.IsEmpty() || area.Intersected(formArea) == area) continue;
        // Monitors that report the same area share one panel.
        if (std::find(wanted.begin(), wanted.end(), area) == wanted.end()) wanted.push_back(area);
    }
    // Panels are matched by their exact area, so a monitor that moved or changed size loses its
    // panel here and gets a new one below. A panel that stays keeps its image.
    std::erase_if(panels_, [&](const std::unique_ptr<Panel>& panel) {
        return std::find(wanted.begin(), wanted.end(), panel->Area()) == wanted.end();
    });
    for (const backend::Rect& area : wanted) {
        if (std::any_of(panels_.begin(), panels_.end(), [&](const auto& p) { return p->Area() == area; })) continue;
        panels_.push_back(std::make_unique<Panel>(form_, area, backdrop_.Over(area)));
        // A panel's window is created hidden, so one added while the others show must be shown
        // here.
        if (visible_) panels_.back()->SetVisible(true);
    }
}

void MonitorPanels::TakeBackdrop() {
    for (auto& panel : panels_) {
        panel->Image() = backdrop_.Over(panel->Area());
        panel->Redraw();
    }
}

void MonitorPanels::Fill(backend::Rgb color, backend::Pen pen) {
    for (auto& panel : panels_) {
        Dib& image = panel->Image();
        // The fill goes onto the panel's present pixels and the backdrop is not copied again, so
        // mix modes build up from one fill to the next.
        FillBoxOn(image.Dc(), {0, 0, image.Size().width, image.Size().height}, color, pen);
        panel->Redraw();
    }
}

void MonitorPanels::SetVisible(bool visible) {
    // Remembered for the panels that Update adds later.
    visible_ = visible;
    for (auto& panel : panels_) panel->SetVisible(visible);
}
