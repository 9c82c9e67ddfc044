// SPDX-License-Identifier: MIT
// The running saver's frames, timed from inside: the real start-up ("/S" through Main), the
// real saver form on the real X screen ($DISPLAY), pacing off. A pump observer marks each
// frame's end (every 501st pump after the backdrop's one) and stops the saver after the last.
//
//     velquine_bench_frames WARMUP FRAMES
//         prints "frame-us MEAN" over FRAMES frames after WARMUP; the X server has handled
//         every request of those frames when the clock stops.
//     velquine_bench_frames --growth WARMUP FRAMES
//         prints "rss-kb BEFORE AFTER": the resident size after WARMUP frames and after
//         FRAMES more.
#include "runtime/testing/Seams.h"
#include "runtime/testing/TestRuntime.h"
#include "saver/frmSaver.h"
#include "startup/modScreenSaver.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kPumpsPerFrame = 501;

struct NoOtherCopy : InstanceService {
    bool AnotherCopyRuns() override { return false; }
};

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Waits until the X server has handled everything sent so far, on the program's connection.
void SyncWithServer() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

using Clock = std::chrono::steady_clock;

// Frame k ends when pump 1 + 501 k begins: the backdrop pumps once before the first frame.
struct FrameClock : PumpObserver {
    long warmup = 0, frames = 0;
    bool growth = false;
    long pumps = 0;
    Clock::time_point start;
    double elapsedUs = 0;
    long rssBefore = 0, rssAfter = 0;

    void Pumped() override {
        ++pumps;
        if ((pumps - 1) % kPumpsPerFrame != 0) return;
        const long frame = (pumps - 1) / kPumpsPerFrame;
        if (frame == warmup) {
            SyncWithServer();
            rssBefore = ResidentKb();
            start = Clock::now();
        } else if (frame == warmup + frames) {
            SyncWithServer();
            elapsedUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            rssAfter = ResidentKb();
            frmSaver().state.StopSaver = True;  // this frame is the last
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    FrameClock clock;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--growth") == 0) {
        clock.growth = true;
        first = 2;
    }
    if (argc != first + 2) {
        std::fprintf(stderr, "usage: %s [--growth] WARMUP FRAMES\n", argv[0]);
        return 2;
    }
    clock.warmup = std::atol(argv[first]);
    clock.frames = std::atol(argv[first + 1]);

    if (!StartRuntimeForTests(argc, argv)) return 1;
    NoOtherCopy noOtherCopy;
    Seam<InstanceService>::Override instance(noOtherCopy);
    SetMinimumFrameTime(0);
    StartupOutcome outcome;
    {
        Seam<PumpObserver>::Override observer(clock);
        outcome = RunStartupForTest("/S", &Main);
    }
    if (outcome.kind != StartupOutcome::Kind::Ended || clock.elapsedUs <= 0) {
        std::fprintf(stderr, "the saver did not run its frames\n");
        return 1;
    }
    if (clock.growth) std::printf("rss-kb %ld %ld\n", clock.rssBefore, clock.rssAfter);
    else std::printf("frame-us %.2f\n", clock.elapsedUs / static_cast<double>(clock.frames));
    return 0;
}
