// SPDX-License-Identifier: MIT
#pragma once
// A desktop's way of telling the watcher that the user has been idle for the time asked, each
// in its own part: WaylandIdle (ext-idle-notify, KDE's idle), MutterIdleMonitor (GNOME),
// X11ScreenSaver (the X server's saver). A way that is not offered is never made.
#include "EventLoop.h"

#include <functional>
#include <string>

class IdleSource {
public:
    struct Listener {
        // The user has been idle for the time, and nothing holds idle off.
        std::function<void()> idle;
        // The session ended (status 0), or its connection failed (1, with the line to say).
        std::function<void(int status, const std::string& line)> ended;
    };

    virtual ~IdleSource() = default;
    // Adds its connection to the loop, and from then on tells `listener`.
    virtual void Watch(EventLoop& loop, Listener listener) = 0;
    // How it asks, for the line the watcher starts with: "the compositor's ext-idle-notify".
    virtual std::string Way() const = 0;
};
