// SPDX-License-Identifier: MIT
// The least a hand-written Wayland client needs to do velquine's work: libwayland-client and
// wl_shm only, no toolkit.
//
// Every output gets a full-screen xdg-shell window showing the tinted desktop; a plain colour
// stands for the desktop, tinted as the saver tints (ANDed with 0xAAD2FA), filled once. On the
// first output, every 20 ms, a picture of 213 x 307 pixels moves as the saver's does (45 x 40
// twips at 15 twips a pixel, bouncing at the edges) and is drawn once, erasing nothing, so a
// trail stays; only its rectangle is damaged. A timerfd is all the loop waits for (and the end
// signals): the compositor's events are read when the timer wakes it, and no frame callback is
// asked for, since the timer already paces the frames.
//
// The buffer contract: a wl_shm buffer that the compositor holds (attached and not yet
// released) is never written. A frame goes into the buffer drawn last when it has come back;
// when it has not, into another, made the first time it is needed, which first copies from the
// last one what was drawn there since it was itself last used (all of it when new), less what
// the new picture covers. sway and KWin keep a buffer until another replaces it, so there two
// take turns every frame, and now and then both are still held at a tick (sway releases the
// one replaced only once it has drawn its next frame of the output): a third is made then.
// mutter releases each buffer at once, and one is enough. A tick that finds all three held
// draws nothing and waits for the next.
//
//     velquine_bench_wl_floor [--frame-ms N]
//         runs until SIGTERM or SIGINT and ends with status 0, saying on stderr how many frames
//         it drew, how many went into another buffer than the last because that one was still
//         held, how many of those found two held, and how many ticks found all three held.
#include "FloorProgram.h"

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using floor_program::Fail;

constexpr int kTwipsPerPixel = 15;
constexpr int kDrawWidth = 3200, kDrawHeight = 4600;  // twips: 213 x 307 pixels, as the saver rounds
constexpr int kPictureWidth = (2 * kDrawWidth + kTwipsPerPixel) / (2 * kTwipsPerPixel);
constexpr int kPictureHeight = (2 * kDrawHeight + kTwipsPerPixel) / (2 * kTwipsPerPixel);
constexpr uint32_t kDesktop = 0xFF557799;
constexpr uint32_t kBackdrop = kDesktop & 0xFFAAD2FA;
constexpr int kBuffers = 3;
constexpr size_t kMaxMissed = 32;  // beyond this, a buffer's missed rectangles become their bounds

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

Rect Intersect(Rect a, Rect b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Bounds(Rect a, Rect b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

// `a` less `b`: up to four bands, above, below, left and right of their overlap.
void Subtract(Rect a, Rect b, std::vector<Rect>& out) {
    const Rect o = Intersect(a, b);
    if (o.Empty()) {
        out.push_back(a);
        return;
    }
    const Rect parts[] = {{a.x, a.y, a.w, o.y - a.y},
                          {a.x, o.y + o.h, a.w, a.y + a.h - o.y - o.h},
                          {a.x, o.y, o.x - a.x, o.h},
                          {o.x + o.w, o.y, a.x + a.w - o.x - o.w, o.h}};
    for (const Rect& p : parts)
        if (!p.Empty()) out.push_back(p);
}

// Diagonal bands of four colours inside a dark frame.
std::vector<uint32_t> MakePicture() {
    const uint32_t colours[] = {0xFFC0392B, 0xFFF1C40F, 0xFF27AE60, 0xFF2980B9};
    std::vector<uint32_t> px(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const bool frame = x < 6 || y < 6 || x >= kPictureWidth - 6 || y >= kPictureHeight - 6;
            px[static_cast<size_t>(y) * kPictureWidth + x] = frame ? 0xFF202020 : colours[((x + y) / 24) % 4];
        }
    return px;
}

struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    bool busy = false;         // attached, and not yet released
    std::vector<Rect> missed;  // drawn into the other buffer since this one was last brought up to date
};

void OnRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener{OnRelease};

void MakeBuffer(wl_shm* shm, Buffer& b, int width, int height) {
    b.bytes = static_cast<size_t>(width) * height * 4;
    const int fd = memfd_create("velquine-wl-floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(b.bytes)) != 0) Fail("cannot make a buffer's memory");
    void* map = mmap(nullptr, b.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) Fail("cannot map a buffer's memory");
    b.pixels = static_cast<uint32_t*>(map);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(b.bytes));
    b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    wl_shm_pool_destroy(pool);
    close(fd);
}

void DropBuffer(Buffer& b) {
    if (!b.buffer) return;
    wl_buffer_destroy(b.buffer);
    munmap(b.pixels, b.bytes);
    b = Buffer{};
}

struct Output {
    wl_output* output = nullptr;
    int modeWidth = 0, modeHeight = 0, scale = 1;
};

// An output's full-screen window and its buffers, in device pixels.
struct Window {
    Output* output = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    int offeredWidth = 0, offeredHeight = 0;  // the last configure's logical size; 0: ours to choose
    int width = 0, height = 0;                // the size the compositor asked for, in device pixels
    int bufferWidth = 0, bufferHeight = 0;    // the buffers' size
    bool configured = false;
    bool* closed = nullptr;    // the program's: a close request ends it
    Buffer buffers[kBuffers];  // made when first needed
    int last = 0;              // the buffer drawn last, which holds the whole trail
};

struct Counts {
    long frames = 0, other = 0, third = 0, none = 0;
};

struct App {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<Window>> windows;
    bool closed = false;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* app = static_cast<App*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4) {
        app->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        app->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        app->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Version 2 for the scale; outputs that come later are not the floor's concern.
        auto output = std::make_unique<Output>();
        output->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
        app->outputs.push_back(std::move(output));
    }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}
void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* output = static_cast<Output*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) output->modeWidth = width, output->modeHeight = height;
}
void OnOutputDone(void*, wl_output*) {}
void OnScale(void* data, wl_output*, int32_t scale) { static_cast<Output*>(data)->scale = std::max(1, scale); }
const wl_output_listener kOutputListener{OnGeometry, OnMode, OnOutputDone, OnScale, nullptr, nullptr};

void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener{OnPing};

void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* w = static_cast<Window*>(data);
    xdg_surface_ack_configure(surface, serial);
    const Output& o = *w->output;
    // sway answers a full-screen request with 0 x 0 until the window maps: the output's mode then.
    w->width = w->offeredWidth > 0 ? w->offeredWidth * o.scale : o.modeWidth;
    w->height = w->offeredHeight > 0 ? w->offeredHeight * o.scale : o.modeHeight;
    w->configured = true;
}
const xdg_surface_listener kXdgSurfaceListener{OnSurfaceConfigure};

void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* w = static_cast<Window*>(data);
    w->offeredWidth = width;
    w->offeredHeight = height;
}
void OnToplevelClose(void* data, xdg_toplevel*) { *static_cast<Window*>(data)->closed = true; }
void OnBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener{OnToplevelConfigure, OnToplevelClose, OnBounds, OnCapabilities};

void OpenWindow(App& app, Output& output) {
    auto w = std::make_unique<Window>();
    w->output = &output;
    w->closed = &app.closed;
    w->surface = wl_compositor_create_surface(app.compositor);
    w->xdgSurface = xdg_wm_base_get_xdg_surface(app.wmBase, w->surface);
    xdg_surface_add_listener(w->xdgSurface, &kXdgSurfaceListener, w.get());
    w->toplevel = xdg_surface_get_toplevel(w->xdgSurface);
    xdg_toplevel_add_listener(w->toplevel, &kToplevelListener, w.get());
    xdg_toplevel_set_title(w->toplevel, "velquine wl floor");
    xdg_toplevel_set_app_id(w->toplevel, "velquine-wl-floor");
    xdg_toplevel_set_fullscreen(w->toplevel, output.output);
    wl_surface_set_buffer_scale(w->surface, output.scale);
    wl_surface_commit(w->surface);
    app.windows.push_back(std::move(w));
}

// The window's first buffer at its new size, the backdrop and nothing else, shown whole.
void Fill(const App& app, Window& w) {
    for (Buffer& b : w.buffers) DropBuffer(b);
    w.bufferWidth = w.width;
    w.bufferHeight = w.height;
    w.last = 0;
    Buffer& b = w.buffers[0];
    MakeBuffer(app.shm, b, w.width, w.height);
    std::fill(b.pixels, b.pixels + b.bytes / 4, kBackdrop);
    wl_surface_attach(w.surface, b.buffer, 0, 0);
    wl_surface_damage_buffer(w.surface, 0, 0, w.width, w.height);
    wl_surface_commit(w.surface);
    b.busy = true;
}

void CopyRect(const Window& w, uint32_t* dst, const uint32_t* src, Rect r) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        const size_t at = static_cast<size_t>(y) * w.bufferWidth + r.x;
        std::memcpy(dst + at, src + at, static_cast<size_t>(r.w) * 4);
    }
}

void Remember(Buffer& b, Rect r) {
    if (!b.buffer) return;  // a buffer not yet made copies everything when it is
    if (b.missed.size() < kMaxMissed) {
        b.missed.push_back(r);
        return;
    }
    Rect all = r;
    for (const Rect& m : b.missed) all = Bounds(all, m);
    b.missed.assign(1, all);
}

// The buffer a frame at `r` may be drawn into, brought up to date; nullptr when all are held.
// The one drawn last holds the whole trail; another takes from it what it missed.
Buffer* FreeBuffer(const App& app, Window& w, Rect r, Counts& counts) {
    Buffer& last = w.buffers[w.last];
    if (!last.busy) return &last;
    int pick = -1;
    for (int i = 0; i < kBuffers && pick < 0; ++i)
        if (i != w.last && w.buffers[i].buffer && !w.buffers[i].busy) pick = i;
    for (int i = 0; i < kBuffers && pick < 0; ++i)
        if (!w.buffers[i].buffer) {
            MakeBuffer(app.shm, w.buffers[i], w.bufferWidth, w.bufferHeight);
            w.buffers[i].missed.assign(1, Rect{0, 0, w.bufferWidth, w.bufferHeight});
            pick = i;
        }
    if (pick < 0) {
        ++counts.none;
        return nullptr;
    }
    ++counts.other;
    if (std::count_if(std::begin(w.buffers), std::end(w.buffers), [](const Buffer& b) { return b.busy; }) >= 2)
        ++counts.third;
    Buffer& b = w.buffers[pick];
    std::vector<Rect> parts;
    for (const Rect& m : b.missed) Subtract(m, r, parts);
    for (const Rect& p : parts) CopyRect(w, b.pixels, last.pixels, p);
    b.missed.clear();
    w.last = pick;
    return &b;
}

struct Motion {
    int x = 0, y = 0, stepX = 45, stepY = 40;  // twips
    // A bounce only turns the next move; the position is never clamped.
    void Step(int width, int height) {
        x += stepX;
        y += stepY;
        if (y >= height * kTwipsPerPixel - kDrawHeight || y <= 0) stepY = -stepY;
        if (x >= width * kTwipsPerPixel - kDrawWidth || x <= 0) stepX = -stepX;
    }
    int Pixel(int twips) const { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
};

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
    if (!app.compositor || !app.shm || !app.wmBase || app.outputs.empty())
        Fail("the compositor lacks wl_compositor 4, wl_shm, xdg_wm_base or an output");
    xdg_wm_base_add_listener(app.wmBase, &kWmBaseListener, nullptr);
    for (auto& o : app.outputs) wl_output_add_listener(o->output, &kOutputListener, o.get());
    wl_display_roundtrip(display);

    for (auto& o : app.outputs) OpenWindow(app, *o);
    auto allConfigured = [&] {
        return std::all_of(app.windows.begin(), app.windows.end(),
                           [](const auto& w) { return w->configured && w->width > 0 && w->height > 0; });
    };
    while (!allConfigured())
        if (wl_display_dispatch(display) < 0) Fail("the connection failed before the windows showed");
    for (auto& w : app.windows) Fill(app, *w);

    Window& first = *app.windows.front();
    const std::vector<uint32_t> picture = MakePicture();
    Motion motion;
    Counts counts;
    auto frame = [&] {
        Motion next = motion;
        next.Step(first.bufferWidth, first.bufferHeight);
        const Rect r = Intersect({next.Pixel(next.x), next.Pixel(next.y), kPictureWidth, kPictureHeight},
                                 {0, 0, first.bufferWidth, first.bufferHeight});
        Buffer* b = FreeBuffer(app, first, r, counts);
        if (!b) return;  // a frame that finds no buffer free waits for the next tick
        motion = next;
        ++counts.frames;
        if (r.Empty()) return;
        for (int y = 0; y < r.h; ++y)
            std::memcpy(b->pixels + static_cast<size_t>(r.y + y) * first.bufferWidth + r.x,
                        picture.data() + static_cast<size_t>(r.y + y - next.Pixel(next.y)) * kPictureWidth +
                            (r.x - next.Pixel(next.x)),
                        static_cast<size_t>(r.w) * 4);
        for (int i = 0; i < kBuffers; ++i)
            if (i != first.last) Remember(first.buffers[i], r);
        wl_surface_attach(first.surface, b->buffer, 0, 0);
        wl_surface_damage_buffer(first.surface, r.x, r.y, r.w, r.h);
        wl_surface_commit(first.surface);
        b->busy = true;
    };

    const int timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timerFd < 0) Fail("timerfd_create failed");
    const itimerspec period{{frameMs / 1000, (frameMs % 1000) * 1000000}, {frameMs / 1000, (frameMs % 1000) * 1000000}};
    timerfd_settime(timerFd, 0, &period, nullptr);

    // The socket is watched only for a write that did not fit (POLLOUT) and for its end; what
    // the compositor sends waits in it until the next tick.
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
        if (!fds[0].revents) continue;
        uint64_t expirations = 0;
        if (read(timerFd, &expirations, sizeof expirations) != sizeof expirations) continue;
        readEvents();
        for (auto& w : app.windows)
            if (w->width != w->bufferWidth || w->height != w->bufferHeight) Fill(app, *w);
        // A late wake-up draws one frame, not the ones it missed, as the saver's pacer does.
        frame();
    }
    std::fprintf(stderr,
                 "velquine_bench_wl_floor: %ld frames, %ld into another buffer than the last, %ld of them with two "
                 "held, %ld ticks with all held\n",
                 counts.frames, counts.other, counts.third, counts.none);

    for (auto& w : app.windows) {
        for (Buffer& b : w->buffers) DropBuffer(b);
        xdg_toplevel_destroy(w->toplevel);
        xdg_surface_destroy(w->xdgSurface);
        wl_surface_destroy(w->surface);
    }
    wl_display_flush(display);
    wl_display_disconnect(display);
    close(timerFd);
    close(signalFd);
    return 0;
}
