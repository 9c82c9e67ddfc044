// SPDX-License-Identifier: MIT
// Fake input on KWin, over org_kde_kwin_fake_input, for the tests. One connection, one input
// device, for a whole case: KWin sees each connection as a new device, whose first event is
// its arrival. Prints "ready" once authenticated, waits 300 ms, then runs the commands read
// from standard input, one a line:
//   move DX DY                         relative motion
//   abs X Y                            to a point of the layout, in logical pixels
//   button left|right|middle press|release
//   wheel N                            N notches down (negative: up)
//   key KEYCODE press|release          an evdev key code
//   sleep MS
//   say WORD                           prints WORD once KWin has taken every command before
// Each command is flushed to KWin and acknowledged before the next is read.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* fakeInput = nullptr;
uint32_t fakeInputVersion = 0;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        fakeInputVersion = std::min<uint32_t>(version, 4);
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, fakeInputVersion));
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {Global, GlobalRemove};

bool Pressed(const std::string& state, bool& pressed) {
    if (state != "press" && state != "release") return false;
    pressed = state == "press";
    return true;
}

// Runs one command; false when it is not one.
bool Run(const std::string& line) {
    std::istringstream in(line);
    std::string verb, state;
    in >> verb;
    bool pressed = false;
    if (verb == "move") {
        double dx = 0, dy = 0;
        if (!(in >> dx >> dy)) return false;
        org_kde_kwin_fake_input_pointer_motion(fakeInput, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    } else if (verb == "abs") {
        double x = 0, y = 0;
        if (!(in >> x >> y) || fakeInputVersion < 3) return false;
        // KWin ends an absolute move with no pointer frame, so a client would see it only with
        // the next event: the move goes to the pixel beside the point, then one pixel across (a
        // client may see that pixel first).
        const double step = x >= 1 ? 1 : -1;
        org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_double(x - step),
                                                        wl_fixed_from_double(y));
        org_kde_kwin_fake_input_pointer_motion(fakeInput, wl_fixed_from_double(step), 0);
    } else if (verb == "button") {
        static const std::map<std::string, uint32_t> buttons = {
            {"left", BTN_LEFT}, {"right", BTN_RIGHT}, {"middle", BTN_MIDDLE}};
        std::string which;
        if (!(in >> which >> state) || !buttons.count(which) || !Pressed(state, pressed)) return false;
        org_kde_kwin_fake_input_button(fakeInput, buttons.at(which),
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    } else if (verb == "wheel") {
        int notches = 0;
        if (!(in >> notches)) return false;
        // 10 units a notch: Qt reads them as one notch of a wheel (120).
        org_kde_kwin_fake_input_axis(fakeInput, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(notches * 10));
    } else if (verb == "key") {
        uint32_t code = 0;
        if (!(in >> code >> state) || !Pressed(state, pressed) || fakeInputVersion < 4) return false;
        org_kde_kwin_fake_input_keyboard_key(fakeInput, code,
                                             pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (verb == "sleep") {
        int ms = 0;
        if (!(in >> ms)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else {
        return verb.empty();
    }
    return true;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::cerr << "kwin_input: cannot connect to the Wayland display\n";
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!fakeInput) {
        std::cerr << "kwin_input: the compositor offers no org_kde_kwin_fake_input (not KWin, or not allowed)\n";
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "velquine tests", "input for the screen tests");
    if (wl_display_roundtrip(display) < 0) {
        std::cerr << "kwin_input: the connection failed\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    // The device's arrival comes first; what is sent before KWin has taken it in can be lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("say ", 0) == 0) {
            std::cout << line.substr(4) << std::endl;
            continue;
        }
        if (!Run(line)) {
            std::cerr << "kwin_input: not a command: " << line << "\n";
            return 2;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::cerr << "kwin_input: the connection failed\n";
            return 1;
        }
    }
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
