// SPDX-License-Identifier: MIT
#pragma once
// A connection of its own to the compositor ($WAYLAND_DISPLAY) whose every wait ends at a
// deadline: libwayland's own round trip and dispatch block for as long as the compositor is
// silent, so these poll the socket with the time that is left and never read blocking.
#include "qtbackend/wayland/Deadline.h"

#include <functional>
#include <string>

struct wl_display;

// The compositor's socket as libwayland finds it: $WAYLAND_DISPLAY ("wayland-0" when unset),
// relative to $XDG_RUNTIME_DIR unless absolute. Empty, with `why`, when there is no such path.
std::string WaylandSocketPath(std::string& why);

class WaylandLink {
public:
    // Connects; on failure display() is null and `why` says so.
    WaylandLink(Deadline deadline, std::string& why);
    ~WaylandLink();
    WaylandLink(const WaylandLink&) = delete;
    WaylandLink& operator=(const WaylandLink&) = delete;

    wl_display* display() const { return display_; }

    // Dispatches events until done() holds. False, with `why` set, when the deadline passes
    // first ("timed out") or the connection fails.
    bool DispatchUntil(const std::function<bool()>& done, std::string& why);
    // Until the compositor has answered every request sent so far (a wl_display.sync).
    bool RoundTrip(std::string& why);
    // The deadline of the waits from now on: a connection that lasts gives each wait its own.
    void SetDeadline(Deadline deadline) { deadline_ = deadline; }

    // Without waiting: sends what was asked, reads what the compositor has sent and handles
    // it. False, with `why`, when the connection failed (the compositor went away).
    bool DispatchNow(std::string& why);

private:
    bool Broken(std::string& why) const;

    wl_display* display_ = nullptr;
    Deadline deadline_;
};
