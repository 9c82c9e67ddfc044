// SPDX-License-Identifier: MIT
#include "watcher/IdleWatcher.h"

#include "ChooseIdleSource.h"
#include "EventLoop.h"
#include "SaverProcess.h"
#include "Signals.h"

#include <cstdio>

// Chooses a way to learn that the user is idle, then runs one loop that ties it to the saver: an
// idle report starts the saver, SIGCHLD reaps it, and another watched signal or the end of the
// session stops the loop with the status to return. Without a source it returns the choice's
// status before a loop exists.
int WatchIdle(const std::string& saver, int seconds) {
    // Blocked first, so that a signal that comes while the session is asked is not lost.
    SignalReader signals;
    IdleChoice choice = ChooseIdleSource(seconds);
    if (!choice.source) {
        std::fprintf(stderr, "%s\n", choice.line.c_str());
        return choice.status;
    }
    std::fprintf(stderr, "velquine: the saver comes on after %d s without input, through %s\n", seconds,
                 choice.source->Way().c_str());
    EventLoop loop;
    SaverProcess savers(saver);
    loop.Add({signals.fd(), [](int&) -> short { return POLLIN; },
              [&](short revents) {
                  if (!revents) return;
                  // One wake can stand for several signals, so they are read until Next gives 0.
                  while (const int s = signals.Next()) {
                      if (s == SIGCHLD) savers.Reap();
                      else loop.End(0);
                  }
              }});
    choice.source->Watch(loop, {[&] { savers.Start(); },
                                [&](int status, const std::string& line) {
                                    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
                                    loop.End(status);
                                }});
    return loop.Run();
}
