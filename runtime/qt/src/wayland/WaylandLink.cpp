// SPDX-License-Identifier: MIT
#include "WaylandLink.h"

#include <wayland-client.h>

#include <poll.h>

#include <cerrno>
#include <cstring>

WaylandLink::WaylandLink(Clock::time_point deadline, std::string& why) : deadline_(deadline) {
    display_ = wl_display_connect(nullptr);
    if (!display_) why = "cannot connect to the Wayland compositor ($WAYLAND_DISPLAY)";
}

WaylandLink::~WaylandLink() {
    if (!display_) return;
    // The destroy requests queued by the owners of the objects, sent if the socket takes them
    // now; the compositor frees the rest when the connection closes.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

bool WaylandLink::Broken(std::string& why) const {
    const int error = wl_display_get_error(display_);
    if (error == 0) return false;
    if (error == EPROTO) why = "the compositor ended the connection over a protocol error";
    else why = std::string("the connection to the compositor failed: ") + std::strerror(error);
    return true;
}

bool WaylandLink::DispatchUntil(const std::function<bool()>& done, std::string& why) {
    const int fd = wl_display_get_fd(display_);
    auto failed = [&](const char* what) {
        if (!Broken(why)) why = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    for (;;) {
        if (wl_display_dispatch_pending(display_) < 0) return failed("cannot handle the compositor's events");
        if (done()) return true;
        // Events read by another reader between the dispatch and the prepare are dispatched first.
        if (wl_display_prepare_read(display_) != 0) continue;
        // A full socket takes the rest of the requests once it drains: wait for writing too.
        short events = POLLIN;
        if (wl_display_flush(display_) < 0) {
            if (errno != EAGAIN) {
                wl_display_cancel_read(display_);
                return failed("cannot write to the compositor");
            }
            events |= POLLOUT;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        if (left <= 0) {
            wl_display_cancel_read(display_);
            why = "timed out waiting for the compositor";
            return false;
        }
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, static_cast<int>(left));
        if (n > 0 && (p.revents & (POLLIN | POLLERR | POLLHUP))) {
            // A hang-up is read too: libwayland then reports it as the display's error.
            if (wl_display_read_events(display_) < 0) return failed("cannot read from the compositor");
        } else {
            wl_display_cancel_read(display_);
            if (n < 0 && errno != EINTR) return failed("cannot wait for the compositor");
        }
    }
}

bool WaylandLink::RoundTrip(std::string& why) {
    bool answered = false;
    static const wl_callback_listener listener{
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &listener, &answered);
    const bool ok = DispatchUntil([&] { return answered; }, why);
    wl_callback_destroy(callback);
    return ok;
}
