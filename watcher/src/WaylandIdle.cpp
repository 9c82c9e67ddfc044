// SPDX-License-Identifier: MIT
#include "WaylandIdle.h"

#include "qtbackend/wayland/WaylandLink.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// What the registry offers, by name; 0 where it offers nothing of the kind.
struct Globals {
    uint32_t ext = 0;
    uint32_t kde = 0;
    uint32_t seat = 0;
    uint32_t seatVersion = 0;

    static void Global(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
        auto* g = static_cast<Globals*>(data);
        const std::string_view which(interface);
        if (which == "ext_idle_notifier_v1") g->ext = name;
        else if (which == "org_kde_kwin_idle") g->kde = name;
        else if (which == wl_seat_interface.name && g->seat == 0) {
            g->seat = name;
            g->seatVersion = version;
        }
    }
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}
};

constexpr wl_registry_listener kRegistryListener{&Globals::Global, &Globals::GlobalRemove};

// wl_seat.release, from version 5 on, lets go of the seat without ending what was made on it.
constexpr uint32_t kSeatRelease = 5;

}  // namespace

std::unique_ptr<WaylandIdle> WaylandIdle::Open(int seconds, std::chrono::milliseconds limit, std::string& why) {
    std::unique_ptr<WaylandIdle> idle(new WaylandIdle);
    idle->link_ = std::make_unique<WaylandLink>(WaitClock::now() + limit, why);
    wl_display* display = idle->link_->display();
    if (!display) return nullptr;
    Globals globals;
    idle->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(idle->registry_, &kRegistryListener, &globals);
    if (!idle->link_->RoundTrip(why)) return nullptr;
    if (globals.ext == 0 && globals.kde == 0) {
        why = "the compositor offers neither ext-idle-notify nor KDE's idle protocol";
        return nullptr;
    }
    if (globals.seat == 0) {
        why = "the compositor has no seat";
        return nullptr;
    }
    const uint32_t seatVersion = std::min(globals.seatVersion, kSeatRelease);
    idle->seat_ =
        static_cast<wl_seat*>(wl_registry_bind(idle->registry_, globals.seat, &wl_seat_interface, seatVersion));
    const auto milliseconds = static_cast<uint32_t>(seconds) * 1000u;
    WaylandIdle* self = idle.get();
    auto tell = [self] {
        if (self->listener_.idle) self->listener_.idle();
    };
    const bool ext = globals.ext != 0;
    idle->way_ = ext ? "the compositor's ext-idle-notify" : "the compositor's KDE idle protocol";
    idle->timeout_ = (ext ? MakeExtIdleTimeout : MakeKdeIdleTimeout)(idle->registry_, ext ? globals.ext : globals.kde,
                                                                     idle->seat_, milliseconds, tell);
    // The compositor takes the request now, so that a fault in it shows before the watch.
    if (!idle->link_->RoundTrip(why)) return nullptr;
    // The timeout keeps the seat; the seat's own events, sent each time a keyboard or a pointer
    // comes or goes, would only wake the watcher.
    if (seatVersion >= kSeatRelease) {
        wl_seat_release(idle->seat_);
        idle->seat_ = nullptr;
    }
    return idle;
}

WaylandIdle::~WaylandIdle() {
    timeout_.reset();
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
}

void WaylandIdle::Watch(EventLoop& loop, Listener listener) {
    listener_ = std::move(listener);
    loop.Add({wl_display_get_fd(link_->display()), [this](int&) { return Prepare(); },
              [this](short revents) { Ready(revents); }});
}

short WaylandIdle::Prepare() {
    wl_display* display = link_->display();
    if (wl_display_dispatch_pending(display) < 0) {
        Failed();
        return 0;
    }
    // A full socket takes the rest once it drains.
    if (wl_display_flush(display) < 0 && errno == EAGAIN) return POLLIN | POLLOUT;
    return POLLIN;
}

void WaylandIdle::Ready(short revents) {
    if (!(revents & (POLLIN | POLLERR | POLLHUP))) return;
    // A hang-up is read too: libwayland then reports it as the display's error.
    if (wl_display_dispatch(link_->display()) < 0) Failed();
}

void WaylandIdle::Failed() {
    const int error = wl_display_get_error(link_->display());
    if (error == EPIPE || error == ECONNRESET || error == 0) {
        listener_.ended(0, "");
        return;
    }
    if (error == EPROTO) listener_.ended(1, "velquine: the compositor ended the connection over a protocol error");
    else listener_.ended(1, std::string("velquine: the connection to the compositor failed: ") + std::strerror(error));
}
