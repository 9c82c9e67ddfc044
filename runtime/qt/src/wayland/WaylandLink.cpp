// SPDX-License-Identifier: MIT
#include "qtbackend/wayland/WaylandLink.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string WaylandSocketPath(std::string& why) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) name = "wayland-0";
    if (name[0] == '/') return name;
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir) {
        why = "cannot find the Wayland compositor: XDG_RUNTIME_DIR is not set";
        return {};
    }
    return std::string(dir) + "/" + name;
}

namespace {

// The socket libwayland's wl_display_connect(nullptr) would take, connected without blocking:
// libwayland's own connect waits for as long as a compositor that accepts nothing keeps its
// queue full. -1, with `why`, on failure.
int ConnectSocket(Deadline deadline, std::string& why) {
    const std::string path = WaylandSocketPath(why);
    if (path.empty()) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        why = "cannot connect to the Wayland compositor: its socket's path is too long";
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        why = std::string("cannot make a socket: ") + std::strerror(errno);
        return -1;
    }
    // A full queue makes a Unix socket's connect fail with EAGAIN, with nothing to wait on:
    // it is tried again every few milliseconds until the deadline.
    int error = 0;
    while (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        if (error != EAGAIN) break;
        if (MsLeft(deadline) == 0) {
            close(fd);
            why = "timed out connecting to the Wayland compositor";
            return -1;
        }
        usleep(5000);
        error = 0;
    }
    if (error != 0) {
        close(fd);
        why = "cannot connect to the Wayland compositor at " + path + ": " + std::strerror(error);
        return -1;
    }
    // Blocking again, as libwayland makes its own; it reads and writes without waiting anyway.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

WaylandLink::WaylandLink(Deadline deadline, std::string& why) : deadline_(deadline) {
    // A socket handed down by the compositor that started us is libwayland's to take.
    if (std::getenv("WAYLAND_SOCKET")) {
        display_ = wl_display_connect(nullptr);
        if (!display_) why = "cannot connect to the Wayland compositor ($WAYLAND_SOCKET)";
        return;
    }
    const int fd = ConnectSocket(deadline, why);
    if (fd < 0) return;
    display_ = wl_display_connect_to_fd(fd);  // which closes fd on failure
    if (!display_) why = "cannot connect to the Wayland compositor";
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
        const int left = MsLeft(deadline_);
        if (left == 0) {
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

bool WaylandLink::DispatchNow(std::string& why) {
    auto failed = [&](const char* what) {
        if (!Broken(why)) why = what;
        return false;
    };
    if (Broken(why)) return false;
    // A full socket takes the rest once it drains: the compositor's slowness is no failure.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) return failed("cannot write to the compositor");
    if (wl_display_prepare_read(display_) == 0) {
        pollfd p{wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLERR | POLLHUP))) {
            if (wl_display_read_events(display_) < 0) return failed("cannot read from the compositor");
        } else {
            wl_display_cancel_read(display_);
        }
    }
    if (wl_display_dispatch_pending(display_) < 0) return failed("cannot handle the compositor's events");
    return !Broken(why);
}
