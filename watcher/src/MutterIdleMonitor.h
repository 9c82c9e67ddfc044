// SPDX-License-Identifier: MIT
#pragma once
// GNOME's way: mutter offers no Wayland idle protocol, but tells a program on the session bus
// when the user has been idle for a time (org.gnome.Mutter.IdleMonitor's AddIdleWatch, which
// fires once in each idle time). mutter holds its watches off while gnome-session's
// inhibitors have the idle flag (8), and counts their end as the user's activity, so a video
// player's inhibitor keeps the saver away as it keeps the screen from blanking; seen on
// mutter 43 and 48. The watch ends with mutter (its name leaves the bus) or with the bus.
#include "IdleSource.h"
#include "UserBus.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <string>

class MutterIdleMonitor : public IdleSource {
public:
    // mutter's monitor on `bus`, with a watch of `seconds`; null, with `why`, when mutter is
    // not on the bus or refuses the watch.
    static std::unique_ptr<MutterIdleMonitor> Open(std::unique_ptr<UserBus> bus, int seconds, std::string& why);
    ~MutterIdleMonitor() override;

    void Watch(EventLoop& loop, Listener listener) override;
    std::string Way() const override { return "mutter's IdleMonitor"; }

private:
    explicit MutterIdleMonitor(std::unique_ptr<UserBus> bus) : bus_(std::move(bus)) {}
    static int Fired(sd_bus_message* message, void* data, sd_bus_error*);
    static int OwnerChanged(sd_bus_message* message, void* data, sd_bus_error*);

    std::unique_ptr<UserBus> bus_;
    sd_bus_slot* fired_ = nullptr;
    sd_bus_slot* owner_ = nullptr;
    uint32_t watch_ = 0;
    Listener listener_;
};
