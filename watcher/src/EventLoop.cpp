// SPDX-License-Identifier: MIT
#include "EventLoop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void EventLoop::Add(Watch watch) { watches_.push_back(std::move(watch)); }

// The first status stands; later calls change nothing.
void EventLoop::End(int status) {
    if (ended_) return;
    ended_ = true;
    status_ = status;
}

// `fds` is sized once and shares its indexes with `watches_`, so each Add must come before Run.
int EventLoop::Run() {
    std::vector<pollfd> fds(watches_.size());
    while (!ended_) {
        int timeout = -1;
        for (size_t i = 0; i < watches_.size() && !ended_; ++i) {
            int limit = -1;
            fds[i] = {watches_[i].fd, watches_[i].prepare(limit), 0};
            // The shortest limit wins: -1, 200 and 50 give 50.
            if (limit >= 0 && (timeout < 0 || limit < timeout)) timeout = limit;
        }
        if (ended_) break;
        if (poll(fds.data(), fds.size(), timeout) < 0) {
            // A signal cut the wait short: `revents` tells nothing, so each watch prepares afresh.
            if (errno == EINTR) continue;
            std::fprintf(stderr, "velquine: cannot wait for the session: %s\n", std::strerror(errno));
            return 1;
        }
        for (size_t i = 0; i < watches_.size() && !ended_; ++i) watches_[i].ready(fds[i].revents);
    }
    return status_;
}
