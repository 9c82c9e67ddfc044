// SPDX-License-Identifier: MIT
#include "ChooseIdleSource.h"

#include "MutterIdleMonitor.h"
#include "UserBus.h"
#include "WaylandIdle.h"
#include "X11ScreenSaver.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// A compositor that does not answer its first round trip within this time is taken as gone.
constexpr std::chrono::seconds kConnectLimit{5};

// A variable set to an empty string counts as not set.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Asked before DISPLAY, since a Wayland session often sets that too, for Xwayland.
bool WaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return Set("WAYLAND_DISPLAY") || (type && std::strcmp(type, "wayland") == 0);
}

IdleChoice Chosen(std::unique_ptr<IdleSource> source) { return {std::move(source), "", 0}; }

IdleChoice NoWay(const std::string& why) { return {nullptr, "velquine: cannot tell when the user is idle: " + why, 1}; }

// A null bus gives null and leaves `why` as the caller's attempt to open the bus left it.
std::unique_ptr<IdleSource> Mutter(std::unique_ptr<UserBus> bus, int seconds, std::string& why) {
    if (!bus) return nullptr;
    return MutterIdleMonitor::Open(std::move(bus), seconds, why);
}

IdleChoice OnWayland(int seconds) {
    std::string compositor, gnome;
    if (auto wayland = WaylandIdle::Open(seconds, kConnectLimit, compositor)) return Chosen(std::move(wayland));
    // One string serves both steps, so `gnome` can carry the reason whether the bus or the monitor
    // failed.
    if (auto mutter = Mutter(UserBus::Open(gnome), seconds, gnome)) return Chosen(std::move(mutter));
    return NoWay(compositor + "; " + gnome);
}

// Looks for other saver hosts before it takes the X server's saver, so the returns for them leave
// that saver untaken. They carry status 0, unlike NoWay's 1: another host at work is no failure.
IdleChoice OnX11(int seconds) {
    std::string why;
    auto x11 = X11ScreenSaver::Connect(why);
    if (!x11) return NoWay(why);
    if (x11->XScreenSaverRuns())
        return {nullptr,
                "velquine: xscreensaver runs in this session and starts the saver itself: add velquine to its list "
                "with velquine --add-to-xscreensaver",
                0};
    // Having no bus is not fatal here: both owner checks are skipped and the X server's saver is
    // tried.
    std::unique_ptr<UserBus> bus = UserBus::Open(why);
    if (bus && bus->HasOwner("org.mate.ScreenSaver"))
        return {nullptr,
                "velquine: mate-screensaver runs in this session and starts the saver itself: choose Velquine in "
                "mate-screensaver-preferences",
                0};
    // Once mutter owns the name the choice is final: if its monitor cannot be opened, the result
    // is NoWay, with no fall back to Take.
    if (bus && bus->HasOwner("org.gnome.Mutter.IdleMonitor")) {
        if (auto mutter = Mutter(std::move(bus), seconds, why)) return Chosen(std::move(mutter));
        return NoWay(why);
    }
    if (!x11->Take(seconds, why)) return NoWay(why);
    return Chosen(std::move(x11));
}

}  // namespace

IdleChoice ChooseIdleSource(int seconds) {
    if (WaylandSession()) return OnWayland(seconds);
    if (Set("DISPLAY")) return OnX11(seconds);
    return NoWay("no desktop session: neither WAYLAND_DISPLAY (Wayland) nor DISPLAY (X11) is set");
}
