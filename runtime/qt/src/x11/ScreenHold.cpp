// SPDX-License-Identifier: MIT
#include "ScreenHold.h"

#include "Xcb.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdint>

// Takes the keyboard and pointer for the form and keeps its windows on top by listening to the
// root window's events. The constructor selects those events, raises the windows and tries the
// grabs. A timer then repeats Grab until both flags are set. From there the native event filter
// does the work: stacking events of other windows lead to Raise, and core wheel presses go to
// Wheel. The destructor undoes the grabs and puts back the root's event mask, so the object's
// lifetime is the length of the hold.
ScreenHold::ScreenHold(QWidget* form, Windows windows) : form_(form), windows_(std::move(windows)) {
    connection_ = X11Connection();
    if (const xcb_screen_t* screen = X11Screen(connection_)) {
        root_ = screen->root;
        xcb_generic_error_t* e = nullptr;
        const auto attributes =
            Checked(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, root_), &e), e);
        // An event mask belongs to one client and is replaced as a whole. The bits already
        // selected on this connection are kept and added to, or the program would stop getting the
        // root events it had asked for before.
        rootMask_ = attributes ? attributes->your_event_mask : 0;
        const std::uint32_t mask = rootMask_ | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    Raise();
    retry_.setInterval(50);
    connect(&retry_, &QTimer::timeout, this, [this] { Grab(); });
    Grab();
}

ScreenHold::~ScreenHold() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // form_ is a QPointer, null once the form is destroyed, so there may be no window left to
    // release the keyboard on.
    if (QWindow* window = form_ ? form_->windowHandle() : nullptr) {
        if (keyboard_) window->setKeyboardGrabEnabled(false);
    }
    if (pointer_) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    if (root_ != XCB_WINDOW_NONE) {
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootMask_);
        xcb_flush(connection_);
    }
}

// Each flag stays set once its grab succeeds, so a retry asks just for what is still lacking: with
// the keyboard had and the pointer refused, the next tick asks for the pointer alone.
void ScreenHold::Grab() {
    QWindow* window = form_ ? form_->windowHandle() : nullptr;
    // X refuses a pointer grab on a window that is not viewable. Until the form shows nothing is
    // asked, but the timer keeps going.
    if (window && form_->isVisible()) {
        if (!keyboard_) keyboard_ = window->setKeyboardGrabEnabled(true);
        if (!pointer_) pointer_ = GrabPointer(static_cast<xcb_window_t>(window->winId()));
    }
    if (keyboard_ && pointer_) retry_.stop();
    else if (!retry_.isActive()) retry_.start();
}

// The core grab, whose reply says whether it held: Qt's own says it did whenever the request
// was valid. Its events reach Qt as the core events it handles too, all of them at the form's
// window, in its coordinates.
bool ScreenHold::GrabPointer(xcb_window_t window) {
    if (!connection_) return false;
    const std::uint16_t events =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    xcb_generic_error_t* e = nullptr;
    const auto reply =
        Checked(xcb_grab_pointer_reply(
                    connection_,
                    xcb_grab_pointer(connection_, 0, window, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                     XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
                    &e),
                e);
    // A pointer held by another client is no X error: the reply comes with another status, so both
    // the reply and its status count.
    return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
}

void ScreenHold::Raise() {
    if (!connection_) return;
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // Each window goes above all its siblings in turn, so the last of the list ends on top: for A,
    // B the order becomes A, then B over it.
    for (xcb_window_t window : windows_())
        if (window != XCB_WINDOW_NONE) xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection_);
}

// Under the core grab the wheel comes as core presses of buttons 4 to 7, which Qt leaves to
// XInput 2 where the server has it: the form gets them as the wheel events they are.
void ScreenHold::Wheel(const xcb_button_press_event_t& press) {
    if (!pointer_ || !form_ || press.detail < 4 || press.detail > 7) return;
    const QWindow* window = form_->windowHandle();
    if (!window || press.event != static_cast<xcb_window_t>(window->winId())) return;
    // Buttons 4 and 5 give +120 and -120 vertically, 6 and 7 the same horizontally; 120 is one
    // notch of a common wheel in Qt's eighths of a degree.
    const int step = press.detail % 2 == 0 ? 120 : -120;
    const QPoint angle = press.detail < 6 ? QPoint(0, step) : QPoint(step, 0);
    // X counts device pixels and Qt logical ones: x = 300 at a ratio of 1.5 is 200 in the form.
    const qreal dpr = form_->devicePixelRatioF();
    const QPointF at(press.event_x / dpr, press.event_y / dpr);
    QWheelEvent wheel(at, form_->mapToGlobal(at), QPoint(), angle, Qt::NoButton, QGuiApplication::keyboardModifiers(),
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form_, &wheel);
}

// Keeps Raise from answering itself: its own restacking comes back as configure events on the
// root, and without this test two windows of the form would raise each other without end.
bool ScreenHold::Ours(xcb_window_t window) const {
    const std::vector<xcb_window_t> ours = windows_();
    return std::find(ours.begin(), ours.end(), window) != ours.end();
}

// Qt sees every event after us: nothing is taken from it.
bool ScreenHold::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool above = false;
    // The top bit marks an event sent by a client with SendEvent; without it 0x93 reads as 0x13, a
    // map notify.
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        // `event` is the window the notice was selected on. It is the root just for top-level
        // windows, which leaves out notices selected on the windows themselves.
        above = map->event == root_ && !Ours(map->window);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // Stacked above nothing is the lowest: a window moved down there cannot cover ours.
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        above = configure->event == root_ && configure->above_sibling != XCB_WINDOW_NONE && !Ours(configure->window);
        break;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto* circulate = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
        above = circulate->event == root_ && circulate->place == XCB_PLACE_ON_TOP && !Ours(circulate->window);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        // A window manager that takes a window into its frame also causes this event on the root,
        // but with the frame as the parent: just a window put on the root itself counts.
        above = reparent->event == root_ && reparent->parent == root_ && !Ours(reparent->window);
        break;
    }
    case XCB_BUTTON_PRESS: Wheel(*reinterpret_cast<const xcb_button_press_event_t*>(event)); break;
    default: break;
    }
    if (above) Raise();
    return false;
}
