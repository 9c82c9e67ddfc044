// SPDX-License-Identifier: MIT
// The least a saver on Wayland can do, as a program of its own: libwayland-client and wl_shm
// only, no toolkit.
//
// It opens one full-screen xdg-shell window on the first output and fills its buffers with one
// colour, once. Then, every 20 ms (a timerfd, the only wake-up), it draws a 300 x 300 picture made here a few
// pixels further on, bouncing at the edges and erasing nothing, as the saver leaves its
// trail, attaches the buffer and damages only the picture's rectangle. A frame is drawn only
// once the compositor has shown the last (its frame callback came) and into a buffer it has
// released; two buffers take turns, each catching up on the pictures drawn into the other
// since it was last used, so that either always holds the whole trail.
//
//     velquine_bench_wl_floor [--frame-ms N]
//         runs until SIGTERM or SIGINT and ends with status 0.
#include "FloorProgram.h"

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kPicture = 300;
constexpr uint32_t kBackground = 0xFF336699;

using floor_program::Fail;

// Rings of four colours inside a dark frame.
std::vector<uint32_t> MakePicture() {
    const uint32_t colours[] = {0xFFC0392B, 0xFFF1C40F, 0xFF27AE60, 0xFF2980B9};
    std::vector<uint32_t> px(static_cast<size_t>(kPicture) * kPicture);
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x) {
            const int dx = x - kPicture / 2, dy = y - kPicture / 2;
            const bool frame = x < 6 || y < 6 || x >= kPicture - 6 || y >= kPicture - 6;
            px[static_cast<size_t>(y) * kPicture + x] = frame ? 0xFF202020 : colours[(dx * dx + dy * dy) / 900 % 4];
        }
    return px;
}

struct Point {
    int x, y;
};

struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;          // attached, and not yet released by the compositor
    std::vector<Point> missed;  // pictures drawn into the other buffer since this one's last turn
};

struct App {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_output* output = nullptr;  // the first one
    wl_surface* surface = nullptr;
    int width = 0, height = 0;              // the configured size, else the output's mode
    int bufferWidth = 0, bufferHeight = 0;  // the buffers' size
    bool configured = false, closed = false, shown = true;
    void* map = nullptr;
    size_t mapSize = 0;
    Buffer buffers[2];
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* app = static_cast<App*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4)
        app->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        app->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        app->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, wl_output_interface.name) == 0 && !app->output)
        app->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}
void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* app = static_cast<App*>(data);
    if ((flags & WL_OUTPUT_MODE_CURRENT) && app->width == 0) app->width = width, app->height = height;
}
void OnOutputDone(void*, wl_output*) {}
void OnScale(void*, wl_output*, int32_t) {}
void OnName(void*, wl_output*, const char*) {}
void OnDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{OnGeometry, OnMode, OnOutputDone, OnScale, OnName, OnDescription};

void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener{OnPing};

void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<App*>(data)->configured = true;
}
const xdg_surface_listener kXdgSurfaceListener{OnSurfaceConfigure};

void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* app = static_cast<App*>(data);
    if (width > 0 && height > 0) app->width = width, app->height = height;
}
void OnToplevelClose(void* data, xdg_toplevel*) { static_cast<App*>(data)->closed = true; }
void OnBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener{OnToplevelConfigure, OnToplevelClose, OnBounds, OnCapabilities};

void OnRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener{OnRelease};

void OnFrameDone(void* data, wl_callback* callback, uint32_t) {
    static_cast<App*>(data)->shown = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener kFrameListener{OnFrameDone};

// Two buffers of the window's size in one memfd, both filled with the background; the old
// ones, if any, go.
void MakeBuffers(App& app) {
    if (app.map) {
        for (Buffer& b : app.buffers) {
            wl_buffer_destroy(b.buffer);
            b = Buffer{};
        }
        munmap(app.map, app.mapSize);
    }
    app.bufferWidth = app.width;
    app.bufferHeight = app.height;
    const size_t one = static_cast<size_t>(app.width) * app.height * 4;
    app.mapSize = 2 * one;
    const int fd = memfd_create("velquine-wl-floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(app.mapSize)) != 0) Fail("cannot make the buffers' memory");
    app.map = mmap(nullptr, app.mapSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (app.map == MAP_FAILED) Fail("cannot map the buffers' memory");
    wl_shm_pool* pool = wl_shm_create_pool(app.shm, fd, static_cast<int32_t>(app.mapSize));
    for (int i = 0; i < 2; ++i) {
        Buffer& b = app.buffers[i];
        b.pixels = reinterpret_cast<uint32_t*>(static_cast<char*>(app.map) + i * one);
        std::fill(b.pixels, b.pixels + one / 4, kBackground);
        b.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * one), app.width, app.height, app.width * 4,
                                             WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    }
    wl_shm_pool_destroy(pool);
    close(fd);
}

void Blit(const App& app, uint32_t* dst, const std::vector<uint32_t>& picture, Point at) {
    const int x0 = std::max(0, at.x), y0 = std::max(0, at.y);
    const int x1 = std::min(app.width, at.x + kPicture), y1 = std::min(app.height, at.y + kPicture);
    for (int y = y0; y < y1; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * app.width + x0,
                    picture.data() + static_cast<size_t>(y - at.y) * kPicture + (x0 - at.x),
                    static_cast<size_t>(x1 - x0) * 4);
}

}  // namespace

int main(int argc, char** argv) {
    floor_program::name = "velquine_bench_wl_floor";
    const long frameMs = floor_program::FrameMs(argc, argv);
    const int signalFd = floor_program::StopSignalFd();

    wl_display* display = wl_display_connect(nullptr);
    if (!display) Fail("cannot connect to $WAYLAND_DISPLAY");
    App app;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &app);
    wl_display_roundtrip(display);
    if (!app.compositor || !app.shm || !app.wmBase || !app.output)
        Fail("the compositor lacks wl_compositor 4, wl_shm, xdg_wm_base or an output");
    xdg_wm_base_add_listener(app.wmBase, &kWmBaseListener, nullptr);
    // sway answers a full-screen request with a configure of 0 x 0 until the window maps: the
    // first buffers take the output's size.
    wl_output_add_listener(app.output, &kOutputListener, &app);
    wl_display_roundtrip(display);

    app.surface = wl_compositor_create_surface(app.compositor);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(app.wmBase, app.surface);
    xdg_surface_add_listener(xdgSurface, &kXdgSurfaceListener, &app);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, &app);
    xdg_toplevel_set_title(toplevel, "velquine wl floor");  // for the benchmark to find it
    xdg_toplevel_set_app_id(toplevel, "velquine-wl-floor");
    xdg_toplevel_set_fullscreen(toplevel, app.output);
    wl_surface_commit(app.surface);
    while (!app.configured || app.width == 0)
        if (wl_display_dispatch(display) < 0) Fail("the connection failed before the window showed");

    const std::vector<uint32_t> picture = MakePicture();
    int x = 0, y = 0, stepX = 3, stepY = 2;
    int next = 0;  // the buffer the next frame goes into
    auto frame = [&] {
        Buffer& b = app.buffers[next];
        if (!app.shown || b.busy || app.closed) return;  // a frame late is a frame dropped
        x += stepX;
        y += stepY;
        if (x <= 0 || x >= app.width - kPicture) stepX = -stepX;
        if (y <= 0 || y >= app.height - kPicture) stepY = -stepY;
        for (const Point& p : b.missed) Blit(app, b.pixels, picture, p);
        b.missed.clear();
        Blit(app, b.pixels, picture, {x, y});
        app.buffers[1 - next].missed.push_back({x, y});
        wl_surface_attach(app.surface, b.buffer, 0, 0);
        wl_surface_damage_buffer(app.surface, x, y, kPicture, kPicture);
        wl_callback_add_listener(wl_surface_frame(app.surface), &kFrameListener, &app);
        wl_surface_commit(app.surface);
        b.busy = true;
        app.shown = false;
        next = 1 - next;
    };
    // The whole window in its colour, at the start and whenever its size changes.
    auto fill = [&] {
        MakeBuffers(app);
        x = std::min(x, std::max(0, app.width - kPicture));
        y = std::min(y, std::max(0, app.height - kPicture));
        next = 0;
        Buffer& b = app.buffers[next];
        wl_surface_attach(app.surface, b.buffer, 0, 0);
        wl_surface_damage_buffer(app.surface, 0, 0, app.width, app.height);
        wl_surface_commit(app.surface);
        b.busy = true;
        next = 1 - next;
    };
    fill();

    const int timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timerFd < 0) Fail("timerfd_create failed");
    const itimerspec period{{frameMs / 1000, (frameMs % 1000) * 1000000}, {frameMs / 1000, (frameMs % 1000) * 1000000}};
    timerfd_settime(timerFd, 0, &period, nullptr);

    // The compositor's events (buffer releases, frame callbacks, pings) are read at the ticks
    // only: each would otherwise be a wake-up of its own, three a frame where the saver's work
    // needs one. The socket wakes the loop only when it breaks, or drains after a full write.
    const int displayFd = wl_display_get_fd(display);
    pollfd fds[] = {{timerFd, POLLIN, 0}, {displayFd, 0, 0}, {signalFd, POLLIN, 0}};
    auto readEvents = [&] {
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        pollfd p{displayFd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) {
            if (wl_display_read_events(display) < 0) Fail("the connection to the compositor broke");
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) Fail("the connection to the compositor broke");
    };
    while (!app.closed) {
        fds[1].events = wl_display_flush(display) < 0 && errno == EAGAIN ? POLLOUT : 0;
        if (poll(fds, 3, -1) < 0) continue;  // EINTR: look again
        if (fds[2].revents) break;
        if (fds[1].revents & (POLLERR | POLLHUP)) Fail("the connection to the compositor broke");
        if (fds[0].revents) {
            uint64_t expirations = 0;
            if (read(timerFd, &expirations, sizeof expirations) != sizeof expirations) continue;
            readEvents();
            if (app.width != app.bufferWidth || app.height != app.bufferHeight) fill();
            // A late wake-up draws one frame, not the ones it missed, as the saver's pacer does.
            else frame();
        }
    }

    for (Buffer& b : app.buffers) wl_buffer_destroy(b.buffer);
    munmap(app.map, app.mapSize);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xdgSurface);
    wl_surface_destroy(app.surface);
    xdg_wm_base_destroy(app.wmBase);
    wl_output_destroy(app.output);
    wl_shm_destroy(app.shm);
    wl_compositor_destroy(app.compositor);
    wl_registry_destroy(registry);
    wl_display_flush(display);
    wl_display_disconnect(display);
    close(timerFd);
    close(signalFd);
    return 0;
}
