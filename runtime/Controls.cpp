/*
 * Implements the controls of a form and its timer on top of Qt. Setters for position, colour and
 * picture store the value in Impl and then update the widget, while caption, font and visibility
 * are kept by the widget alone. A control enters its form's list when built and leaves it when
 * destroyed; the form goes through that list to set the tab order and the first focus. Clicks and
 * timer ticks arrive as Qt signals and reach the program's handlers through Dispatch.
 */
#include "runtime/ControlImpl.h"

#include "runtime/ControlWidgets.h"
#include "runtime/ProgramState.h"
#include "runtime/RuntimeError.h"

#include <QApplication>
#include <QTimer>

#include <cmath>

// Control -------------------------------------------------------------------------------------

Control::Impl::Impl(Form& f, QWidget* w) : form(f), widget(w) {}
// The form's widget is the parent and may have deleted this one already; the QPointer is null then
// and the delete does nothing.
Control::Impl::~Impl() { delete widget.data(); }

// The form counts twips per device pixel, Qt places widgets in logical ones: 15 twips at a ratio
// of 2 make 30 per logical pixel.
qreal Control::Impl::TwipsPerLogicalPixelX() const {
    auto& f = form.GetImpl();
    return f.TwipsPerPixelX() * f.Dpr();
}
qreal Control::Impl::TwipsPerLogicalPixelY() const {
    auto& f = form.GetImpl();
    return f.TwipsPerPixelY() * f.Dpr();
}

// Rounds the edges, not the size, so that controls which touch in twips also touch on screen. At
// 15 twips a pixel, left 20 and width 20 give edges 1 and 3, and a neighbour at 40 starts at 3;
// rounding the width by itself would give 1 and leave a gap.
void Control::Impl::ApplyGeometry() {
    const qreal tx = TwipsPerLogicalPixelX(), ty = TwipsPerLogicalPixelY();
    const int x = static_cast<int>(std::lround(left / tx)), y = static_cast<int>(std::lround(top / ty));
    const int r = static_cast<int>(std::lround((left + width) / tx));
    const int b = static_cast<int>(std::lround((top + height) / ty));
    widget->setGeometry(x, y, r - x, b - y);
}

void Control::Impl::ApplyColors() {
    QPalette palette = widget->palette();
    // Labels paint with the Window roles and buttons with the Button roles, so both pairs are set.
    palette.setColor(QPalette::Window, ToQColor(backColor));
    palette.setColor(QPalette::Button, ToQColor(backColor));
    palette.setColor(QPalette::WindowText, ToQColor(foreColor));
    palette.setColor(QPalette::ButtonText, ToQColor(foreColor));
    widget->setPalette(palette);
    widget->update();
}

Control::Control(Form& form, std::unique_ptr<Impl> impl) : d_(std::move(impl)) {
    form.GetImpl().controls.push_back(this);
}

Control::~Control() {
    // The form must still exist here, since its list is reached through it; a pointer left in that
    // list would dangle.
    if (!d_) return;
    auto& controls = d_->form.GetImpl().controls;
    std::erase(controls, this);
}

void Control::Move(Single left, Single top, Single width, Single height) {
    // The twips are kept unrounded, so Left() and the others return what was set, not what the
    // pixels came to.
    d_->left = left;
    d_->top = top;
    d_->width = width;
    d_->height = height;
    d_->ApplyGeometry();
}
Single Control::Left() const { return d_->left; }
Single Control::Top() const { return d_->top; }
Single Control::Width() const { return d_->width; }
Single Control::Height() const { return d_->height; }
void Control::SetVisible(bool visible) { d_->widget->setVisible(visible); }
// isHidden() tells the control's own setting; isVisible() would be false for any control while its
// form is not on screen.
bool Control::Visible() const { return !d_->widget->isHidden(); }
void Control::SetTabIndex(int index) { d_->tabIndex = index; }
void Control::SetBackColor(OLE_COLOR color) {
    d_->backColor = color;
    d_->ApplyColors();
}
void Control::SetForeColor(OLE_COLOR color) {
    d_->foreColor = color;
    d_->ApplyColors();
}
void Control::SetFont(const Font& font) {
    QFont f = font.name.empty() ? QApplication::font() : QFont(QString::fromStdString(font.name));
    // A size of zero or less keeps the size the font already has.
    if (font.size > 0) f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    d_->widget->setFont(f);
}

// Command button ------------------------------------------------------------------------------

CommandButton::CommandButton(Form& form)
    : Control(form, std::make_unique<Impl>(form, new ButtonWidget(form.GetImpl().widget.get()))) {
    d_->takesFocus = true;
    auto* button = static_cast<ButtonWidget*>(d_->widget.data());
    // The lambdas hold this, so the control must stay at its address. OnClick is looked up at each
    // click and may be set or cleared at any time.
    QObject::connect(button, &QPushButton::clicked, [this] {
        Dispatch([this] {
            if (OnClick) OnClick();
        });
    });
    d_->ApplyColors();
}
void CommandButton::SetCaption(const std::string& caption) {
    static_cast<ButtonWidget*>(d_->widget.data())->setText(QString::fromStdString(caption));
}
std::string CommandButton::Caption() const {
    return static_cast<ButtonWidget*>(d_->widget.data())->text().toStdString();
}
void CommandButton::SetGraphicalStyle(bool graphical) {
    static_cast<ButtonWidget*>(d_->widget.data())->SetGraphical(graphical);
}
void CommandButton::SetFocus() { d_->widget->setFocus(Qt::OtherFocusReason); }

// Label ---------------------------------------------------------------------------------------

Label::Label(Form& form) : Control(form, std::make_unique<Impl>(form, new LabelWidget(form.GetImpl().widget.get()))) {
    d_->backColor = 0x8000000F;
    d_->foreColor = 0x80000012;
    d_->ApplyColors();
    SetBackStyle(vbOpaque);
}
void Label::SetCaption(const std::string& caption) {
    static_cast<LabelWidget*>(d_->widget.data())->setText(QString::fromStdString(caption));
}
std::string Label::Caption() const { return static_cast<LabelWidget*>(d_->widget.data())->text().toStdString(); }
// Without the fill, the form shows through around the text.
void Label::SetBackStyle(int style) { d_->widget->setAutoFillBackground(style == vbOpaque); }

// Picture box and image -----------------------------------------------------------------------

namespace {

// Sizes the control so that one picture pixel covers one device pixel, hence no device ratio here:
// 100 pixels at 15 twips give 1500 twips. The position stays. Both SetPicture and SetAutoSize call
// it, so their order does not matter; switching the fitting off keeps the last size.
void FitToPicture(Control::Impl& d) {
    if (!d.autoSize || d.picture.IsNone()) return;
    auto& f = d.form.GetImpl();
    d.width = static_cast<Single>(d.picture.PixelWidth() * f.TwipsPerPixelX());
    d.height = static_cast<Single>(d.picture.PixelHeight() * f.TwipsPerPixelY());
    d.ApplyGeometry();
}

}  // namespace

PictureBox::PictureBox(Form& form)
    : Control(form, std::make_unique<Impl>(form, new PictureWidget(form.GetImpl().widget.get(), *this))) {
    d_->backColor = vbWindowBackground;
    d_->foreColor = vbWindowText;
}
void PictureBox::SetPicture(const Picture& picture) {
    d_->picture = picture;
    FitToPicture(*d_);
    d_->widget->update();
}
Picture PictureBox::GetPicture() const { return d_->picture; }
void PictureBox::SetAutoSize(bool on) {
    d_->autoSize = on;
    FitToPicture(*d_);
}
void PictureBox::SetBorderStyle(int) {}  // drawn without a border either way

ImageBox::ImageBox(Form& form)
    : Control(form, std::make_unique<Impl>(form, new PictureWidget(form.GetImpl().widget.get(), *this))) {}
void ImageBox::SetPicture(const Picture& picture) {
    d_->picture = picture;
    d_->widget->update();
}
Picture ImageBox::GetPicture() const { return d_->picture; }
void ImageBox::SetStretch(bool on) {
    d_->stretch = on;
    d_->widget->update();
}

// Timer ---------------------------------------------------------------------------------------

struct Timer::Impl {
    QTimer timer;
    bool enabled = true;
    int interval = 0;
    void Apply() {
        // Starting a running timer begins its wait anew. An interval of 0 has to stop it, because
        // Qt would fire such a timer on every pass of the event loop.
        if (enabled && interval > 0) timer.start(interval);
        else timer.stop();
    }
};

// The form is not used: a timer has no widget and does not join the form's controls.
Timer::Timer(Form&) : d_(std::make_unique<Impl>()) {
    QObject::connect(&d_->timer, &QTimer::timeout, [this] {
        Dispatch([this] {
            if (OnTimer) OnTimer();
        });
    });
}
Timer::~Timer() = default;
void Timer::SetInterval(int milliseconds) {
    // Both 0 and 65535 are accepted.
    if (milliseconds < 0 || milliseconds > 65535) RaiseError(ErrInvalidProcedureCall);
    d_->interval = milliseconds;
    d_->Apply();
}
int Timer::Interval() const { return d_->interval; }
void Timer::SetEnabled(bool enabled) {
    d_->enabled = enabled;
    d_->Apply();
}
bool Timer::Enabled() const { return d_->enabled; }

void RaiseSubscriptOutOfRange() { RaiseError(ErrSubscriptOutOfRange); }

// Tab order -----------------------------------------------------------------------------------

void Form::Impl::ApplyTabOrder() {
    std::vector<Control*> order;
    for (Control* c : controls)
        if (c->GetImpl().takesFocus) order.push_back(c);
    // Equal indices keep the order in which the controls were created. With indices 2, -1 and 0
    // the order becomes -1, 0, 2, so a control whose index was not set comes first.
    std::stable_sort(order.begin(), order.end(),
                     [](Control* a, Control* b) { return a->GetImpl().tabIndex < b->GetImpl().tabIndex; });
    // Qt takes the order as pairs, each linking a control to the one before it; with fewer than
    // two there is nothing to link.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->GetImpl().widget, order[i]->GetImpl().widget);
    // Hidden controls stay in the chain but are passed over for the first focus.
    for (Control* c : order)
        if (c->Visible()) {
            c->GetImpl().widget->setFocus(Qt::TabFocusReason);
            break;
        }
}
