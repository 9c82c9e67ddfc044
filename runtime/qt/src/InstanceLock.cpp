// SPDX-License-Identifier: MIT
#include "qtbackend/InstanceLock.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder we may keep locks in: ours alone, a real folder and not a link to one.
bool SafeFolder(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    // The mask refuses every group and other permission: mode 0700 passes, while 0755 leaves 055
    // and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    std::string name = display ? display : "";
    // A slash left in the name would lead the path out of the lock folder. ":0.1" becomes "_0.1".
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) c = '_';
    return name.empty() ? "none" : name;
}

int OpenLockFile(const std::string& folder, const char* kind) {
    const std::string path = folder + "/velquine-" + DisplayName() + "." + kind;
    // A flock belongs to the open file, so without close-on-exec a program started from this one
    // could keep it held.
    return open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int FlockRetrying(int fd, int operation) {
    int rc;
    do rc = flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace

InstanceLock::~InstanceLock() {
    if (primary_ >= 0) close(primary_);
    if (presence_ >= 0) close(presence_);
}

std::string InstanceLock::LockFolder() {
    if (const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR"); runtimeDir && *runtimeDir) {
        if (SafeFolder(runtimeDir)) return runtimeDir;
    }
    const std::string folder = "/tmp/velquine-" + std::to_string(getuid());
    // A folder left by an earlier run will do, once SafeFolder has checked it below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return SafeFolder(folder) ? folder : std::string();
}

// Tests two locks. One copy holds "lock" exclusively until its destructor; copies running beside
// it share "presence", so they are still noticed after the holder of "lock" has gone. With no
// usable folder or file the answer is false.
bool InstanceLock::AnotherCopyRuns() {
    const std::string folder = LockFolder();
    if (folder.empty()) return false;
    if (primary_ < 0) primary_ = OpenLockFile(folder, "lock");
    if (primary_ < 0) return false;
    if (FlockRetrying(primary_, LOCK_EX | LOCK_NB) != 0) {
        close(primary_);
        primary_ = -1;
        return true;
    }
    const int presence = OpenLockFile(folder, "presence");
    if (presence < 0) return false;
    const bool others = FlockRetrying(presence, LOCK_EX | LOCK_NB) != 0;
    close(presence);  // closing drops our exclusive test lock
    return others;
}

void InstanceLock::RegisterRunningCopy() {
    if (primary_ >= 0 || presence_ >= 0) return;
    const std::string folder = LockFolder();
    if (folder.empty()) return;
    presence_ = OpenLockFile(folder, "presence");
    // Shared, so that many copies can hold it at once, while any one of them makes the exclusive
    // test in AnotherCopyRuns fail.
    if (presence_ >= 0) FlockRetrying(presence_, LOCK_SH);
}

