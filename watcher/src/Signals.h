// SPDX-License-Identifier: MIT
#pragma once
// The signals the watcher reads as events, through a signalfd, rather than in handlers:
// SIGTERM, SIGINT and SIGHUP end it, SIGCHLD says a saver ended.
#include <signal.h>

// The set of them.
void WatcherSignals(sigset_t& set);

class SignalReader {
public:
    // Blocks them, ignores SIGPIPE (a connection that closes is seen as its error), and opens
    // the signalfd; fd() is -1 when that fails.
    SignalReader();
    ~SignalReader();
    SignalReader(const SignalReader&) = delete;
    SignalReader& operator=(const SignalReader&) = delete;

    int fd() const { return fd_; }
    // The next signal that came; 0 when none is left.
    int Next();

private:
    int fd_ = -1;
};
