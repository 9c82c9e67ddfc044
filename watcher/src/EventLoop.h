// SPDX-License-Identifier: MIT
#pragma once
// The watcher's one thread: it sleeps in poll() on its connections until one of them has
// something, with no time limit unless a connection asks for one (sd-bus does only while a
// call of its own is pending), so that waiting costs no wake-up.
#include <poll.h>

#include <functional>
#include <vector>

class EventLoop {
public:
    struct Watch {
        int fd = -1;
        // Before each wait: sends what is queued, handles what was already read, and says
        // what to wait for (POLLIN, POLLOUT) and for how long at most (-1: no limit).
        std::function<short(int& timeoutMs)> prepare;
        // After the wait, with what came on fd (0 when the wait ended for another reason).
        std::function<void(short revents)> ready;
    };

    void Add(Watch watch);
    // Runs until End(); its status.
    int Run();
    // Ends Run() once the handler that calls it returns.
    void End(int status);

private:
    std::vector<Watch> watches_;
    bool ended_ = false;
    int status_ = 0;
};
