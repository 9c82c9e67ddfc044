// SPDX-License-Identifier: MIT
// The saver's unpaced frame without the saver around it: copy the picture's rectangle, already
// scaled, into a full-screen backing image in shared memory, and have the server put that
// rectangle on a full-screen window (MIT-SHM), frame after frame as fast as it goes. The next
// frame writes only after the server has said it is done reading (its completion event), as
// any correct program writing shared memory must. The picture moves and bounces as the
// saver's does, at 15 twips per pixel. (The paced saver's floor is floor.cpp's.)
//
//     velquine_bench_shm WARMUP FRAMES     prints "frame-us MEAN" over FRAMES frames
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kTwipsPerPixel = 15;
// The drawn size, rounded to whole pixels as the saver's runtime rounds it: 213 x 307.
constexpr int kPictureWidth = (2 * 3200 + kTwipsPerPixel) / (2 * kTwipsPerPixel);
constexpr int kPictureHeight = (2 * 4600 + kTwipsPerPixel) / (2 * kTwipsPerPixel);

struct Motion {
    int x = 0, y = 0, stepX = 45, stepY = 40;  // twips
    void Step(int screenW, int screenH) {
        y += stepY;
        x += stepX;
        if (y >= screenH - 4600 || y <= 0) stepY = -stepY;
        if (x >= screenW - 3200 || x <= 0) stepX = -stepX;
    }
};

int Round(double v) { return static_cast<int>(v + 0.5); }

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "velquine_bench_shm: %s\n", what);
    std::exit(1);
}

void WaitForCompletion(xcb_connection_t* c, uint8_t completionEvent) {
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const uint8_t type = e->response_type & 0x7F;
        std::free(e);
        if (type == completionEvent) return;
        if (type == 0) Fail("X error");
    }
    Fail("the X connection broke");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WARMUP FRAMES\n", argv[0]);
        return 2;
    }
    const long warmup = std::atol(argv[1]), frames = std::atol(argv[2]);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) Fail("cannot open the display");
    const xcb_query_extension_reply_t* shmExt = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shmExt || !shmExt->present) Fail("no MIT-SHM");
    const uint8_t completion = shmExt->first_event + XCB_SHM_COMPLETION;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;

    // A full-screen window of our own, on top, unmanaged, like the saver's.
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, static_cast<uint16_t>(w),
                      static_cast<uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);

    // The backing image in shared memory, and the picture at its drawn size.
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0) Fail("shmget failed");
    auto* backing = static_cast<uint32_t*>(shmat(shmId, nullptr, 0));
    shmctl(shmId, IPC_RMID, nullptr);  // gone once both sides have detached
    if (backing == reinterpret_cast<void*>(-1)) Fail("shmat failed");
    for (size_t i = 0; i < bytes / 4; ++i) backing[i] = 0x00AAD2FAu & static_cast<uint32_t>(i * 2654435761u);
    std::vector<uint32_t> picture(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 40503u);
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    xcb_shm_attach(c, seg, static_cast<uint32_t>(shmId), 0);

    auto put = [&](int x, int y, int pw, int ph) {
        xcb_shm_put_image(c, window, gc, static_cast<uint16_t>(w), static_cast<uint16_t>(h), static_cast<uint16_t>(x),
                          static_cast<uint16_t>(y), static_cast<uint16_t>(pw), static_cast<uint16_t>(ph),
                          static_cast<int16_t>(x), static_cast<int16_t>(y), screen->root_depth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 1, seg, 0);
        xcb_flush(c);
        WaitForCompletion(c, completion);
    };
    put(0, 0, w, h);

    Motion m;
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    for (long f = 0; f < warmup + frames; ++f) {
        if (f == warmup) start = Clock::now();
        m.Step(w * kTwipsPerPixel, h * kTwipsPerPixel);
        const int x = Round(m.x / double(kTwipsPerPixel)), y = Round(m.y / double(kTwipsPerPixel));
        const int pw = std::min(kPictureWidth, w - x), ph = std::min(kPictureHeight, h - y);
        if (pw <= 0 || ph <= 0) continue;
        for (int row = 0; row < ph; ++row)
            std::memcpy(backing + static_cast<size_t>(y + row) * w + x,
                        picture.data() + static_cast<size_t>(row) * kPictureWidth, static_cast<size_t>(pw) * 4);
        put(x, y, pw, ph);
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    std::printf("frame-us %.2f\n", us / static_cast<double>(frames));
    xcb_shm_detach(c, seg);
    shmdt(backing);
    xcb_disconnect(c);
    return 0;
}
