#include "runtime/WindowSystem.h"

#include "platform/Xcb.h"
#include "runtime/HostWindow.h"
#include "runtime/ProgramState.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace {

bool FullScreen(const Form::Impl& form) { return form.maximized && form.borderless; }

// Window managers leave a window out of the task bar and pager when its state says so before
// it is mapped; Qt keeps states it does not manage itself.
void MarkSkipTaskbar(WId window) {
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    const xcb_atom_t states[] = {InternAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"), InternAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window),
                        InternAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(c);
}

// A full-screen form must see every key; without a window manager nothing gives it the focus.
void GrabKeyboardSoon(QWidget* widget, int attemptsLeft) {
    if (!widget->isVisible()) return;
    QWindow* window = widget->windowHandle();
    if (window && window->setKeyboardGrabEnabled(true)) return;
    if (attemptsLeft > 0)
        QTimer::singleShot(50, widget, [widget, attemptsLeft] { GrabKeyboardSoon(widget, attemptsLeft - 1); });
}

}  // namespace

void ApplyFormWindowFlags(Form::Impl& form) {
    Qt::WindowFlags flags = Qt::Window;
    if (form.borderless) flags |= Qt::FramelessWindowHint;
    if (!form.showInTaskbar) flags |= Qt::Tool;
    if (FullScreen(form) && State().hostWindow == 0)
        flags = Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
    if (form.widget->windowFlags() == flags) return;
    const bool visible = form.widget->isVisible();
    form.widget->setWindowFlags(flags);
    if (visible) form.widget->show();
}

void MaximizeFormWindow(Form::Impl& form) {
    ApplyFormWindowFlags(form);
    if (State().hostWindow != 0) {
        EmbedInHostWindow(form.widget.get(), State().hostWindow);
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) form.widget->setGeometry(screen->geometry());
}

void ShowFormWindow(Form::Impl& form) {
    const bool inHost = State().hostWindow != 0 && form.maximized;
    if (!form.showInTaskbar && !FullScreen(form) && !inHost) MarkSkipTaskbar(form.widget->winId());
    form.widget->show();
    // A window made anew at show (after a change of its flags) missed the override cursor.
    if (const QCursor* cursor = QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(*cursor);
    // In a host's window the host keeps the keyboard and the stacking to itself.
    if (FullScreen(form) && !inHost && QGuiApplication::platformName() == "xcb") {
        form.widget->raise();
        GrabKeyboardSoon(form.widget.get(), 40);
    } else if (!inHost) {
        form.widget->activateWindow();  // a form opened by the user takes the keyboard focus
    }
}
