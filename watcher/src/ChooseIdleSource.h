// SPDX-License-Identifier: MIT
#pragma once
// Which way the session offers, asked in this order. A Wayland session (WAYLAND_DISPLAY, or
// XDG_SESSION_TYPE=wayland): the compositor's idle protocols, else mutter's IdleMonitor
// (GNOME). An X11 session: none where xscreensaver or mate-screensaver runs, since they start
// the saver themselves; else mutter's IdleMonitor (GNOME on X11, whose own settings daemon
// keeps the X server's saver to itself), else the X server's saver.
#include "IdleSource.h"

#include <memory>
#include <string>

struct IdleChoice {
    std::unique_ptr<IdleSource> source;  // null: none, and `line` says why, ending with `status`
    std::string line;
    int status = 0;
};

IdleChoice ChooseIdleSource(int seconds);
