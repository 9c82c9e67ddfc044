// SPDX-License-Identifier: MIT
#include "ControlImpl.h"

#include "FormImpl.h"
#include "Runtime.h"
#include "SystemColors.h"
#include "Twips.h"
#include "runtime/RuntimeError.h"

#include <algorithm>

// Keeps the settings of a form's controls and passes them on to their peers in the backend.
// Setters that go through Impl store the value first and then call an Apply method, which converts
// the stored values and sends them. A control enters itself in its form's list when it is made and
// leaves it when it is destroyed; the derived constructors choose the kind of peer and send its
// first colours where it has any. The getters answer from the stored values, not from the peer.
Control::Impl::Impl(Form& f, backend::ControlKind kind, std::function<void()> onClick)
    : form(f), peer(FormAccess::Of(f).window->MakeControl(kind, std::move(onClick))) {}

void Control::Impl::ApplyGeometry() { peer->SetGeometry(EdgesToDevice(left, top, width, height)); }
// The peer takes both colours at once, so changing one sends the other again as last stored.
void Control::Impl::ApplyColors() { peer->SetColors(ToRgb(backColor), ToRgb(foreColor)); }
void Control::Impl::ApplyPicture() { peer->SetPicture(picture.Image(), stretch); }

void Control::Impl::FitToPicture() {
    if (!autoSize || picture.IsNone()) return;
    // At 15 twips a pixel, a picture 100 pixels wide makes the control 1500 twips wide. Left and
    // top stay as they are.
    width = static_cast<Single>(picture.PixelWidth() * PixelTwipsX());
    height = static_cast<Single>(picture.PixelHeight() * PixelTwipsY());
    ApplyGeometry();
}

// The list keeps the order in which controls are made, which ApplyTabOrder relies on for equal tab
// indexes.
Control::Control(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {
    FormAccess::Of(d_->form).controls.push_back(this);
}

// The form's list holds plain pointers, so the control takes itself out. The form must therefore
// outlive its controls' destructors.
Control::~Control() { std::erase(FormAccess::Of(d_->form).controls, this); }

void Control::Move(Single left, Single top, Single width, Single height) {
    d_->left = left;
    d_->top = top;
    d_->width = width;
    d_->height = height;
    d_->ApplyGeometry();
}
Single Control::Width() const { return d_->width; }
Single Control::Height() const { return d_->height; }
void Control::SetVisible(bool visible) {
    d_->visible = visible;
    d_->peer->SetVisible(visible);
}
bool Control::Visible() const { return d_->visible; }
// Only stored here: the order reaches the window when the form is next shown from hidden.
void Control::SetTabIndex(int index) { d_->tabIndex = index; }
void Control::SetBackColor(OLE_COLOR color) {
    d_->backColor = color;
    d_->ApplyColors();
}
void Control::SetForeColor(OLE_COLOR color) {
    d_->foreColor = color;
    d_->ApplyColors();
}
void Control::SetFont(const Font& font) { d_->peer->SetFont(font); }

// Command button ------------------------------------------------------------------------------

CommandButton::CommandButton(Form& form)
    : Control(std::make_unique<Impl>(form, backend::ControlKind::CommandButton, [this] {
          // OnClick is looked up at the click, so a handler set or replaced after construction is
          // the one that runs, and an empty one does nothing.
          Dispatch([this] {
              if (OnClick) OnClick();
          });
      })) {
    // Without this flag ApplyTabOrder leaves the control out of the tab order and never gives it
    // the focus.
    d_->takesFocus = true;
    d_->ApplyColors();
}
void CommandButton::SetCaption(const std::string& caption) {
    d_->caption = caption;
    d_->peer->SetCaption(caption);
}
std::string CommandButton::Caption() const { return d_->caption; }
void CommandButton::SetGraphicalStyle(bool graphical) { d_->peer->SetGraphical(graphical); }

// Label ---------------------------------------------------------------------------------------

Label::Label(Form& form) : Control(std::make_unique<Impl>(form, backend::ControlKind::Label)) {
    d_->ApplyColors();
    SetBackStyle(vbOpaque);
}
void Label::SetCaption(const std::string& caption) {
    d_->caption = caption;
    d_->peer->SetCaption(caption);
}
std::string Label::Caption() const { return d_->caption; }
void Label::SetBackStyle(int style) { d_->peer->SetOpaque(style == vbOpaque); }

// Picture box and image -----------------------------------------------------------------------

PictureBox::PictureBox(Form& form) : Control(std::make_unique<Impl>(form, backend::ControlKind::PictureBox)) {
    // Set before ApplyColors, so the button colours that Impl starts with are never sent for a
    // picture box.
    d_->backColor = vbWindowBackground;
    d_->foreColor = vbWindowText;
    d_->ApplyColors();
}
void PictureBox::SetPicture(const Picture& picture) {
    d_->picture = picture;
    // The size goes to the peer before the picture, so the picture arrives at a peer that already
    // fits it.
    d_->FitToPicture();
    d_->ApplyPicture();
}
Picture PictureBox::GetPicture() const { return d_->picture; }
void PictureBox::SetAutoSize(bool on) {
    d_->autoSize = on;
    // Turning it on resizes at once if there is a picture; turning it off leaves the size as it
    // is.
    d_->FitToPicture();
}

ImageBox::ImageBox(Form& form) : Control(std::make_unique<Impl>(form, backend::ControlKind::Image)) {}
void ImageBox::SetPicture(const Picture& picture) {
    d_->picture = picture;
    d_->ApplyPicture();
}
Picture ImageBox::GetPicture() const { return d_->picture; }
void ImageBox::SetStretch(bool on) {
    // The peer takes the stretch setting together with the picture, so the picture is sent again.
    d_->stretch = on;
    d_->ApplyPicture();
}

void RaiseSubscriptOutOfRange() { RaiseError(ErrSubscriptOutOfRange); }
