// SPDX-License-Identifier: MIT
#include "FormWidget.h"

#include "QtBackend.h"
#include "QtWindow.h"
#include "base/StartupTrace.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>

namespace {

int ButtonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return code;
}

int ShiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

// Key codes as Windows knows them: letters and digits are their upper-case characters.
int KeyCode(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        qtKey == Qt::Key_Space)
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    default: return 0;
    }
}

}  // namespace

FormWidget::FormWidget(QtWindow& window) : window_(window) {
    setMouseTracking(true);
    setAutoFillBackground(false);
    // The form itself is no Tab stop: its controls take the focus, and a full-screen form
    // gets its keys through its keyboard grab.
    setFocusPolicy(Qt::NoFocus);
}

// The window went to another screen: what the program knows of screens is read again.
bool FormWidget::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal) window_.ScreenChanged();
    return QWidget::event(event);
}

void FormWidget::paintEvent(QPaintEvent* event) {
    StartupSpan span("paint");
    window_.PaintWindow(*this, event->region());
}

// A shared backing goes to the window without a painter.
QPaintEngine* FormWidget::paintEngine() const {
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void FormWidget::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position() * window_.Dpr();
    window_.events.MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), pos.x(), pos.y());
}

void FormWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position() * window_.Dpr();
    window_.events.MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), pos.x(), pos.y());
}

// A turn of the wheel (buttons 4 to 7 on X11) is a press of a button that has no code of
// its own: the form sees a MouseDown with button 0.
void FormWidget::wheelEvent(QWheelEvent* event) {
    const QPointF pos = event->position() * window_.Dpr();
    window_.events.MouseDown(0, ShiftCode(event->modifiers()), pos.x(), pos.y());
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
    window_.events.KeyDown(KeyCode(event->key()), ShiftCode(event->modifiers()));
    QWidget::keyPressEvent(event);
}

void FormWidget::closeEvent(QCloseEvent* event) {
    event->ignore();  // the form decides, and unloads itself
    window_.events.CloseRequested();
}

void FormWidget::resizeEvent(QResizeEvent*) { window_.Resized(); }

void FormWidget::enterEvent(QEnterEvent*) { QtBackend::Get().PointerEntered(*this); }
