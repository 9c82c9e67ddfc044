// SPDX-License-Identifier: MIT
#pragma once
// A full-screen form's hold on the X screen while it shows, the way screen lockers hold it:
//
// - the keyboard and the pointer are grabbed on the form's window, so that every key, motion
//   and button reaches the form, whatever window lies where the pointer is. Another client may
//   hold either when the form shows (a menu, a game): each is asked for again every 50 ms
//   until it is had, however long that takes;
// - the form's windows stay above every other top-level window: the root's substructure is
//   watched, and a window of another client that maps, is stacked above something or is
//   raised to the top (override-redirect ones included, and those a window manager that ends
//   puts back on the root) puts the form's windows back on top at once. What shows meanwhile
//   takes no input: the grabs send it all to the form.
//
// In a host's window the host holds the grabs and the stacking: no hold is made there.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <functional>
#include <vector>

class ScreenHold : public QObject, public QAbstractNativeEventFilter {
public:
    // The form's windows from the lowest to the highest, as they are to lie over all others.
    using Windows = std::function<std::vector<xcb_window_t>()>;

    // `form` is shown; its window takes the grabs.
    ScreenHold(QWidget* form, Windows windows);
    ~ScreenHold() override;  // lets go of the grabs and of the root

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void Grab();
    bool GrabPointer(xcb_window_t window);
    void Wheel(const xcb_button_press_event_t& press);
    void Raise();
    bool Ours(xcb_window_t window) const;

    QPointer<QWidget> form_;
    Windows windows_;
    QTimer retry_;
    bool keyboard_ = false;
    bool pointer_ = false;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::uint32_t rootMask_ = 0;  // our own event mask on the root, before the hold
};
