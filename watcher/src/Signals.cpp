// SPDX-License-Identifier: MIT
#include "Signals.h"

#include <sys/signalfd.h>

#include <unistd.h>
#include <initializer_list>

// Makes signals readable from a descriptor that a loop can poll. The set made here is used both to
// block them and to open the signalfd, since a signal left unblocked would still take its usual
// action.
void WatcherSignals(sigset_t& set) {
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&set, s);
}

SignalReader::SignalReader() {
    sigset_t set;
    WatcherSignals(set);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

SignalReader::~SignalReader() {
    if (fd_ >= 0) close(fd_);
}

int SignalReader::Next() {
    signalfd_siginfo info;
    // The descriptor does not block: with no signal pending the read fails, and 0 is no signal's
    // number.
    if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
    return static_cast<int>(info.ssi_signo);
}
