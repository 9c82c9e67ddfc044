// SPDX-License-Identifier: MIT
// The start-up of a saver, timed from outside: starts the command and watches one row of the
// screen until the saver's first frame shows there, then ends the command with SIGTERM.
//
//     velquine_bench_first_frame [--colour RRGGBB] COMMAND [ARGS...]
//         prints "exec-ms T0" (CLOCK_MONOTONIC, just before the exec), "first-frame-ms DT"
//         and "status S" (the command's exit status)
//
// The saver's first frame shows the tinted desktop with the first picture at the top-left
// corner (at 15 twips per pixel: 213 x 307 pixels from (3, 3)). It has arrived when, on row
// 150, the pixels right of the picture show the desktop ANDed with the tint and most of the
// pixels inside it show something else. An untinted or blank window satisfies neither. The
// floor program's first frame is the same.
//
// With --colour, the first frame is one solid colour instead (the minimal Qt window's): it
// has arrived when all of the row's pixels that are looked at show it.
#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kRow = 150;
constexpr int kWidth = 480;  // the row's pixels that are looked at
constexpr int kInsideFrom = 10, kInsideTo = 210;
constexpr int kOutsideFrom = 260;
constexpr uint32_t kTint = 0xAAD2FA;  // red, green, blue as the X server lays them out

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::vector<uint32_t> Row(xcb_connection_t* c, xcb_window_t root) {
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, kRow, kWidth, 1, ~0u), nullptr);
    std::vector<uint32_t> row;
    if (!reply) return row;
    const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    for (int x = 0; x < kWidth; ++x) row.push_back(px[x] & 0xFFFFFF);
    std::free(reply);
    return row;
}

bool SolidShows(uint32_t colour, const std::vector<uint32_t>& now) {
    if (now.size() != static_cast<size_t>(kWidth)) return false;
    for (uint32_t px : now)
        if (px != colour) return false;
    return true;
}

bool FirstFrameShows(const std::vector<uint32_t>& desktop, const std::vector<uint32_t>& now) {
    if (now.size() != desktop.size()) return false;
    for (int x = kOutsideFrom; x < kWidth; ++x)
        if (now[x] != (desktop[x] & kTint)) return false;
    int picture = 0;
    for (int x = kInsideFrom; x < kInsideTo; ++x) picture += now[x] != (desktop[x] & kTint) && now[x] != desktop[x];
    return picture * 2 > kInsideTo - kInsideFrom;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    long solid = -1;
    if (argc > 2 && std::strcmp(argv[1], "--colour") == 0) {
        char* end = nullptr;
        solid = std::strtol(argv[2], &end, 16);
        if (end == argv[2] || *end != '\0' || solid < 0 || solid > 0xFFFFFF) solid = -2;
        first = 3;
    }
    if (argc <= first || solid == -2) {
        std::fprintf(stderr, "usage: %s [--colour RRGGBB] COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "velquine_bench_first_frame: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::vector<uint32_t> desktop = Row(c, root);

    const double t0 = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    const double deadline = t0 + 20000;
    double shown = -1;
    int status = 0;
    bool ended = false;
    while (NowMs() < deadline) {
        const std::vector<uint32_t> now = Row(c, root);
        if (solid >= 0 ? SolidShows(static_cast<uint32_t>(solid), now) : FirstFrameShows(desktop, now)) {
            shown = NowMs();
            break;
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        const timespec pause{0, 100000};  // 0.1 ms: fine enough, and leaves the server be
        nanosleep(&pause, nullptr);
    }
    if (!ended) {
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
    }
    std::printf("exec-ms %.3f\n", t0);
    if (shown < 0) {
        std::printf("first-frame-ms none\n");
        return 1;
    }
    std::printf("first-frame-ms %.3f\nstatus %d\n", shown - t0,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
