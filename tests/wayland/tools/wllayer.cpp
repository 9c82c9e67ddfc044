// SPDX-License-Identifier: MIT
// Another client's layer surface, for the tests of what comes over the saver: a surface of one
// colour on a layer of wlr-layer-shell (overlay unless told), anchored to every edge of the
// compositor's choice of output, with the keyboard exclusively, as a screen locker or a
// launcher asks for it. Prints "shown" once its first frame is committed, then one line for
// each key and pointer event it gets: "key CODE" (evdev), "enter", "leave", "button".
//
//     wllayer [--layer overlay|top] [--colour RRGGBB]
#include <wayland-client.h>

// The protocol's header names an argument "namespace", a keyword of C++.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Shows a surface of one colour on a wlr-layer-shell layer and prints the input that reaches it.
// main fills the State from the registry, commits the bare surface and dispatches until
// OnConfigure has stored a size, from which Fill makes the buffer. The seat's capabilities lead
// OnCapabilities to create the keyboard and the pointer, whose callbacks print the event lines.
// One State on main's stack is shared by these callbacks as their data pointer, and its closed
// flag ends both dispatch loops.
struct State {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    wl_surface* surface = nullptr;
    // Read as XRGB: red 80, green 40, blue c0.
    uint32_t colour = 0xFF8040C0;
    // Zero until a configure arrives; main refuses to draw while either is still zero.
    uint32_t width = 0, height = 0;
    bool configured = false, closed = false;
};

void Say(const char* line) {
    std::printf("%s\n", line);
    // stdout to a pipe is block-buffered, so without the flush a reader waiting for the line would
    // not see it in time.
    std::fflush(stdout);
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* s = static_cast<State*>(data);
    auto is = [&](const wl_interface& type) { return std::strcmp(interface, type.name) == 0; };
    if (is(wl_compositor_interface))
        s->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (is(wl_shm_interface))
        s->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (is(wl_seat_interface) && !s->seat)
        s->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (is(zwlr_layer_shell_v1_interface))
        s->layerShell =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry{OnGlobal, OnGlobalRemove};

// Acknowledges and stores each size, but draws nothing: Fill runs once, from main, so a later
// configure leaves the picture as it is.
void OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
    auto* s = static_cast<State*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    s->width = width;
    s->height = height;
    s->configured = true;
}
void OnClosed(void* data, zwlr_layer_surface_v1*) { static_cast<State*>(data)->closed = true; }
const zwlr_layer_surface_v1_listener kLayer{OnConfigure, OnClosed};

// The descriptor belongs to the client once received and would leak if left open. The keymap
// itself is not needed, since keys are printed as raw codes.
void OnKeymap(void*, wl_keyboard*, uint32_t, int fd, uint32_t) { close(fd); }
// Tells that the surface has gained the keyboard focus. Keys already held at that moment, listed
// in the array, are not printed.
void OnKeyEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { Say("keyboard"); }
void OnKeyLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
// The code is printed as the protocol sends it, without the offset of 8 that xkb adds. Releases
// print nothing.
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) std::printf("key %u\n", key), std::fflush(stdout);
}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
const wl_keyboard_listener kKeyboard = [] {
    wl_keyboard_listener l{};  // a seat of version 1 sends no more
    l.keymap = OnKeymap;
    l.enter = OnKeyEnter;
    l.leave = OnKeyLeave;
    l.key = OnKey;
    l.modifiers = OnModifiers;
    return l;
}();

void OnEnter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) { Say("enter"); }
void OnLeave(void*, wl_pointer*, uint32_t, wl_surface*) { Say("leave"); }
void OnMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
// Presses alone are printed, without saying which button, so a full click gives one line.
void OnButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) Say("button");
}
void OnAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
const wl_pointer_listener kPointer = [] {
    wl_pointer_listener l{};  // a seat of version 1 sends no more
    l.enter = OnEnter;
    l.leave = OnLeave;
    l.motion = OnMotion;
    l.button = OnButton;
    l.axis = OnAxis;
    return l;
}();

// The keyboard and the pointer as the seat gets them (a headless seat has none until a virtual
// device comes).
void OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* s = static_cast<State*>(data);
    // The event comes again whenever the seat's devices change. The null checks keep a second
    // keyboard or pointer from being made, which would print each event twice; an object once made
    // is kept even if its capability goes.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !s->keyboard) {
        s->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s->keyboard, &kKeyboard, s);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !s->pointer) {
        s->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(s->pointer, &kPointer, s);
    }
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat{OnCapabilities, OnSeatName};

// A buffer of the surface's size in its colour.
wl_buffer* Fill(State& s) {
    // For a surface of 1920 by 1080 the stride is 7680 bytes and the size 8294400, which makes
    // 2073600 pixels for the loop below.
    const int stride = static_cast<int>(s.width) * 4, size = stride * static_cast<int>(s.height);
    const int fd = memfd_create("velquine-wllayer", MFD_CLOEXEC);
    // The file has to get its length before it is mapped, as a new memfd holds no bytes.
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    auto* pixels = static_cast<uint32_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    for (int i = 0; i < size / 4; ++i) pixels[i] = s.colour;
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(s.shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<int>(s.width), static_cast<int>(s.height),
                                                  stride, WL_SHM_FORMAT_XRGB8888);
    // Neither the pool nor the descriptor is needed any longer: the buffer holds on to the pool's
    // memory, and libwayland sent off its own duplicate of the descriptor.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    State s;
    uint32_t layerKind = ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
    // Options are read in pairs, so a last one without a value is passed over, as is any pair not
    // recognised; "--layer overlay" simply leaves the default. "--colour 102030" gives 0xFF102030.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--layer") == 0 && std::strcmp(argv[i + 1], "top") == 0)
            layerKind = ZWLR_LAYER_SHELL_V1_LAYER_TOP;
        else if (std::strcmp(argv[i], "--colour") == 0)
            s.colour = 0xFF000000u | static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 16));
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wllayer: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &s);
    wl_display_roundtrip(display);
    // The seat is not required: without one the surface still shows, but no input is printed.
    if (!s.compositor || !s.shm || !s.layerShell) {
        std::fprintf(stderr, "wllayer: the compositor offers no layer-shell\n");
        return 1;
    }
    if (s.seat) wl_seat_add_listener(s.seat, &kSeat, &s);
    s.surface = wl_compositor_create_surface(s.compositor);
    zwlr_layer_surface_v1* layer =
        zwlr_layer_shell_v1_get_layer_surface(s.layerShell, s.surface, nullptr, layerKind, "velquine-wllayer");
    zwlr_layer_surface_v1_add_listener(layer, &kLayer, &s);
    // No size is set, which leaves both dimensions to the compositor; the protocol allows that
    // only when the surface is anchored to opposite edges, as here.
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // With -1 the surface is not moved aside for the space that panels reserve but stretches to
    // the edges it is anchored to.
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    // In version 1 of the protocol this is a plain yes or no: 1 asks for the keyboard.
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, 1);
    // Committed without a buffer to ask for the first configure; attaching one before that is a
    // protocol error.
    wl_surface_commit(s.surface);
    while (!s.configured && !s.closed && wl_display_dispatch(display) >= 0) {
    }
    // Also reached when the connection fails before a configure, as the size is then still zero.
    if (s.closed || s.width == 0 || s.height == 0) {
        std::fprintf(stderr, "wllayer: the compositor gave the surface no size\n");
        return 1;
    }
    wl_surface_attach(s.surface, Fill(s), 0, 0);
    wl_surface_damage(s.surface, 0, 0, static_cast<int>(s.width), static_cast<int>(s.height));
    wl_surface_commit(s.surface);
    // Makes sure the compositor has handled the commit before "shown" is printed.
    wl_display_roundtrip(display);
    Say("shown");
    // Every further line is printed from callbacks inside this dispatch. A closed surface and a
    // lost connection both end it with status 0.
    while (!s.closed && wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
