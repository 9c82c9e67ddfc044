// SPDX-License-Identifier: MIT
#pragma once
// What the benchmarks' plain programs share: a failure in one line, their command line, and
// the end signals through a descriptor, so that each loop ends where it chooses.
#include <sys/signalfd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace floor_program {

inline const char* name = "velquine_bench";

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", name, what);
    std::exit(1);
}

// --frame-ms N (1 to 1,000, 20 by default), and --direct where `direct` is given.
inline long FrameMs(int argc, char** argv, bool* direct = nullptr) {
    long frameMs = 20;
    for (int i = 1; i < argc; ++i) {
        if (direct && std::strcmp(argv[i], "--direct") == 0) *direct = true;
        else if (std::strcmp(argv[i], "--frame-ms") == 0 && i + 1 < argc) frameMs = std::atol(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s%s [--frame-ms N]\n", argv[0], direct ? " [--direct]" : "");
            std::exit(2);
        }
    }
    if (frameMs < 1 || frameMs > 1000) Fail("the frame time is 1 to 1,000 ms");
    return frameMs;
}

// SIGTERM and SIGINT, blocked, as a descriptor that becomes readable when one comes.
inline int StopSignalFd() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    if (sigprocmask(SIG_BLOCK, &stopSignals, nullptr) != 0) Fail("sigprocmask failed");
    const int fd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (fd < 0) Fail("signalfd failed");
    return fd;
}

}  // namespace floor_program
