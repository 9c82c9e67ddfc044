// SPDX-License-Identifier: MIT
// The least a saver that does velquine's work can do, as a running program of its own: xcb
// only, everything kept in the X server, nothing waited for.
//
// At start it covers the screen with an override-redirect window, copies the desktop (the root
// with the windows on it) into a server pixmap, tints it there with one AND fill, and puts one
// picture of 213 x 307 pixels, made here from a few colours, into a second pixmap. Then,
// paced by a timerfd every 20 ms, each frame moves the picture as the saver moves it (45 x 40
// twips at 15 twips a pixel, bouncing at the edges, nothing erased) and sends two copy-areas:
// the picture into the backing pixmap, and that rectangle of the backing onto the window. The
// backing is what a correct saver needs to repaint after an exposure: the server keeps no
// copy of a window's contents, and the trail makes them depend on every frame before. The GCs
// have graphics exposures off, so no NoExpose event comes back; no request has a reply, so
// the only wake-ups are the timer's (and an exposure's, should one come).
//
//     velquine_bench_floor [--direct] [--frame-ms N]
//         runs until SIGTERM or SIGINT and ends with status 0; --direct copies the picture
//         straight onto the window and keeps no backing (it could not repaint an exposure),
//         to show what the second copy costs.
#include "FloorProgram.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kTwipsPerPixel = 15;
// The drawn size in twips, and in whole pixels rounded as the saver's runtime rounds it.
constexpr int kDrawWidth = 3200, kDrawHeight = 4600;
constexpr int kPictureWidth = (2 * kDrawWidth + kTwipsPerPixel) / (2 * kTwipsPerPixel);    // 213
constexpr int kPictureHeight = (2 * kDrawHeight + kTwipsPerPixel) / (2 * kTwipsPerPixel);  // 307
constexpr uint32_t kTint = 0xAAD2FA;  // the saver's tint, ANDed into the desktop

struct Motion {
    int x = 0, y = 0, stepX = 45, stepY = 40;  // twips
    // A bounce only turns the next move; the position is never clamped.
    void Step(int screenW, int screenH) {
        y += stepY;
        x += stepX;
        if (y >= screenH - kDrawHeight || y <= 0) stepY = -stepY;
        if (x >= screenW - kDrawWidth || x <= 0) stepX = -stepX;
    }
};

int Round(double v) { return static_cast<int>(v + 0.5); }

using floor_program::Fail;

// A picture with some detail: diagonal bands of four colours and a frame.
std::vector<uint32_t> MakePicture() {
    const uint32_t colours[] = {0xC0392B, 0xF1C40F, 0x27AE60, 0x2980B9};
    std::vector<uint32_t> px(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const bool frame = x < 6 || y < 6 || x >= kPictureWidth - 6 || y >= kPictureHeight - 6;
            px[static_cast<size_t>(y) * kPictureWidth + x] = frame ? 0x202020 : colours[((x + y) / 24) % 4];
        }
    return px;
}

// Puts the picture into the pixmap in strips that fit in a request, once.
void PutPicture(xcb_connection_t* c, xcb_pixmap_t pixmap, xcb_gcontext_t gc, uint8_t depth,
                const std::vector<uint32_t>& px) {
    const size_t maxBytes = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int rowsPerStrip = std::max<int>(1, static_cast<int>(maxBytes / (kPictureWidth * 4)));
    for (int y = 0; y < kPictureHeight; y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, kPictureHeight - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, kPictureWidth, static_cast<uint16_t>(rows), 0,
                      static_cast<int16_t>(y), 0, depth, static_cast<uint32_t>(rows) * kPictureWidth * 4,
                      reinterpret_cast<const uint8_t*>(px.data() + static_cast<size_t>(y) * kPictureWidth));
    }
}

}  // namespace

int main(int argc, char** argv) {
    floor_program::name = "velquine_bench_floor";
    bool direct = false;
    const long frameMs = floor_program::FrameMs(argc, argv, &direct);
    const int signalFd = floor_program::StopSignalFd();

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) Fail("cannot open the display");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24) Fail("needs a screen of depth 24");
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;
    const uint16_t uw = static_cast<uint16_t>(w), uh = static_cast<uint16_t>(h);

    // The desktop, windows included, into the backing pixmap, tinted there. Sent before the
    // window is mapped, so the copy cannot contain it.
    const xcb_pixmap_t backing = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, backing, screen->root, uw, uh);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    {
        // Values in the order of their mask bits.
        const uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
        xcb_create_gc(c, gc, screen->root, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
    }
    xcb_copy_area(c, screen->root, backing, gc, 0, 0, 0, 0, uw, uh);
    const xcb_gcontext_t tint = xcb_generate_id(c);
    {
        const uint32_t values[] = {XCB_GX_AND, kTint, 0};
        xcb_create_gc(c, tint, backing, XCB_GC_FUNCTION | XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        const xcb_rectangle_t all{0, 0, uw, uh};
        xcb_poly_fill_rectangle(c, backing, tint, 1, &all);
    }

    const xcb_pixmap_t picture = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, picture, screen->root, kPictureWidth, kPictureHeight);
    PutPicture(c, picture, gc, screen->root_depth, MakePicture());

    // No background: the server paints nothing at the map; the first exposure draws the
    // backing. Exposures are all the window listens to.
    const xcb_window_t window = xcb_generate_id(c);
    {
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, uw, uh, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
        const char name[] = "velquine floor";  // for the benchmark to find it
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1,
                            name);
    }

    Motion m;
    const int screenTwipsW = w * kTwipsPerPixel, screenTwipsH = h * kTwipsPerPixel;
    // The next frame's rectangle, clipped to the screen; empty once off it.
    auto step = [&] {
        m.Step(screenTwipsW, screenTwipsH);
        const int x = Round(m.x / double(kTwipsPerPixel)), y = Round(m.y / double(kTwipsPerPixel));
        const int pw = std::max(0, std::min(kPictureWidth, w - x)), ph = std::max(0, std::min(kPictureHeight, h - y));
        return xcb_rectangle_t{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(pw),
                               static_cast<uint16_t>(ph)};
    };
    auto frame = [&] {
        const xcb_rectangle_t r = step();
        if (r.width == 0 || r.height == 0) return;
        if (direct) {
            xcb_copy_area(c, picture, window, gc, 0, 0, r.x, r.y, r.width, r.height);
        } else {
            xcb_copy_area(c, picture, backing, gc, 0, 0, r.x, r.y, r.width, r.height);
            xcb_copy_area(c, backing, window, gc, r.x, r.y, r.x, r.y, r.width, r.height);
        }
    };
    // The first frame's picture is in the backing when the window first shows.
    {
        const xcb_rectangle_t r = step();
        xcb_copy_area(c, picture, backing, gc, 0, 0, r.x, r.y, r.width, r.height);
    }
    xcb_map_window(c, window);
    xcb_flush(c);

    const int timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timerFd < 0) Fail("timerfd_create failed");
    const itimerspec period{{frameMs / 1000, (frameMs % 1000) * 1000000}, {frameMs / 1000, (frameMs % 1000) * 1000000}};
    timerfd_settime(timerFd, 0, &period, nullptr);

    auto handle = [&](xcb_generic_event_t* e) {
        const uint8_t type = e->response_type & 0x7F;
        if (type == 0) {
            std::fprintf(stderr, "velquine_bench_floor: X error %d\n",
                         reinterpret_cast<xcb_generic_error_t*>(e)->error_code);
            std::exit(1);
        }
        if (type == XCB_EXPOSE) {
            const auto* x = reinterpret_cast<xcb_expose_event_t*>(e);
            xcb_copy_area(c, backing, window, gc, static_cast<int16_t>(x->x), static_cast<int16_t>(x->y),
                          static_cast<int16_t>(x->x), static_cast<int16_t>(x->y), x->width, x->height);
        }
        std::free(e);
    };

    pollfd fds[] = {{timerFd, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}, {signalFd, POLLIN, 0}};
    for (;;) {
        // Writing can make xcb read too: what it read waits in its queue, not in the socket.
        while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c)) handle(e);
        xcb_flush(c);
        if (xcb_connection_has_error(c)) Fail("the X connection broke");
        if (poll(fds, 3, -1) < 0) continue;  // EINTR: look again
        if (fds[2].revents) break;
        if (fds[1].revents) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) handle(e);
            if (xcb_connection_has_error(c)) Fail("the X connection broke");
        }
        if (fds[0].revents) {
            uint64_t expirations = 0;
            // A late wake-up draws one frame, not the ones it missed, as the saver's pacer does.
            if (read(timerFd, &expirations, sizeof expirations) == sizeof expirations) frame();
        }
    }

    xcb_destroy_window(c, window);
    xcb_free_pixmap(c, picture);
    xcb_free_pixmap(c, backing);
    xcb_free_gc(c, tint);
    xcb_free_gc(c, gc);
    xcb_flush(c);
    xcb_disconnect(c);
    close(timerFd);
    close(signalFd);
    return 0;
}
