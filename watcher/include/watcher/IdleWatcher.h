// SPDX-License-Identifier: MIT
#pragma once
// velquine --idle: a watcher that stays in the user's session and starts the saver each time
// the user has been idle for a given time, as Windows and the X11 saver hosts do for theirs.
// It asks the desktop in its own terms and keeps no timer of its own: it sleeps until the
// desktop says the user is idle, a saver it started ends, or the session ends.
//
//   Wayland: ext_idle_notifier_v1, else KDE's org_kde_kwin_idle; the compositor holds both
//            off while a client inhibits idle (zwp_idle_inhibit_manager_v1).
//   GNOME:   mutter's org.gnome.Mutter.IdleMonitor on the session bus, which holds its watches
//            off while gnome-session's inhibitors have the idle flag.
//   X11:     the X server's own screen saver (MIT-SCREEN-SAVER), which XScreenSaverSuspend and
//            XResetScreenSaver hold off; not where xscreensaver or mate-screensaver runs, which
//            start the saver themselves.
#include <string>

// `seconds` is at most 32767, as --idle takes it: the X server keeps its saver's time in 16
// bits. Watches until the session ends (the compositor, the X server or the bus goes) or SIGTERM,
// SIGINT or SIGHUP comes: status 0. Each time the user has been idle for `seconds`, runs
// `saver /S` unless the saver it started last still runs, and reaps it when it ends. Where the
// session offers no way to tell, one line on stderr says so: status 1. Where another saver
// host runs, one line says so: status 0.
int WatchIdle(const std::string& saver, int seconds);
