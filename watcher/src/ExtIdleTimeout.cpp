// SPDX-License-Identifier: MIT
#include "IdleTimeout.h"

#include "ext-idle-notify-v1-client-protocol.h"

namespace {

// Asks the compositor for a notification after the given milliseconds without input on one seat,
// and passes each idled event to the callback it was built with. The constructor binds the
// manager, gets the notification from it and attaches the listener, whose handlers libwayland
// calls as the display's events are dispatched. The listener's data is this object's address, so
// the object must stay in place until its destructor destroys the proxy.
class ExtIdleTimeout : public IdleTimeout {
public:
    ExtIdleTimeout(wl_registry* registry, uint32_t name, wl_seat* seat, uint32_t milliseconds,
                   std::function<void()> idle)
        : idle_(std::move(idle)) {
        notifier_ =
            static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, milliseconds, seat);
        ext_idle_notification_v1_add_listener(notification_, &kListener, this);
    }

    ~ExtIdleTimeout() override {
        ext_idle_notification_v1_destroy(notification_);
        ext_idle_notifier_v1_destroy(notifier_);
    }

private:
    static void Idled(void* data, ext_idle_notification_v1*) { static_cast<ExtIdleTimeout*>(data)->idle_(); }
    // Input came back. libwayland aborts on an event whose handler is null, so this one exists
    // though it does nothing.
    static void Resumed(void*, ext_idle_notification_v1*) {}
    static constexpr ext_idle_notification_v1_listener kListener{&Idled, &Resumed};

    std::function<void()> idle_;
    ext_idle_notifier_v1* notifier_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
};

}  // namespace

std::unique_ptr<IdleTimeout> MakeExtIdleTimeout(wl_registry* registry, uint32_t name, wl_seat* seat,
                                                uint32_t milliseconds, std::function<void()> idle) {
    return std::make_unique<ExtIdleTimeout>(registry, name, seat, milliseconds, std::move(idle));
}
