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

void OnSignal(int) {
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

// Before main: the start-up (Qt's above all, tens of milliseconds) is no time in which an end
// signal may still kill the program. One that comes meanwhile waits in the pipe until the event
// loop reads it, and ends the program as every later one does. The end signals are ours to
// handle, so one that the starting program left blocked is let through.
const bool caught = [] {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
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
    return true;
}();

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
}
