// SPDX-License-Identifier: MIT
#include "qtbackend/x11/InstanceLock.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A folder we may keep locks in: ours alone, a real folder and not a link to one.
bool SafeFolder(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string FileNamePart(std::string text) {
    for (char& c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) c = '_';
    return text;
}

// The display itself, whatever the spelling of $DISPLAY: ":7", ":7.0", "unix:7" and "unix/:7"
// all name display 7 of this machine, and its screens are one display. A name that is no
// display name keys the lock by its text.
std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "none";
    char* host = nullptr;
    int number = 0;
    int screen = 0;
    if (xcb_parse_display(display, &host, &number, &screen) == 0) return FileNamePart(display);
    std::string name = host ? host : "";
    std::free(host);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "unix") name.clear();
    return FileNamePart(name + ":" + std::to_string(number));
}

// Where the locks may live, in the order tried: the user's runtime folder, a folder of the
// user's own in /tmp, and one in the home folder (whose lock names carry the
// machine's name, since a home can be shared by machines whose displays are not the same).
struct Place {
    std::string folder;
    std::string prefix;  // of the lock files' names
    bool make = false;   // the folder, and the one it is in, are made when missing
};

std::string MachineName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !*name) return "localhost";
    return FileNamePart(name);
}

std::vector<Place> Places() {
    std::vector<Place> places;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) places.push_back({dir, "velquine-", false});
    places.push_back({"/tmp/velquine-" + std::to_string(getuid()), "velquine-", true});
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        places.push_back({std::string(home) + "/.cache/velquine", "velquine-" + MachineName() + "-", true});
    return places;
}

bool Prepare(const Place& place) {
    if (place.make) {
        mkdir(place.folder.substr(0, place.folder.rfind('/')).c_str(), 0700);  // ~/.cache, perhaps
        if (mkdir(place.folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return SafeFolder(place.folder);
}

// A lock file: a plain file of ours, opened without following a link.
int OpenLockFile(const Place& place, const char* kind) {
    const std::string path = place.folder + "/" + place.prefix + DisplayName() + "." + kind;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat st {};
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

InstanceLock::~InstanceLock() {
    if (primary_ >= 0) close(primary_);
    if (presence_ >= 0) close(presence_);
}

std::string InstanceLock::LockFolder() {
    for (const Place& place : Places())
        if (Prepare(place)) return place.folder;
    return {};
}

// The first place where both lock files can be had; every copy with the same environment
// finds the same one. None at all is said once, and the program runs without the lock.
bool InstanceLock::OpenFiles() {
    if (opened_) return presence_ >= 0;
    opened_ = true;
    for (const Place& place : Places()) {
        if (!Prepare(place)) continue;
        const int primary = OpenLockFile(place, "lock");
        if (primary < 0) continue;
        const int presence = OpenLockFile(place, "presence");
        if (presence < 0) {
            close(primary);
            continue;
        }
        primary_ = primary;
        presence_ = presence;
        return true;
    }
    std::fprintf(stderr, "velquine: no safe place for the one-copy lock: running without it\n");
    return false;
}

bool InstanceLock::AnotherCopyRuns() {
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

void InstanceLock::RegisterRunningCopy() {
    if (holdsPrimary_ || registered_) return;
    if (!OpenFiles()) return;
    registered_ = true;
    FlockRetrying(presence_, LOCK_SH);
}
