// SPDX-License-Identifier: MIT
#include "MutterIdleMonitor.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace {

// Turns two D-Bus signals into the listener's reports: WatchFired becomes idle, and the loss of
// mutter's name becomes ended. Open subscribes to both and then adds the watch, Watch stores the
// listener and puts the bus on the loop, and the static handlers run as the bus is processed. The
// service's name serves as the interface's name too.
constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";

}  // namespace

std::unique_ptr<MutterIdleMonitor> MutterIdleMonitor::Open(std::unique_ptr<UserBus> bus, int seconds,
                                                           std::string& why) {
    if (!bus->HasOwner(kService)) {
        why = "mutter's IdleMonitor is not on the session bus";
        return nullptr;
    }
    // Made before the subscriptions, since its address is the data that both handlers get back.
    std::unique_ptr<MutterIdleMonitor> monitor(new MutterIdleMonitor(std::move(bus)));
    sd_bus* b = monitor->bus_->bus();
    // Heard before the watch exists, so that neither its firing nor mutter's end is missed.
    sd_bus_match_signal(b, &monitor->fired_, kService, kPath, kService, "WatchFired", &Fired, monitor.get());
    // Only mutter's name: the bus tells every program's start and end to whoever asks for all.
    sd_bus_add_match(b, &monitor->owner_,
                     "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                     "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.gnome.Mutter.IdleMonitor'",
                     &OwnerChanged, monitor.get());
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // The watch takes milliseconds as a 64-bit number ("t"), so the seconds are widened before
    // they are multiplied: 300 becomes 300000.
    const int r = sd_bus_call_method(b, kService, kPath, kService, "AddIdleWatch", &error, &reply, "t",
                                     static_cast<uint64_t>(seconds) * 1000u);
    if (r < 0 || sd_bus_message_read(reply, "u", &monitor->watch_) < 0) {
        why = std::string("mutter's IdleMonitor refused the watch: ") +
              (error.message ? error.message : std::strerror(-r));
        // Dropping the monitor also drops its matches and its bus, and the caller gets null with
        // the reason.
        monitor.reset();
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return monitor;
}

MutterIdleMonitor::~MutterIdleMonitor() {
    // This body runs before bus_ is destroyed, so the matches go while the bus is still open. A
    // slot that was never filled is null, which the call accepts.
    sd_bus_slot_unref(fired_);
    sd_bus_slot_unref(owner_);
}

void MutterIdleMonitor::Watch(EventLoop& loop, Listener listener) {
    listener_ = std::move(listener);
    bus_->Watch(loop, [this] { listener_.ended(0, ""); });
}

int MutterIdleMonitor::Fired(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* self = static_cast<MutterIdleMonitor*>(data);
    uint32_t id = 0;
    // The id tells this watch from others: with watch_ at 7, a signal that carries 9 is read and
    // dropped.
    if (sd_bus_message_read(message, "u", &id) >= 0 && id == self->watch_ && self->listener_.idle)
        self->listener_.idle();
    return 0;
}

int MutterIdleMonitor::OwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* self = static_cast<MutterIdleMonitor*>(data);
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0) return 0;
    // An empty new owner means that the name has left the bus. A handover from one owner to
    // another has a new owner and is not reported.
    if (std::strcmp(name, kService) == 0 && (!after || !*after) && self->listener_.ended) self->listener_.ended(0, "");
    return 0;
}
