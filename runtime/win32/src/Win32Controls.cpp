// SPDX-License-Identifier: MIT
#include "Win32Controls.h"

#include "Gdi.h"
#include "Win32Backend.h"
#include "Win32Window.h"

#include <exception>

namespace {

// Keeps the controls of a form in two forms: a command button gets a child window with a replaced
// window procedure, while the other kinds are plain state that the form paints. Setters store
// their value and ask for a redraw; the drawing comes later, when the form calls DrawButton on
// WM_DRAWITEM or DrawWindowless during its own paint. The property named here leads from a
// button's handle back to its peer, which the static procedure needs. It is set before the
// procedure is replaced, and both are undone before the button is destroyed.
constexpr const char* kPeerProperty = "velquine.control";

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo leaves out the end point itself; Edge counts on that for its corners.
    LineTo(dc, x1, y1);
    // The old pen goes back first, since GDI does not delete an object that is still selected.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// One ring of the edge: light above and left, dark below and right (r's right and bottom lie
// outside, as GDI has them).
void Edge(HDC dc, RECT r, COLORREF light, COLORREF dark) {
    // For a 10 by 10 rectangle at 0,0 the light lines cover x 0 to 8 and y 0 to 8, and the dark
    // ones take row 9 and column 9. The top right and bottom left corners are therefore dark.
    Line(dc, r.left, r.top, r.right - 1, r.top, light);
    Line(dc, r.left, r.top, r.left, r.bottom - 1, light);
    Line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, dark);
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom, dark);
}

// Every other pixel of the rectangle's outline, in black.
void DottedRect(HDC dc, RECT r) {
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, RGB(0, 0, 0));
        SetPixel(dc, x, r.bottom - 1, RGB(0, 0, 0));
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, RGB(0, 0, 0));
        SetPixel(dc, r.right - 1, y, RGB(0, 0, 0));
    }
}

}  // namespace

Win32ControlPeer::Win32ControlPeer(Win32Window& window, backend::ControlKind kind, std::function<void()> onClick)
    : window_(window), kind_(kind), onClick_(std::move(onClick)) {
    // The other kinds stop here with button_ null, which is how the rest of the class tells the
    // two sorts apart.
    if (kind_ != backend::ControlKind::CommandButton) return;
    button_ = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 0, 0,
                              window_.Hwnd(), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!button_) return;
    SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(window_.Backend().DefaultFont()), FALSE);
    // Set before the procedure is replaced: a message that found no peer would go to
    // DefWindowProcA and miss the button's own handling.
    SetPropA(button_, kPeerProperty, this);
    buttonDefault_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(button_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProcedure)));
}

Win32ControlPeer::~Win32ControlPeer() {
    // Leaves the form's lists first, so that no paint, click or Tab reaches a peer that is going
    // away.
    window_.Forget(this);
    if (button_) {
        RemovePropA(button_, kPeerProperty);
        // The button's own procedure is put back so that the messages of DestroyWindow no longer
        // come through this object.
        SetWindowLongPtrA(button_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buttonDefault_));
        DestroyWindow(button_);
    }
    // Just the font made by SetFont is ours to delete; the default one belongs to the backend.
    if (font_) DeleteObject(font_);
    Redraw();
}

// A form's paint may set a control's place again (a picture box that fits its picture): only a
// change redraws, or every paint would ask for the next.
void Win32ControlPeer::SetGeometry(backend::Rect area) {
    if (area == area_) return;
    // Redraws before and after the move: a windowless control has to vanish from its old place as
    // well as appear in the new one.
    Redraw();
    area_ = area;
    if (button_) MoveWindow(button_, area.x, area.y, area.width, area.height, TRUE);
    Redraw();
}

void Win32ControlPeer::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // SW_SHOWNA shows the button without activating it, so the focus stays where it was.
    if (button_) ShowWindow(button_, visible ? SW_SHOWNA : SW_HIDE);
    Redraw();
}

void Win32ControlPeer::SetColors(backend::Rgb back, backend::Rgb fore) {
    back_ = back;
    fore_ = fore;
    Redraw();
}

void Win32ControlPeer::SetFont(const Font& font) {
    if (font_) DeleteObject(font_);
    font_ = window_.Backend().MakeFont(font);
    if (button_) SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    Redraw();
}

void Win32ControlPeer::SetCaption(const std::string& caption) {
    caption_ = caption;
    // The face is drawn from caption_; the window's own text is merely kept equal to it.
    if (button_) SetWindowTextA(button_, caption.c_str());
    Redraw();
}

// The face is painted in the back colour either way: the runtime's buttons are all drawn here.
void Win32ControlPeer::SetGraphical(bool) { Redraw(); }

void Win32ControlPeer::SetOpaque(bool opaque) {
    opaque_ = opaque;
    Redraw();
}

void Win32ControlPeer::SetPicture(std::shared_ptr<const backend::Image> picture, bool stretch) {
    // The cast is unchecked, so the picture must be a Win32Image or null; with null nothing is
    // drawn.
    picture_ = std::static_pointer_cast<const Win32Image>(std::move(picture));
    stretch_ = stretch;
    Redraw();
}

// Reached by two ways: the form's WM_COMMAND for mouse and Space, and ButtonProcedure for Enter.
void Win32ControlPeer::Click() {
    if (onClick_) onClick_();
}

void Win32ControlPeer::Focus() {
    if (button_) SetFocus(button_);
}

void Win32ControlPeer::Redraw() {
    // A button repaints through WM_DRAWITEM; a windowless control has to ask its form to paint the
    // area beneath it.
    if (button_) InvalidateRect(button_, nullptr, FALSE);
    else if (!area_.IsEmpty()) window_.Redraw(area_);
}

void Win32ControlPeer::DrawButton(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    const RECT r = item.rcItem;
    FillSolid(dc, r, ToColorRef(back_));

    // Two-pixel edge: light above and left, dark below and right; the other way round pressed.
    const bool down = (item.itemState & ODS_SELECTED) != 0;
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    const COLORREF light = RGB(227, 227, 227), shadow = RGB(128, 128, 128);
    Edge(dc, r, down ? black : white, down ? white : black);
    // The inner ring lies one pixel further in and swaps its two greys when pressed, as the outer
    // ring swaps white and black.
    Edge(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, down ? shadow : light, down ? light : shadow);

    RECT text = r;
    if (down) OffsetRect(&text, 1, 1);
    HGDIOBJ oldFont = SelectObject(dc, font_ ? font_ : window_.Backend().DefaultFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(fore_));
    // DT_NOPREFIX draws an ampersand as it is instead of underlining the next letter.
    DrawTextA(dc, caption_.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);

    // Three pixels in: two for the edge and one left free between it and the dots.
    if (item.itemState & ODS_FOCUS) DottedRect(dc, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
}

void Win32ControlPeer::DrawWindowless(HDC dc) const {
    // The form calls this for its whole list of controls, so buttons, which paint themselves, are
    // passed over here.
    if (button_ || !visible_ || area_.IsEmpty()) return;
    const RECT r = ToRect(area_);
    if (kind_ == backend::ControlKind::Label) {
        if (opaque_) FillSolid(dc, r, ToColorRef(back_));
        HGDIOBJ oldFont = SelectObject(dc, font_ ? font_ : window_.Backend().DefaultFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ToColorRef(fore_));
        RECT text = r;
        DrawTextA(dc, caption_.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        return;
    }
    if (!picture_) return;
    const backend::Size own = picture_->PixelSize();
    const backend::Rect target = stretch_ ? area_ : backend::Rect{area_.x, area_.y, own.width, own.height};
    // The clip keeps an unstretched picture inside its control: of a 200 by 200 picture in a 100
    // by 50 area, the top left 100 by 50 shows. Restoring the DC lifts the clip for the next
    // control.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    DrawImageOn(dc, *picture_, target);
    RestoreDC(dc, saved);
}

LRESULT CALLBACK Win32ControlPeer::ButtonProcedure(HWND button, UINT message, WPARAM w, LPARAM l) {
    auto* peer = static_cast<Win32ControlPeer*>(GetPropA(button, kPeerProperty));
    if (!peer) return DefWindowProcA(button, message, w, l);
    try {
        if (message == WM_KEYDOWN && w == VK_RETURN) {
            // Bit 30 is set when the key was already down, so holding Enter clicks once.
            if (!(l & (1 << 30))) peer->Click();  // not a repeat
            return 0;
        }
        if (message == WM_KEYDOWN && w == VK_TAB) {
            peer->window_.MoveFocus(peer, GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        // Enter and Tab reach the button as characters too; they mean nothing more here.
        if (message == WM_CHAR && (w == '\r' || w == '\t')) return 0;
        return CallWindowProcA(peer->buttonDefault_, button, message, w, l);
    } catch (...) {
        // An exception must not unwind through the system code that called this procedure.
        std::terminate();
    }
}
