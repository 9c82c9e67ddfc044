// SPDX-License-Identifier: MIT
// A client that holds idle off, as a video player does: an ordinary window of one colour, and
// on it an idle inhibitor of zwp_idle_inhibit_manager_v1 while asked. "ready" is printed once
// the window shows; then one command a line, each answered by the compositor before "ok":
//
//     inhibit      an inhibitor on the window's surface
//     release      the inhibitor destroyed
//
// At the end of input it ends with status 0; an unknown command, or a compositor without the
// protocol, ends it with status 2.
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Opens a 320 by 240 window through xdg-shell, then creates or destroys an idle inhibitor on its
// surface as lines on stdin ask. main fills a Client from the registry, commits the bare surface,
// waits for the first configure and only then attaches the buffer that Fill draws. From there
// NextLine waits on stdin and the Wayland socket together, so events are still handled between
// commands. The Client lives on main's stack and reaches OnGlobal and OnSurfaceConfigure as their
// data pointer.
constexpr int kWidth = 320, kHeight = 240;
// The top byte is alpha, ff for opaque, as the buffer is ARGB8888; the three equal bytes below it
// give a grey.
constexpr uint32_t kColour = 0xff808080;

struct Client {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    zwp_idle_inhibit_manager_v1* inhibitors = nullptr;
    bool configured = false;
};

// Runs for each global announced during main's first roundtrip. A pointer whose interface is not
// announced stays null, which main tests afterwards. The version offered is ignored, since version
// 1 is all that is asked for.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* c = static_cast<Client*>(data);
    auto bind = [&](const wl_interface* which, uint32_t version) {
        return wl_registry_bind(registry, name, which, version);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        c->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        c->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        c->shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        c->inhibitors = static_cast<zwp_idle_inhibit_manager_v1*>(bind(&zwp_idle_inhibit_manager_v1_interface, 1));
}
// Does nothing but has to exist: libwayland aborts when an event arrives whose listener entry is
// null.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnPing(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener kShellListener{OnPing};

void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    // The acknowledgement has to reach the compositor before the commit that carries the first
    // buffer; main holds that commit back until the flag below is set.
    xdg_surface_ack_configure(surface, serial);
    static_cast<Client*>(data)->configured = true;
}
const xdg_surface_listener kSurfaceListener{OnSurfaceConfigure};

// The size the compositor suggests is ignored, so the window keeps the size of its one buffer.
void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
// Bound at version 1, which sends no later events: their members stay null.
const xdg_toplevel_listener kToplevelListener = [] {
    xdg_toplevel_listener listener{};
    listener.configure = OnToplevelConfigure;
    listener.close = OnToplevelClose;
    return listener;
}();

wl_buffer* Fill(wl_shm* shm) {
    // Four bytes a pixel: 320 * 4 = 1280 bytes a row, and 1280 * 240 = 307200 bytes in all.
    const int stride = kWidth * 4, size = stride * kHeight;
    const int fd = memfd_create("idleinhibit", MFD_CLOEXEC);
    // A new memfd is empty, and writing to mapped pages past its end would raise SIGBUS, so it
    // gets its length before it is mapped.
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    for (int i = 0; i < kWidth * kHeight; ++i) static_cast<uint32_t*>(pixels)[i] = kColour;
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, so the pool object can go at once. The descriptor
    // can too, as libwayland duplicated it when the request was queued.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Handles the compositor's events (its pings among them) until a line comes on stdin.
bool NextLine(wl_display* display, std::string& line) {
    for (;;) {
        // Requests queued so far, pongs included, would otherwise sit in the client's buffer while
        // poll sleeps without a timeout.
        wl_display_flush(display);
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) return false;
        if (fds[1].revents && wl_display_dispatch(display) < 0) return false;
        // A closed pipe also sets revents; getline then fails, and the false ends main's loop.
        // With display events alone the loop goes round again.
        if (fds[0].revents) return static_cast<bool>(std::getline(std::cin, line));
    }
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "idleinhibit: no compositor\n");
        return 1;
    }
    Client c;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &c);
    wl_display_roundtrip(display);
    if (!c.compositor || !c.shm || !c.shell || !c.inhibitors) {
        std::fprintf(stderr, "idleinhibit: the compositor offers no %s\n",
                     c.inhibitors ? "xdg-shell or wl_shm" : "zwp_idle_inhibit_manager_v1");
        return 2;
    }
    xdg_wm_base_add_listener(c.shell, &kShellListener, nullptr);
    wl_surface* surface = wl_compositor_create_surface(c.compositor);
    xdg_surface* role = xdg_wm_base_get_xdg_surface(c.shell, surface);
    xdg_surface_add_listener(role, &kSurfaceListener, &c);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(role);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "idle inhibitor");
    xdg_toplevel_set_app_id(toplevel, "velquine-idle-inhibitor");
    // This commit has no buffer on purpose: it asks for the first configure, and xdg-shell forbids
    // attaching a buffer before that.
    wl_surface_commit(surface);
    while (!c.configured && wl_display_dispatch(display) >= 0) {
    }
    wl_surface_attach(surface, Fill(c.shm), 0, 0);
    wl_surface_damage(surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(surface);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);

    zwp_idle_inhibitor_v1* inhibitor = nullptr;
    std::string line;
    while (NextLine(display, line)) {
        // An inhibit while one is held, or a release with none, sends no request but still gets
        // its "ok". An empty line counts as unknown.
        if (line == "inhibit" && !inhibitor) {
            inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(c.inhibitors, surface);
        } else if (line == "release" && inhibitor) {
            zwp_idle_inhibitor_v1_destroy(inhibitor);
            inhibitor = nullptr;
        } else if (line != "inhibit" && line != "release") {
            std::fprintf(stderr, "idleinhibit: unknown command: %s\n", line.c_str());
            return 2;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        std::printf("ok\n");
        std::fflush(stdout);
    }
    return 0;
}
