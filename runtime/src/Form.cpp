// SPDX-License-Identifier: MIT
#include "FormImpl.h"

#include "ControlImpl.h"
#include "Runtime.h"
#include "SystemColors.h"
#include "Twips.h"
#include "backend/Observers.h"
#include "base/StartupTrace.h"
#include "runtime/RuntimeError.h"

#include <algorithm>
#include <cstdint>

namespace {

// Puts a form, with its twips and OLE colours, on top of a backend window, and brings the window's
// events back to the form's handlers. Setters mostly keep the value in Impl and pass it on.
// Drawing goes to the window's backing with autoRedraw on, otherwise to the canvas that
// Impl::Paint lends while the paint handler runs. Show loads the form first if need be;
// RequestClose asks the handler before Unload hides the window. Events enter through Impl and run
// their handlers inside Dispatch.
backend::Pen PenFor(int drawMode) { return drawMode == vbMaskPen ? backend::Pen::Mask : backend::Pen::Copy; }

bool Touches(const backend::Window& window, backend::Rect area) {
    // The client area starts at 0, 0 whatever the window's place on the screen. A box 10 pixels
    // wide at left -10 ends just before it and does not touch.
    const backend::Size size = window.ClientSize();
    return !area.Intersected({0, 0, size.width, size.height}).IsEmpty();
}

}  // namespace

Form::Form(const std::string& name) : d_(std::make_unique<Impl>(*this, name)) {}
Form::~Form() = default;

// Settings ------------------------------------------------------------------------------------

void Form::SetCaption(const std::string& caption) {
    d_->caption = caption;
    d_->window->SetCaption(caption);
}
std::string Form::Caption() const { return d_->caption; }

void Form::SetBorderStyle(int style) {
    // Every style but vbBSNone counts as framed, and BorderStyle() then answers vbFixedSingle,
    // whichever was set.
    d_->borderless = style == vbBSNone;
    d_->ApplyStyle();
}
int Form::BorderStyle() const { return d_->borderless ? vbBSNone : vbFixedSingle; }

void Form::SetShowInTaskbar(bool show) {
    d_->showInTaskbar = show;
    d_->ApplyStyle();
}
bool Form::ShowInTaskbar() const { return d_->showInTaskbar; }

// No effect: the system sets it on a borderless form, which has no buttons, and framed forms
// keep the window system's.
void Form::SetControlBox(bool) {}

void Form::SetIcon(const Picture& icon) {
    // An empty picture is ignored, so the icon set before stays.
    if (icon.IsNone()) return;
    d_->icon = icon;
    d_->window->SetIcon(icon.Image());
}
Picture Form::Icon() const { return d_->icon; }

void Form::SetFillColor(OLE_COLOR color) { d_->fillColor = color; }
OLE_COLOR Form::FillColor() const { return d_->fillColor; }
void Form::SetBackColor(OLE_COLOR color) { d_->window->SetBackColor(ToRgb(color)); }

void Form::Move(Single left, Single top, Single width, Single height) {
    d_->window->SetGeometry(ToDevice(left, top, width, height));
}
void Form::SetClientSize(Single width, Single height) {
    const backend::Rect size = ToDevice(0, 0, width, height);
    d_->window->SetClientSize({size.width, size.height});
}

// Read from the window, not from what was last set, so it follows the real size in whole pixels:
// 1000 pixels at 15 twips are 15000.
Single Form::Width() const { return static_cast<Single>(d_->window->ClientSize().width * PixelTwipsX()); }
Single Form::Height() const { return static_cast<Single>(d_->window->ClientSize().height * PixelTwipsY()); }

// Lifecycle -----------------------------------------------------------------------------------

void Form::Load() {
    if (d_->loaded) return;
    // Set before the load handler runs: a Load or Show from inside it does not start it again, and
    // an Unload from inside it can clear the flag, which Show checks.
    d_->loaded = true;
    d_->window->Handle();  // the native window exists, hidden, from the load on
    FormAccess::Load(*this);
}

void LoadForm(Form& form) { form.Load(); }

void Form::Show() {
    Load();
    if (!d_->loaded) return;  // Form_Load unloaded it
    // Asked before Show(), which changes the answer. It is true after every Hide too, so the tab
    // order is then worked out again and the focus goes back to the first visible control.
    const bool first = !d_->window->IsVisible();
    d_->window->Show();
    if (first) d_->ApplyTabOrder();
}

void Form::Hide() { d_->window->Hide(); }

void Form::Maximize() {
    // Must come before ApplyStyle, which sends the full-screen style only for a form that is both
    // maximized and borderless.
    d_->maximized = true;
    d_->ApplyStyle();
    d_->window->CoverScreen();
}
int Form::WindowState() const { return d_->maximized ? vbMaximized : vbNormal; }

bool Form::IsLoaded() const { return d_->loaded; }
bool Form::IsVisible() const { return d_->window->IsVisible(); }
// The native id is a number, not an address; going through uintptr_t gives it a pointer's width
// before the cast.
HWND Form::hWnd() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(d_->window->Handle())); }

// Drawing -------------------------------------------------------------------------------------

void Form::SetAutoRedraw(bool on) {
    d_->autoRedraw = on;
    d_->window->SetAutoRedraw(on);
}
bool Form::AutoRedraw() const { return d_->autoRedraw; }

HDC Form::hdc() { return d_->window->BackingDC(); }

Picture Form::Image() { return Picture(d_->window->CopyOfBacking()); }

void Form::SetPicture(const Picture& picture) {
    d_->picture = picture;
    d_->window->SetBackgroundPicture(picture.Image());
}
Picture Form::GetPicture() const { return d_->picture; }

// Only the pens that the system draws with: the others have no use in it.
void Form::SetDrawMode(int mode) {
    // PenFor turns everything but vbMaskPen into the copy pen, so any other mode would draw as a
    // plain copy.
    if (mode != vbMaskPen && mode != vbCopyPen) RaiseError(ErrInvalidProcedureCall);
    d_->drawMode = mode;
}
int Form::DrawMode() const { return d_->drawMode; }
void Form::SetForeColor(OLE_COLOR color) { d_->foreColor = color; }
OLE_COLOR Form::ForeColor() const { return d_->foreColor; }

void Form::Line(Single x1, Single y1, Single x2, Single y2, LineForm) {
    StartupSpan span("fill");
    const backend::Pen pen = PenFor(d_->drawMode);
    // Both corners are inside the box, as the system's filled boxes expect.
    const Single tx = PixelTwipsX(), ty = PixelTwipsY();
    // The smaller coordinate is taken as left and top, so the corners may come in any order.
    const int left = ToPixels(std::min(x1, x2), tx), top = ToPixels(std::min(y1, y2), ty);
    const int right = ToPixels(std::max(x1, x2), tx), bottom = ToPixels(std::max(y1, y2), ty);
    // Hence the 1 added: corners at pixels 0 and 10 give a width of 11, and two equal corners give
    // a single pixel.
    const backend::Rect box{left, top, right - left + 1, bottom - top + 1};
    const backend::Rgb color = ToRgb(d_->foreColor);

    if (d_->autoRedraw) {
        // A drawing that misses the window is a frame all the same: the pump still paces it.
        Runtime::Get().pacer.NoteFrameDrawn();
        // Returns before Backing() is called, so a box outside the window leaves the backing
        // alone.
        if (!Touches(*d_->window, box)) return;
        d_->window->Backing().FillBox(box, color, pen);
    } else if (d_->paintCanvas) {
        // The canvas is there only while Impl::Paint runs; without autoRedraw, a box drawn at any
        // other time is dropped.
        d_->paintCanvas->FillBox(box, color, pen);
    }
}

void Form::DrawPicture(const Picture& picture, Single x, Single y, Single width, Single height) {
    TraceStartupPoint("draw");
    // The observer gets the call as it was made, in twips and before the checks, so it also sees
    // empty pictures and targets that miss the window.
    if (auto* observer = Seam<DrawObserver>::Get()) observer->DrawPicture(*this, picture, x, y, width, height);
    if (picture.IsNone()) RaiseError(ErrInvalidPicture);
    // A drawing that misses the window is a frame all the same: the pump still paces it.
    if (d_->autoRedraw) Runtime::Get().pacer.NoteFrameDrawn();
    const backend::Rect target = ToDevice(x, y, width, height);
    // A target can come out empty in device pixels; by now the frame has been noted, so it still
    // counts for the pacing.
    if (target.IsEmpty()) return;

    if (d_->autoRedraw) {
        if (!Touches(*d_->window, target)) return;
        d_->window->Backing().DrawImage(*picture.Image(), target);
    } else if (d_->paintCanvas) {
        d_->paintCanvas->DrawImage(*picture.Image(), target);
    }
}

// Handlers' defaults --------------------------------------------------------------------------

void Form::Form_MouseDown(Integer, Integer, Single, Single) {}
void Form::Form_MouseMove(Integer, Integer, Single, Single) {}
void Form::Form_KeyDown(Integer, Integer) {}
void Form::Form_QueryUnload(Integer&, Integer) {}

// Impl ----------------------------------------------------------------------------------------

Form::Impl::Impl(Form& o, std::string n) : owner(o), name(std::move(n)) {
    // The window system has to be open before the backend is asked for a window. The window gets
    // this Impl, whose methods then receive its events.
    Runtime::Get().OpenWindowSystem();
    window = Runtime::Get().Backend().MakeWindow(*this);
    window->SetBackColor(ToRgb(vbButtonFace));
    ApplyStyle();
}

// The window takes its style as a whole, so each setter that touches one of the three values sends
// them all.
void Form::Impl::ApplyStyle() { window->SetStyle({borderless, showInTaskbar, maximized && borderless}); }

void Form::Impl::ApplyTabOrder() {
    std::vector<Control*> order;
    for (Control* c : controls)
        if (ControlAccess::Of(*c).takesFocus) order.push_back(c);
    // Controls with the same index, such as the -1 of those never given one, keep the order they
    // were made in: indexes 2, -1, 0, -1 come out as -1, -1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) {
        return ControlAccess::Of(*a).tabIndex < ControlAccess::Of(*b).tabIndex;
    });
    std::vector<backend::ControlPeer*> peers;
    for (Control* c : order) peers.push_back(ControlAccess::Of(*c).peer.get());
    window->SetTabOrder(peers);
    for (backend::ControlPeer* p : peers)
        if (p->IsVisible()) {
            p->Focus();  // the first visible one
            break;
        }
}

// A form that is not loaded ignores the request, so its handler is not asked again after an
// unload.
void Form::Impl::RequestClose(int unloadMode) {
    if (!loaded) return;
    Dispatch([&] {
        // Starts at 0, which lets the form close; the handler keeps it open by setting any other
        // value.
        Integer cancel = 0;
        FormAccess::QueryUnload(owner, cancel, Integer(static_cast<std::int16_t>(unloadMode)));
        if (cancel == Integer(0)) Unload();
    });
}

void Form::Impl::Unload() {
    if (!loaded) return;
    // Cleared before the runtime looks for loaded forms below, so this one no longer counts, and a
    // second Unload returns at once. The window is only hidden, so a later Load can run the load
    // handler again.
    loaded = false;
    window->Hide();
    Runtime::Get().EndIfNoFormLoaded();
}

void Form::Impl::CloseForEnd() {
    // Unlike Unload, this does not go on to check whether any form is still loaded, and
    // RequestClose's question to the handler is left out too.
    loaded = false;
    window->Hide();
}

namespace {

// The handlers take 16-bit integers, so values have to lie between -32768 and 32767 to arrive
// unchanged.
Integer Code(int value) { return Integer(static_cast<std::int16_t>(value)); }

}  // namespace

// Events come in device pixels; the handlers take twips.
void Form::Impl::MouseDown(int button, int shift, double x, double y) {
    // Position 10 at 15 twips a pixel becomes 150. The product is made in double, so a fraction of
    // a pixel is not cut off before the conversion.
    const Single tx = static_cast<Single>(x * PixelTwipsX()), ty = static_cast<Single>(y * PixelTwipsY());
    // The lambda refers to this call's locals, so it must run before Dispatch returns and must not
    // be kept for later.
    Dispatch([&] { FormAccess::MouseDown(owner, Code(button), Code(shift), tx, ty); });
}

void Form::Impl::MouseMove(int buttons, int shift, double x, double y) {
    const Single tx = static_cast<Single>(x * PixelTwipsX()), ty = static_cast<Single>(y * PixelTwipsY());
    Dispatch([&] { FormAccess::MouseMove(owner, Code(buttons), Code(shift), tx, ty); });
}

void Form::Impl::KeyDown(int keyCode, int shift) {
    Dispatch([&] { FormAccess::KeyDown(owner, Code(keyCode), Code(shift)); });
}

void Form::Impl::Paint(backend::Canvas& canvas) {
    // The canvas belongs to the caller and is only borrowed: Line and DrawPicture find it here
    // during the handler, and it is cleared afterwards so that later drawing does not reach it.
    paintCanvas = &canvas;
    Dispatch([&] { FormAccess::Paint(owner); });
    paintCanvas = nullptr;
}

// The mode tells the query handler that the request came from the window and not from the
// program's own code.
void Form::Impl::CloseRequested() { RequestClose(vbFormControlMenu); }
