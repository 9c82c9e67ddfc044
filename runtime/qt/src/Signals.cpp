// SPDX-License-Identifier: MIT
#include "Signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

int signalPipe[2] = {-1, -1};
// Set once the event loop reads the pipe: until then a signal ends the program at once, since
// nothing of it needs undoing yet and the start-up may wait on a window system that is stuck.
volatile sig_atomic_t loopReads = 0;

void OnSignal(int) {
    if (!loopReads) _exit(0);
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto n = write(signalPipe[1], &byte, 1);
    errno = saved;
}

void Drain() {
    char buffer[64];
    while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
}

// Before every other initializer of the process, its libraries' included (the executable's
// pre-initialization, which the dynamic loader runs right after it has bound the libraries):
// from then on an end signal ends the program with status 0, never by the signal's default.
// The end signals are ours to handle, so one that the starting program left blocked is let
// through.
bool caught = false;

void CatchEndSignals(int, char**, char**) {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t ends;
    sigemptyset(&ends);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(sig, &action, nullptr);
        sigaddset(&ends, sig);
    }
    pthread_sigmask(SIG_UNBLOCK, &ends, nullptr);
    // A write to a window system that has gone away must fail, not kill us: the lost
    // connection is then reported, and the program ends with a status of its own.
    signal(SIGPIPE, SIG_IGN);
    caught = true;
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const kCatchEndSignals)(int, char**, char**) = CatchEndSignals;

}  // namespace

int EndSignalFd() { return caught ? signalPipe[0] : -1; }

void InstallEndSignals(std::function<void()> onSignal) {
    static bool installed = false;
    if (!caught || installed) return;
    installed = true;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [onSignal = std::move(onSignal)] {
        Drain();
        onSignal();
    });
    loopReads = 1;
}
