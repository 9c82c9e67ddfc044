// SPDX-License-Identifier: MIT
#include "UserBus.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <ctime>

namespace {

// Runs sd-bus inside the watcher's own loop. Open connects and sets this limit on method calls;
// Watch then gives the loop the bus's descriptor, with Prepare to say before each wait what to
// wait for and for how long, and Process to handle what came. closed_ doubles as the state: once
// it is empty, the end of the bus has been reported.
constexpr uint64_t kCallLimitUs = 5'000'000;

}  // namespace

std::unique_ptr<UserBus> UserBus::Open(std::string& why) {
    sd_bus* bus = nullptr;
    const int error = sd_bus_open_user(&bus);
    if (error < 0) {
        why = std::string("no session bus: ") + std::strerror(-error);
        return nullptr;
    }
    sd_bus_set_method_call_timeout(bus, kCallLimitUs);
    return std::unique_ptr<UserBus>(new UserBus(bus));
}

UserBus::~UserBus() { sd_bus_flush_close_unref(bus_); }

bool UserBus::HasOwner(const std::string& name) {
    sd_bus_message* reply = nullptr;
    int owned = 0;
    const int error = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                         "NameHasOwner", nullptr, &reply, "s", name.c_str());
    if (error >= 0) sd_bus_message_read(reply, "b", &owned);
    sd_bus_message_unref(reply);
    return error >= 0 && owned;
}

void UserBus::Watch(EventLoop& loop, std::function<void()> closed) {
    closed_ = std::move(closed);
    loop.Add({sd_bus_get_fd(bus_), [this](int& timeoutMs) { return Prepare(timeoutMs); },
              [this](short revents) {
                  if (revents) Process();
              }});
}

// Messages that a call read while it waited for its reply are queued, not on the socket:
// they are handled before each wait.
short UserBus::Prepare(int& timeoutMs) {
    Process();
    // Process may just have found the bus gone; there is nothing more to wait for on it then.
    if (!closed_) return 0;
    uint64_t until = 0;
    // UINT64_MAX is sd-bus's way to say that it has no time limit pending.
    if (sd_bus_get_timeout(bus_, &until) >= 0 && until != UINT64_MAX) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const uint64_t nowUs = static_cast<uint64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
        // Rounded up, so that the wait does not end just short of the time: 1500 us left gives 2
        // ms. A time already past gives 0, which means no wait.
        timeoutMs = until > nowUs ? static_cast<int>((until - nowUs + 999) / 1000) : 0;
    }
    const int events = sd_bus_get_events(bus_);
    return events < 0 ? 0 : static_cast<short>(events);
}

void UserBus::Process() {
    for (;;) {
        const int r = sd_bus_process(bus_, nullptr);
        if (r > 0) continue;
        if (r < 0 && closed_) {
            // Taken out before the call, so that the end is told once, however often processing
            // fails afterwards.
            auto closed = std::move(closed_);
            closed_ = nullptr;
            closed();
        }
        return;
    }
}
