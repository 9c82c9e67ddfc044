// SPDX-License-Identifier: MIT
#include "qtbackend/QuietWait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <poll.h>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Sleeps until the Qt event loop is woken, a signal descriptor becomes readable or the time runs
// out, without running the loop meanwhile. Start finds the loop's wake-up eventfd by listing the
// process's eventfds, waking the loop and seeing which one turns readable. Wait then polls what
// Start stored in wakeFd_, so Start comes first.
std::vector<int> EventDescriptors() {
    std::vector<int> fds;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error)) {
        // A separate error code lets one unreadable link be skipped without ending the walk.
        std::error_code linkError;
        if (std::filesystem::read_symlink(it->path(), linkError) != "anon_inode:[eventfd]" || linkError) continue;
        try {
            fds.push_back(std::stoi(it->path().filename().string()));
        } catch (const std::exception&) {
        }
    }
    return fds;
}

std::vector<int> Readable(const std::vector<int>& fds) {
    std::vector<pollfd> polled;
    for (int fd : fds) polled.push_back({fd, POLLIN, 0});
    std::vector<int> readable;
    if (poll(polled.data(), polled.size(), 0) > 0)
        for (const pollfd& p : polled)
            if (p.revents & POLLIN) readable.push_back(p.fd);
    return readable;
}

}  // namespace

void QuietWait::Start() {
    QAbstractEventDispatcher* loop = QCoreApplication::eventDispatcher();
    if (!loop) return;
    QCoreApplication::processEvents();  // a wake-up already pending is taken
    const std::vector<int> candidates = EventDescriptors();
    const std::vector<int> before = Readable(candidates);
    loop->wakeUp();
    std::vector<int> woken;
    for (int fd : Readable(candidates))
        if (std::find(before.begin(), before.end(), fd) == before.end()) woken.push_back(fd);
    QCoreApplication::processEvents();  // and so is ours
    // The descriptor is taken if it alone turned readable and processing events emptied it again;
    // one left readable would end every wait at once.
    if (woken.size() == 1 && Readable({woken.front()}).empty()) wakeFd_ = woken.front();
}

bool QuietWait::Wait(int milliseconds) {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {signalFd_, POLLIN, 0}};
    const int ms = std::clamp(milliseconds, 0, kLongestWait);
    const timespec timeout{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
    // The count grows on timeouts alone. Readiness or a failed poll gives true at once, as does
    // the kWaitsPerPass-th quiet wait in a row.
    if (ppoll(fds, signalFd_ >= 0 ? 2 : 1, &timeout, nullptr) == 0 && ++quietWaits_ < kWaitsPerPass) return false;
    quietWaits_ = 0;
    return true;
}
