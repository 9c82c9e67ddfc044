// SPDX-License-Identifier: MIT
#include "Win32Window.h"

#include "Gdi.h"
#include "Win32Backend.h"
#include "Win32Controls.h"
#include "WindowProcedure.h"

#include <windowsx.h>

#include <algorithm>

namespace {

// Wine changes its list of monitors when X's outputs change, but tells no window: a form over
// them reads the list again this often as well.
constexpr UINT_PTR kMonitorCheck = 1;
// This is also about how long a change that no message announces can go unnoticed.
constexpr UINT kMonitorCheckMs = 1000;

backend::Rect ClientArea(HWND window) {
    // Zeroed first, so a failed call yields an empty area.
    RECT r{};
    GetClientRect(window, &r);
    return {0, 0, r.right - r.left, r.bottom - r.top};
}

DWORD StyleBits(const backend::WindowStyle& s) {
    // WS_CLIPCHILDREN, here and below, keeps the form's painting off its button windows.
    if (s.borderless) return WS_POPUP | WS_CLIPCHILDREN;
    // There is no sizing border and no maximize box, so the user cannot resize the form.
    return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
}

DWORD ExStyleBits(const backend::WindowStyle& s) {
    DWORD ex = 0;
    // A tool window has no taskbar button; a form that covers the screen gets none even if
    // showInTaskbar is set.
    if (!s.showInTaskbar || s.coversScreen) ex |= WS_EX_TOOLWINDOW;
    if (s.coversScreen) ex |= WS_EX_TOPMOST;
    return ex;
}

int ShiftCode() {
    // The codes add up: Shift with Alt gives 1 + 4 = 5. GetKeyState tells the keys as they were at
    // the message being handled.
    int code = 0;
    if (GetKeyState(VK_SHIFT) < 0) code |= 1;
    if (GetKeyState(VK_CONTROL) < 0) code |= 2;
    if (GetKeyState(VK_MENU) < 0) code |= 4;
    return code;
}

int ButtonsHeld(WPARAM w) {
    // The same codes that OnMessage passes to MouseDown, here added up: left and middle held give
    // 5.
    int code = 0;
    if (w & MK_LBUTTON) code |= 1;
    if (w & MK_RBUTTON) code |= 2;
    if (w & MK_MBUTTON) code |= 4;
    return code;
}

}  // namespace

Win32Window::Win32Window(Win32Backend& backend, backend::WindowEvents& events) : backend_(backend), events_(events) {
    hwnd_ = CreateWindowExA(ExStyleBits(style_), Win32Backend::FormClass(), "", StyleBits(style_), CW_USEDEFAULT,
                            CW_USEDEFAULT, 320, 240, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (!hwnd_) return;
    // Kept for ShowBacking, which draws straight to the window outside WM_PAINT.
    windowDc_ = GetDC(hwnd_);
    NoteGeometry();
}

Win32Window::~Win32Window() {
    // The panels were made with this window's handle, so they go while it still exists.
    panels_.reset();
    if (hwnd_) {
        KillTimer(hwnd_, kMonitorCheck);
        // Cleared before DestroyWindow, whose messages arrive while this object is already being
        // taken apart.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

// Settings --------------------------------------------------------------------------------------

NativeWindow Win32Window::Handle() { return static_cast<NativeWindow>(reinterpret_cast<std::uintptr_t>(hwnd_)); }

void Win32Window::SetCaption(const std::string& caption) { SetWindowTextA(hwnd_, caption.c_str()); }

void Win32Window::SetIcon(std::shared_ptr<const backend::Image> icon) {
    // The image owns the icon handles given to the window below, so it is held as long as the
    // window shows them.
    icon_ = std::static_pointer_cast<const Win32Image>(std::move(icon));
    if (!icon_ || !icon_->BigIcon()) return;
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_->BigIcon()));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_->SmallIcon()));
}

void Win32Window::SetBackColor(backend::Rgb color) {
    backColor_ = ToColorRef(color);
    // With a backing image the colour matters just for areas added later, so nothing on the screen
    // changes now.
    if (!autoRedraw_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32Window::SetStyle(const backend::WindowStyle& style) {
    style_ = style;
    ApplyStyle();
}

void Win32Window::ApplyStyle() {
    // Writing the style replaces all of its bits; without carrying this one over, a visible window
    // would be marked as hidden.
    const DWORD visible = GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrA(hwnd_, GWL_STYLE, StyleBits(style_) | visible);
    SetWindowLongPtrA(hwnd_, GWL_EXSTYLE, ExStyleBits(style_));
    // The topmost state has to be set through the window order, as writing the extended style does
    // not move the window. SWP_FRAMECHANGED makes Windows work out the frame again from the new
    // styles.
    SetWindowPos(hwnd_, style_.coversScreen ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Win32Window::SetGeometry(backend::Rect area) {
    // The area is that of the whole window with its frame, unlike the size given to SetClientSize.
    SetWindowPos(hwnd_, nullptr, area.x, area.y, area.width, area.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::SetClientSize(backend::Size size) {
    RECT outer{0, 0, size.width, size.height};
    // The rectangle grows outwards from the client area, so left and top can turn negative. With a
    // frame of 3 pixels at each side, a client width of 100 gives -3 to 103, and the window
    // becomes 106 wide.
    AdjustWindowRectEx(&outer, StyleBits(style_), FALSE, ExStyleBits(style_));
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

backend::Size Win32Window::ClientSize() const { return clientSize_; }

void Win32Window::NoteGeometry() {
    const backend::Rect r = ClientArea(hwnd_);
    // ClientSize and IsVisible answer from these copies, so they must be renewed at each change;
    // OnMessage sees to that.
    clientSize_ = {r.width, r.height};
    visible_ = IsWindowVisible(hwnd_) != FALSE;
}

// Lifecycle -------------------------------------------------------------------------------------

void Win32Window::CoverScreen() {
    // From now on WM_DISPLAYCHANGE and WM_DPICHANGED place the form again.
    covers_ = true;
    // Read first, since PlaceOverMonitors works from the stored list.
    backend_.RefreshMonitors();
    PlaceOverMonitors();
}

void Win32Window::PlaceOverMonitors() {
    const backend::Rect primary = PrimaryArea(backend_.Monitors());
    // The form itself covers the primary monitor; the others are left to the panels. A null window
    // to insert after would mean the top of the order, so SWP_NOZORDER goes with it.
    SetWindowPos(hwnd_, style_.coversScreen ? HWND_TOPMOST : nullptr, primary.x, primary.y, primary.width,
                 primary.height, SWP_NOACTIVATE | (style_.coversScreen ? 0 : SWP_NOZORDER));
    if (autoRedraw_) EnsureBacking();
    if (!style_.coversScreen) return;
    if (!panels_) {
        // Made at the first placing and then reused, so the timer too is started once; later calls
        // just update the panels.
        panels_ = std::make_unique<MonitorPanels>(hwnd_, backdrop_);
        SetTimer(hwnd_, kMonitorCheck, kMonitorCheckMs, nullptr);
    }
    panels_->Update(backend_.Monitors(), primary);
}

void Win32Window::Show() {
    // Taken before ShowWindow and not when the form is already visible, since it would then cover
    // the desktop that is to be copied.
    if (panels_ && !IsVisible()) {
        // The backing holds what the desktop showed; so do the panels, each its monitor's.
        backdrop_ = Backdrop{autoRedraw_, {}};
        panels_->TakeBackdrop();
    }
    if (panels_) panels_->SetVisible(true);
    ShowWindow(hwnd_, SW_SHOW);
    // The window opened by the user, or the saver over everything, takes the keyboard.
    SetForegroundWindow(hwnd_);
    // Focus that is already on the form or on one of its buttons stays there.
    if (GetFocus() == nullptr || GetAncestor(GetFocus(), GA_ROOT) != hwnd_) SetFocus(hwnd_);
}

void Win32Window::Hide() {
    if (panels_) panels_->SetVisible(false);
    ShowWindow(hwnd_, SW_HIDE);
}
bool Win32Window::IsVisible() const { return visible_; }

// The backing image ----------------------------------------------------------------------------

void Win32Window::SetAutoRedraw(bool on) {
    autoRedraw_ = on;
    if (on) EnsureBacking();
    // Needed in both directions, because Paint changes its source between the backing and the
    // form's own drawing.
    InvalidateRect(hwnd_, nullptr, FALSE);
}

Dib& Win32Window::EnsureBacking() {
    const backend::Size size = ClientSize();
    // The null test makes a new attempt after an earlier one failed, even if the size is the same.
    if (backing_.Size() != size || backing_.IsNull()) {
        Dib grown(size);
        if (!grown.IsNull()) {
            if (backdrop_.desktop) {
                // Where the window grew, the backdrop it would have had.
                POINT origin{0, 0};
                ClientToScreen(hwnd_, &origin);
                // Over takes a place on the screen, while the backing starts at the client corner;
                // hence the conversion above.
                const Dib backdrop = backdrop_.Over({origin.x, origin.y, size.width, size.height});
                BitBlt(grown.Dc(), 0, 0, size.width, size.height, backdrop.Dc(), 0, 0, SRCCOPY);
            } else {
                FillSolid(grown.Dc(), RECT{0, 0, size.width, size.height}, backColor_);
            }
            // The old picture is laid over the new ground at the top left. Growing from 300 to 400
            // pixels wide, columns 300 to 399 show the ground; when shrinking, what lies outside
            // is lost.
            if (!backing_.IsNull())
                BitBlt(grown.Dc(), 0, 0, backing_.Size().width, backing_.Size().height, backing_.Dc(), 0, 0, SRCCOPY);
        }
        // If the new Dib could not be made the backing becomes null, which FillBox and DrawImage
        // test before drawing.
        backing_ = std::move(grown);
    }
    return backing_;
}

void Win32Window::FillBox(backend::Rect box, backend::Rgb color, backend::Pen pen) {
    Dib& backing = EnsureBacking();
    if (backing.IsNull()) return;
    FillBoxOn(backing.Dc(), box, color, pen);
    const backend::Rect all{0, 0, backing.Size().width, backing.Size().height};
    // True when the box covers the whole backing. Such a fill is noted for areas that are added
    // later and repeated on the panels; a box one pixel short is drawn on the form alone.
    if (backdrop_.desktop && box.Intersected(all) == all) {
        backdrop_.fills.emplace_back(color, pen);
        if (panels_) panels_->Fill(color, pen);
    }
    ShowBacking(box);
}

void Win32Window::DrawImage(const backend::Image& image, backend::Rect target) {
    Dib& backing = EnsureBacking();
    if (backing.IsNull()) return;
    // The cast is unchecked: the image must be a Win32Image.
    DrawImageOn(backing.Dc(), static_cast<const Win32Image&>(image), target);
    ShowBacking(target);
}

void Win32Window::ShowBacking(backend::Rect area) {
    // A form without auto redraw, or one that is hidden, leaves the drawing to its next paint.
    if (!autoRedraw_ || !windowDc_ || !IsVisible()) {
        Redraw(area);
        return;
    }
    // The caller's area may reach beyond the backing, or miss it altogether.
    const backend::Rect shown = area.Intersected({0, 0, backing_.Size().width, backing_.Size().height});
    if (shown.IsEmpty()) return;
    // Copied at once, so that the drawing shows without waiting for WM_PAINT.
    BitBlt(windowDc_, shown.x, shown.y, shown.width, shown.height, backing_.Dc(), shown.x, shown.y, SRCCOPY);
}

// Ask again after a change of size: EnsureBacking then replaces the Dib, and its DC with it.
HDC Win32Window::BackingDC() { return EnsureBacking().Dc(); }

std::shared_ptr<const backend::Image> Win32Window::CopyOfBacking() { return CopyOf(EnsureBacking()); }

void Win32Window::SetBackgroundPicture(std::shared_ptr<const backend::Image> picture) {
    picture_ = std::static_pointer_cast<const Win32Image>(std::move(picture));
    if (!autoRedraw_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32Window::Redraw(backend::Rect area) {
    const RECT r = ToRect(area);
    InvalidateRect(hwnd_, &r, FALSE);
}

// Painting ---------------------------------------------------------------------------------------

void Win32Window::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    const RECT& area = ps.rcPaint;
    if (autoRedraw_ && !backing_.IsNull()) {
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, backing_.Dc(), area.left,
               area.top, SRCCOPY);
    } else {
        // Painted off the screen first, so that the tiles and the labels never flicker.
        const backend::Size size = ClientSize();
        Dib buffer(size);
        if (!buffer.IsNull()) {
            // The whole client area is drawn into the buffer, but just the part that needs
            // painting is copied out.
            PaintWithoutBacking(buffer.Dc(), area);
            BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, buffer.Dc(), area.left,
                   area.top, SRCCOPY);
        }
    }
    // Reached even when no buffer could be made: without EndPaint the area would stay invalid and
    // WM_PAINT would keep coming.
    EndPaint(hwnd_, &ps);
}

// The background colour and picture, the form's own drawing, then the windowless controls.
void Win32Window::PaintWithoutBacking(HDC target, const RECT&) {
    const backend::Size size = ClientSize();
    // Each step paints over the one before, so this order decides what ends up on top.
    FillSolid(target, RECT{0, 0, size.width, size.height}, backColor_);
    if (picture_) {
        const backend::Size own = picture_->PixelSize();
        // Drawn once at the top left in its own size, neither stretched nor tiled.
        BitBlt(target, 0, 0, own.width, own.height, picture_->Pixels().Dc(), 0, 0, SRCCOPY);
    }
    DcCanvas canvas(target);
    events_.Paint(canvas);
    // In the order they were made, so of two that overlap the later one is on top.
    for (const Win32ControlPeer* control : controls_) control->DrawWindowless(target);
}

// Messages ---------------------------------------------------------------------------------------

LRESULT Win32Window::OnMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
    hwnd_ = window;  // from WM_NCCREATE on, before CreateWindowEx has returned it
    switch (message) {
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_PAINT: Paint(); return 0;
    case WM_WINDOWPOSCHANGED:
    case WM_STYLECHANGED:
        // Every change of size or of visibility comes through here (WM_SIZE only from the
        // default handling of the first), so the window's frames never have to ask.
        NoteGeometry();
        // The default handling has to run, as it is what sends WM_SIZE.
        return DefWindowProcA(hwnd_, message, w, l);
    case WM_SIZE:
        // NoteGeometry has already stored the new size, which EnsureBacking compares with.
        if (autoRedraw_) EnsureBacking();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        const int button = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4;
        // These macros keep the sign, so a position left of or above the client area comes out
        // negative.
        events_.MouseDown(button, ShiftCode(), GET_X_LPARAM(l), GET_Y_LPARAM(l));
        return 0;
    }
    case WM_XBUTTONDOWN: events_.MouseDown(0, ShiftCode(), GET_X_LPARAM(l), GET_Y_LPARAM(l)); return TRUE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        // A turn of the wheel is a press of a button with no code of its own, as on X11; the
        // message gives the pointer on the screen.
        POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ScreenToClient(hwnd_, &at);
        events_.MouseDown(0, ShiftCode(), at.x, at.y);
        return 0;
    }
    case WM_MOUSEMOVE: events_.MouseMove(ButtonsHeld(w), ShiftCode(), GET_X_LPARAM(l), GET_Y_LPARAM(l)); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        events_.KeyDown(static_cast<int>(w), ShiftCode());
        // System keys go on to the default handling, so Alt+F4 still arrives as WM_CLOSE.
        return message == WM_SYSKEYDOWN ? DefWindowProcA(hwnd_, message, w, l) : 0;
    case WM_CLOSE:
        events_.CloseRequested();  // the form decides, and hides itself
        return 0;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
        // A monitor came, went or changed: a full-screen form covers them all again.
        if (!covers_) return DefWindowProcA(hwnd_, message, w, l);
        backend_.RefreshMonitors();
        PlaceOverMonitors();
        return 0;
    case WM_TIMER:
        // The timer's number is tested first, so other timers read no list. The form is placed
        // again just when the monitors really changed.
        if (w == kMonitorCheck && backend_.RefreshMonitors()) PlaceOverMonitors();
        return 0;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        // Windows sends this to the parent, so the button is found by its handle.
        for (const Win32ControlPeer* control : controls_)
            if (control->Button() == item->hwndItem) control->DrawButton(*item);
        return TRUE;
    }
    case WM_COMMAND:
        if (HIWORD(w) == BN_CLICKED)
            for (Win32ControlPeer* control : controls_)
                if (control->Button() == reinterpret_cast<HWND>(l)) {
                    control->Click();
                    // The loop ends here because the click may make or destroy controls and so
                    // change the list it walks.
                    break;
                }
        return 0;
    default: return DefWindowProcA(hwnd_, message, w, l);
    }
}

// Controls ---------------------------------------------------------------------------------------

std::unique_ptr<backend::ControlPeer> Win32Window::MakeControl(backend::ControlKind kind,
                                                               std::function<void()> onClick) {
    auto control = std::make_unique<Win32ControlPeer>(*this, kind, std::move(onClick));
    // The list holds a plain pointer and the caller owns the control. The control must go before
    // this window does, as its destructor calls Forget here.
    controls_.push_back(control.get());
    return control;
}

void Win32Window::Forget(Win32ControlPeer* control) {
    std::erase(controls_, control);
    std::erase(tabOrder_, control);
}

void Win32Window::SetTabOrder(const std::vector<backend::ControlPeer*>& order) {
    // Replaces the earlier order; a control left out is not reached by Tab, and Tab pressed on it
    // moves nothing.
    tabOrder_.clear();
    for (backend::ControlPeer* p : order) tabOrder_.push_back(static_cast<Win32ControlPeer*>(p));
}

void Win32Window::MoveFocus(Win32ControlPeer* from, bool backwards) {
    const auto at = std::find(tabOrder_.begin(), tabOrder_.end(), from);
    if (at == tabOrder_.end()) return;
    const auto count = static_cast<std::ptrdiff_t>(tabOrder_.size());
    std::ptrdiff_t i = at - tabOrder_.begin();
    // Tries every other entry once and stops short of from itself, so with no other visible
    // control the focus stays.
    for (std::ptrdiff_t step = 1; step < count; ++step) {
        // The remainder of a negative number is negative in C++, hence the second + count. Going
        // back from 0 among 3 controls: -1 % 3 is -1, plus 3 is 2, the last one.
        const std::ptrdiff_t next = ((i + (backwards ? -step : step)) % count + count) % count;
        if (tabOrder_[next]->IsVisible()) {
            tabOrder_[next]->Focus();
            return;
        }
    }
}
