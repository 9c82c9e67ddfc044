// SPDX-License-Identifier: MIT
#include "WindowWatch.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

QWindow* WindowWatch::Shown(QWidget& widget, bool& fresh) {
    fresh = stale_;
    if (!stale_) return shown_;
    QWindow* window = widget.windowHandle();
    // Installed again at each look-up (an object has a filter once): the QWindow may be new.
    widget.installEventFilter(this);
    if (window) window->installEventFilter(this);
    // A window not yet made stays stale: its making sends none of the events watched.
    stale_ = !window;
    shown_ = window && window->isExposed() && widget.isVisible() ? window : nullptr;
    return shown_;
}

bool WindowWatch::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Expose:
    case QEvent::WinIdChange:
    case QEvent::PlatformSurface:
    case QEvent::ParentChange: stale_ = true; break;
    default: break;
    }
    return false;
}
