// SPDX-License-Identifier: MIT
#pragma once
// The Wayland compositors' way: a connection of the watcher's own to $WAYLAND_DISPLAY that
// asks for an idle timeout on the first seat, by ext-idle-notify where the compositor offers
// it and else by KDE's older idle protocol. The compositor's end closes the connection, and
// with it the watch.
#include "IdleSource.h"
#include "IdleTimeout.h"

#include <chrono>
#include <memory>
#include <string>

class WaylandLink;
struct wl_registry;
struct wl_seat;

class WaylandIdle : public IdleSource {
public:
    // The compositor asked, within `limit`, for a timeout of `seconds`; null, with `why`, when
    // it offers neither protocol, has no seat, or cannot be reached.
    static std::unique_ptr<WaylandIdle> Open(int seconds, std::chrono::milliseconds limit, std::string& why);
    ~WaylandIdle() override;

    void Watch(EventLoop& loop, Listener listener) override;
    std::string Way() const override { return way_; }

private:
    WaylandIdle() = default;
    short Prepare();
    void Ready(short revents);
    void Failed();

    std::unique_ptr<WaylandLink> link_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::unique_ptr<IdleTimeout> timeout_;
    std::string way_;
    Listener listener_;
};
