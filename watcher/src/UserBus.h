// SPDX-License-Identifier: MIT
#pragma once
// The user's session bus through sd-bus, on the watcher's thread: the bus that
// DBUS_SESSION_BUS_ADDRESS names, else $XDG_RUNTIME_DIR/bus, never one that would be started.
// Every call waits at most a few seconds, since a bus that is stuck would otherwise hold the
// watcher for good; between calls the bus wakes the watcher only with what it asked to hear.
#include "EventLoop.h"

#include <functional>
#include <memory>
#include <string>

struct sd_bus;

class UserBus {
public:
    // The bus, connected; null, with `why`, when there is none.
    static std::unique_ptr<UserBus> Open(std::string& why);
    ~UserBus();
    UserBus(const UserBus&) = delete;
    UserBus& operator=(const UserBus&) = delete;

    sd_bus* bus() const { return bus_; }
    // Whether a program owns `name` on the bus; false when the bus does not answer.
    bool HasOwner(const std::string& name);
    // Adds the bus to the loop; `closed` is told when the bus goes.
    void Watch(EventLoop& loop, std::function<void()> closed);

private:
    explicit UserBus(sd_bus* bus) : bus_(bus) {}
    short Prepare(int& timeoutMs);
    void Process();

    sd_bus* bus_ = nullptr;
    std::function<void()> closed_;
};
