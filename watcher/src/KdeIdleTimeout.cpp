// SPDX-License-Identifier: MIT
#include "IdleTimeout.h"

#include "idle-client-protocol.h"

namespace {

// Does over KDE's idle protocol what an IdleTimeout promises: the constructor binds the manager,
// asks it for a timeout on the seat and attaches the listener, and each idle event then runs the
// stored callback. The handlers are static because the listener is a C table; they find the object
// through the data pointer, so it must not move or go while the timeout lives.
class KdeIdleTimeout : public IdleTimeout {
public:
    KdeIdleTimeout(wl_registry* registry, uint32_t name, wl_seat* seat, uint32_t milliseconds,
                   std::function<void()> idle)
        : idle_(std::move(idle)) {
        manager_ = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
        timeout_ = org_kde_kwin_idle_get_idle_timeout(manager_, seat, milliseconds);
        org_kde_kwin_idle_timeout_add_listener(timeout_, &kListener, this);
    }

    ~KdeIdleTimeout() override {
        // This request both tells the compositor to drop the timeout and frees the proxy, so no
        // further event can reach this object.
        org_kde_kwin_idle_timeout_release(timeout_);
        // The manager has no destructor request: the proxy alone goes.
        org_kde_kwin_idle_destroy(manager_);
    }

private:
    static void Idle(void* data, org_kde_kwin_idle_timeout*) { static_cast<KdeIdleTimeout*>(data)->idle_(); }
    static void Resumed(void*, org_kde_kwin_idle_timeout*) {}
    static constexpr org_kde_kwin_idle_timeout_listener kListener{&Idle, &Resumed};

    std::function<void()> idle_;
    org_kde_kwin_idle* manager_ = nullptr;
    org_kde_kwin_idle_timeout* timeout_ = nullptr;
};

}  // namespace

std::unique_ptr<IdleTimeout> MakeKdeIdleTimeout(wl_registry* registry, uint32_t name, wl_seat* seat,
                                                uint32_t milliseconds, std::function<void()> idle) {
    return std::make_unique<KdeIdleTimeout>(registry, name, seat, milliseconds, std::move(idle));
}
