/*
 * Turns Qt's window events into calls of a form's handlers and puts the form's picture on the
 * window. Input arrives in logical pixels and leaves in twips, with buttons, modifiers and keys
 * recoded as integers. Handlers run inside Dispatch, so what they throw is held in the program
 * state and does not unwind through Qt. Painting follows the form's AutoRedraw state: the backing
 * image is copied out, or Form_Paint draws afresh.
 */
#include "runtime/FormImpl.h"

#include "platform/StartupTrace.h"
#include "runtime/PictureData.h"
#include "runtime/ProgramState.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Bits add up: left and right held together give 1 + 2 = 3. A press passes the one button that
// went down, a move passes those held, so a move with none held gives 0.
Integer ButtonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return Integer(static_cast<std::int16_t>(code));
}

Integer ShiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return Integer(static_cast<std::int16_t>(code));
}

// Key codes as the system knows them: letters and digits are their upper-case characters.
Integer KeyCode(int qtKey) {
    // Qt's values for these keys equal their character codes, so A passes through as 65 and 0 as
    // 48. Keys outside both tables become 0, and the handler still runs with that code.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        qtKey == Qt::Key_Space)
        return Integer(static_cast<std::int16_t>(qtKey));
    switch (qtKey) {
    case Qt::Key_Escape: return Integer(27);
    case Qt::Key_Return:
    case Qt::Key_Enter: return Integer(13);
    case Qt::Key_Tab: return Integer(9);
    case Qt::Key_Backspace: return Integer(8);
    default: return Integer(0);
    }
}

}  // namespace

FormWidget::FormWidget(Form::Impl& form) : form_(form) {
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    setAutoFillBackground(false);
    // The form itself is no Tab stop: its controls take the focus, and a full-screen form
    // gets its keys through its keyboard grab.
    setFocusPolicy(Qt::NoFocus);
}

void FormWidget::paintEvent(QPaintEvent* event) {
    StartupSpan span("paint");
    // Must come before the QPainter is made: under this same condition paintEngine returns null,
    // and a painter could not open on the window.
    if (form_.autoRedraw && form_.shared) {
        form_.PutOnWindow(event->region());
        return;
    }
    QPainter p(this);
    if (form_.autoRedraw && !form_.backing.isNull()) {
        const qreal dpr = form_.Dpr();
        for (const QRect& r : event->region()) {
            // The region is in logical pixels, the backing in device pixels: at a ratio of 1.5, a
            // 100 by 40 area at (10, 20) is read from 150 by 60 at (15, 30).
            const QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
            p.drawImage(QRectF(r), form_.backing, source);
        }
        return;
    }
    p.fillRect(rect(), ToQColor(form_.backColor));
    if (!form_.picture.IsNone()) {
        const QImage& image = form_.picture.GetData()->image;
        const qreal dpr = form_.Dpr();
        p.drawImage(QRectF(0, 0, image.width() / dpr, image.height() / dpr), image);
    }
    // The painter lives on this stack frame, so the pointer must be cleared before returning.
    // Dispatch catches what Form_Paint throws, so the reset below is reached then too.
    form_.paintPainter = &p;
    Dispatch([&] { FormEvents::Paint(form_.owner); });
    form_.paintPainter = nullptr;
}

void FormWidget::mousePressEvent(QMouseEvent* event) {
    // Logical to device pixels, then to twips: at a ratio of 2 and 7.5 twips per device pixel,
    // logical 10 becomes 20, then 150.
    const QPointF pos = event->position() * form_.Dpr();
    const Single x = static_cast<Single>(pos.x() * form_.TwipsPerPixelX());
    const Single y = static_cast<Single>(pos.y() * form_.TwipsPerPixelY());
    Dispatch([&] { FormEvents::MouseDown(form_.owner, ButtonCode(event->button()), ShiftCode(event->modifiers()), x, y); });
}

void FormWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position() * form_.Dpr();
    const Single x = static_cast<Single>(pos.x() * form_.TwipsPerPixelX());
    const Single y = static_cast<Single>(pos.y() * form_.TwipsPerPixelY());
    Dispatch([&] { FormEvents::MouseMove(form_.owner, ButtonCode(event->buttons()), ShiftCode(event->modifiers()), x, y); });
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
    Dispatch([&] { FormEvents::KeyDown(form_.owner, KeyCode(event->key()), ShiftCode(event->modifiers())); });
    QWidget::keyPressEvent(event);
}

void FormWidget::closeEvent(QCloseEvent* event) {
    event->ignore();  // the form decides, and unloads itself
    RequestFormClose(form_, vbFormControlMenu);
}

// A shared backing goes to the window without a painter.
QPaintEngine* FormWidget::paintEngine() const {
    return form_.autoRedraw && form_.shared ? nullptr : QWidget::paintEngine();
}

void FormWidget::resizeEvent(QResizeEvent*) {
    if (form_.autoRedraw) form_.EnsureBacking();
}

void RequestFormClose(Form::Impl& form, int unloadMode) {
    if (!form.loaded) return;
    // Query and unload share one Dispatch: if Form_QueryUnload throws, the form is not unloaded
    // here. A nonzero cancel keeps it open.
    Dispatch([&] {
        Integer cancel = 0;
        FormEvents::QueryUnload(form.owner, cancel, Integer(static_cast<std::int16_t>(unloadMode)));
        if (cancel == Integer(0)) form.Unload();
    });
}
