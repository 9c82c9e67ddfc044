// SPDX-License-Identifier: MIT
#pragma once
// One Wayland idle protocol's timeout on a seat, as WaylandIdle holds it: it tells `idle`
// each time the seat has had no input for the time, unless a client inhibits idle.
#include <cstdint>
#include <functional>
#include <memory>

struct wl_registry;
struct wl_seat;

class IdleTimeout {
public:
    virtual ~IdleTimeout() = default;
};

// The global `name` of the registry is the protocol's manager, in the version offered.
using IdleTimeoutMaker = std::unique_ptr<IdleTimeout> (*)(wl_registry* registry, uint32_t name, wl_seat* seat,
                                                          uint32_t milliseconds, std::function<void()> idle);

// ext_idle_notifier_v1 (sway 1.10 and wlroots 0.17 on, KWin 5.27 on): its get_idle_notification,
// which the compositor holds off while an idle inhibitor is active.
std::unique_ptr<IdleTimeout> MakeExtIdleTimeout(wl_registry* registry, uint32_t name, wl_seat* seat,
                                                uint32_t milliseconds, std::function<void()> idle);
// org_kde_kwin_idle (KWin 5, sway 1.7 and wlroots up to 0.17): its get_idle_timeout, which
// both also hold off while an idle inhibitor is active.
std::unique_ptr<IdleTimeout> MakeKdeIdleTimeout(wl_registry* registry, uint32_t name, wl_seat* seat,
                                                uint32_t milliseconds, std::function<void()> idle);
