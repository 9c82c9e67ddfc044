// SPDX-License-Identifier: MIT
#include "qtbackend/wayland/SocketLock.h"

#include "qtbackend/wayland/WaylandLink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// A lock file: a plain file of ours, opened without following a link.
int OpenLockFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

int FlockRetrying(int fd, int operation) {
    int rc;
    do rc = flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace

SocketLock::~SocketLock() {
    if (primary_ >= 0) close(primary_);
    if (presence_ >= 0) close(presence_);
}

// The files lie in the socket's folder, which is the user's own runtime folder. Without a
// socket there is no display, which the window system's check says itself; a folder that is not
// the user's alone, or files that cannot be had, leave the program without the lock, said once.
bool SocketLock::OpenFiles() {
    if (opened_) return presence_ >= 0;
    opened_ = true;
    std::string why;
    const std::string socket = WaylandSocketPath(why);
    struct stat st{}, folder{};
    if (socket.empty() || stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    const std::string dir = socket.substr(0, socket.rfind('/'));
    if (lstat(dir.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && folder.st_uid == getuid() &&
        (folder.st_mode & 022) == 0) {
        const std::string base =
            dir + "/velquine-wayland-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
        primary_ = OpenLockFile(base + ".lock");
        presence_ = primary_ >= 0 ? OpenLockFile(base + ".presence") : -1;
    }
    if (presence_ >= 0) return true;
    if (primary_ >= 0) close(primary_);
    primary_ = -1;
    std::fprintf(stderr, "velquine: no safe place for the one-copy lock: running without it\n");
    return false;
}

bool SocketLock::AnotherCopyRuns() {
    if (!OpenFiles()) return false;
    if (holdsPrimary_) return false;
    if (primary_ < 0 || FlockRetrying(primary_, LOCK_EX | LOCK_NB) != 0) {
        if (primary_ >= 0) close(primary_);
        primary_ = -1;
        return true;
    }
    holdsPrimary_ = true;
    const bool others = FlockRetrying(presence_, LOCK_EX | LOCK_NB) != 0;
    if (!others) FlockRetrying(presence_, LOCK_UN);  // only a test: nobody held it
    return others;
}

void SocketLock::RegisterRunningCopy() {
    if (holdsPrimary_ || registered_) return;
    if (!OpenFiles()) return;
    registered_ = true;
    FlockRetrying(presence_, LOCK_SH);
}
