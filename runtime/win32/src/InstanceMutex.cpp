// SPDX-License-Identifier: MIT
#include "win32backend/InstanceMutex.h"

// Finds out whether another copy runs by trying to create the primary mutex, which this copy keeps
// if it was first. Constructing only stores the names; the handles come with the later calls and
// are closed by the destructor.
InstanceMutex::InstanceMutex() : InstanceMutex("Local\\velquine.primary", "Local\\velquine.presence") {}

InstanceMutex::InstanceMutex(const char* primaryName, const char* presenceName)
    : primaryName_(primaryName), presenceName_(presenceName) {}

InstanceMutex::~InstanceMutex() {
    if (primary_) CloseHandle(primary_);
    if (presence_) CloseHandle(presence_);
}

bool InstanceMutex::AnotherCopyRuns() {
    // Once held, the primary is not created again: this copy's own mutex would look like
    // another's.
    if (!primary_) {
        HANDLE primary = CreateMutexA(nullptr, FALSE, primaryName_);
        if (!primary) return false;
        // Made before: another copy holds it; this one must not keep it alive.
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(primary);
            return true;
        }
        primary_ = primary;
    }
    HANDLE presence = OpenMutexA(SYNCHRONIZE, FALSE, presenceName_);
    if (!presence) return false;
    CloseHandle(presence);
    return true;
}

void InstanceMutex::RegisterRunningCopy() {
    // A copy that holds the primary is already visible through it.
    if (primary_ || presence_) return;
    presence_ = CreateMutexA(nullptr, FALSE, presenceName_);
}
