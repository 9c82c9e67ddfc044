// SPDX-License-Identifier: MIT
#include "SaverProcess.h"

#include "Signals.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Keeps at most one saver running, with pid_ as the link between starting and reaping. Start sets
// it after a successful spawn and does nothing while it is above 0; Reap puts it back to 0 when
// that child has ended. Reap therefore has to follow a child's end, or later calls of Start would
// do nothing.
extern char** environ;

void SaverProcess::Start() {
    if (Running()) return;
    // The saver gets the signals' usual handling and an open mask: the watcher blocks the
    // ones it reads through its signalfd and ignores SIGPIPE.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    WatcherSignals(defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set count only with these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char saverSwitch[] = "/S";
    char* argv[] = {program_.data(), saverSwitch, nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program_.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "velquine: cannot start the saver %s: %s\n", program_.c_str(), std::strerror(error));
        return;
    }
    pid_ = pid;
}

void SaverProcess::Reap() {
    for (;;) {
        int status = 0;
        // Several SIGCHLDs can merge into one, so the loop collects until waitpid gives 0 (the
        // children left still run) or -1 (there are none).
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0) return;
        if (pid != pid_) continue;
        pid_ = 0;
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "velquine: the saver ended on signal %d (%s)\n", WTERMSIG(status),
                         strsignal(WTERMSIG(status)));
    }
}
