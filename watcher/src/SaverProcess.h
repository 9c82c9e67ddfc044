// SPDX-License-Identifier: MIT
#pragma once
// The savers the watcher starts: `program /S`, one at a time, each reaped when it ends, so
// that neither a second saver nor a zombie piles up however often the user goes idle.
#include <sys/types.h>

#include <string>

class SaverProcess {
public:
    explicit SaverProcess(std::string program) : program_(std::move(program)) {}

    // Starts the saver unless the one started last still runs. A saver that cannot start says
    // why in one line; the next idle time tries again.
    void Start();
    // Reaps every child that ended (on SIGCHLD); a saver that a signal ended says so.
    void Reap();
    bool Running() const { return pid_ > 0; }

private:
    std::string program_;
    pid_t pid_ = 0;
};
