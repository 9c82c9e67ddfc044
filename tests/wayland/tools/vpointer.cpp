// SPDX-License-Identifier: MIT
// A pointer for tests on wlroots compositors: a zwlr_virtual_pointer_v1 held for as long as
// standard input is open, so that every move of a case comes from one device (a new one
// enters where the last left the cursor). The seat has the pointer capability while it
// exists: "ready" is printed once it has. Then one command a line, each sent, flushed and
// answered by the compositor before "ok" is printed:
//
//     move DX DY                 relative motion, in pixels
//     abs X Y W H                absolute motion: (X, Y) within an extent of W x H (the layout)
//     button left|right|middle press|release
//     click left|right|middle    a press and a release
//     wheel N                    N discrete steps of the vertical wheel (negative: up)
//     sleep MS
//
// At the end of input it ends with status 0; an unknown command ends it with status 2.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    uint32_t capabilities = 0;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat) {
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        g->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    static_cast<Globals*>(data)->capabilities = capabilities;
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{OnCapabilities, OnSeatName};

uint32_t NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

bool Button(const std::string& name, uint32_t& code) {
    if (name == "left") code = BTN_LEFT;
    else if (name == "right") code = BTN_RIGHT;
    else if (name == "middle") code = BTN_MIDDLE;
    else return false;
    return true;
}

// One command sent; false when it is not one.
bool Execute(zwlr_virtual_pointer_v1* p, const std::string& line) {
    std::istringstream in(line);
    std::string verb, a, b;
    in >> verb;
    if (verb == "move") {
        double dx = 0, dy = 0;
        if (!(in >> dx >> dy)) return false;
        zwlr_virtual_pointer_v1_motion(p, NowMs(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    } else if (verb == "abs") {
        uint32_t x = 0, y = 0, w = 0, h = 0;
        if (!(in >> x >> y >> w >> h) || w == 0 || h == 0) return false;
        zwlr_virtual_pointer_v1_motion_absolute(p, NowMs(), x, y, w, h);
    } else if (verb == "button" || verb == "click") {
        uint32_t code = 0;
        if (!(in >> a) || !Button(a, code)) return false;
        if (verb == "button") {
            if (!(in >> b) || (b != "press" && b != "release")) return false;
            zwlr_virtual_pointer_v1_button(
                p, NowMs(), code, b == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            zwlr_virtual_pointer_v1_button(p, NowMs(), code, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(p);
            zwlr_virtual_pointer_v1_button(p, NowMs(), code, WL_POINTER_BUTTON_STATE_RELEASED);
        }
    } else if (verb == "wheel") {
        int n = 0;
        if (!(in >> n)) return false;
        zwlr_virtual_pointer_v1_axis_source(p, WL_POINTER_AXIS_SOURCE_WHEEL);
        // 15 units a step, as libinput gives a mouse wheel's click.
        zwlr_virtual_pointer_v1_axis_discrete(p, NowMs(), WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(15 * n),
                                              n);
    } else if (verb == "sleep") {
        long ms = 0;
        if (!(in >> ms) || ms < 0) return false;
        usleep(static_cast<useconds_t>(ms) * 1000);
        return true;
    } else {
        return false;
    }
    zwlr_virtual_pointer_v1_frame(p);
    return true;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "vpointer: cannot connect to $WAYLAND_DISPLAY\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    wl_display_roundtrip(display);
    if (!g.manager || !g.seat) {
        std::fprintf(stderr, "vpointer: the compositor offers no virtual pointer or no seat\n");
        return 1;
    }
    wl_seat_add_listener(g.seat, &kSeatListener, &g);
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
    while (!(g.capabilities & WL_SEAT_CAPABILITY_POINTER))
        if (wl_display_dispatch(display) < 0) {
            std::fprintf(stderr, "vpointer: the connection failed\n");
            return 1;
        }
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (!Execute(pointer, line)) {
            std::fprintf(stderr, "vpointer: not a command: %s\n", line.c_str());
            return 2;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "vpointer: the connection failed\n");
            return 1;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(g.manager);
    wl_seat_destroy(g.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
