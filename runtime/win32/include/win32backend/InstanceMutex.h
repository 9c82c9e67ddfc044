// SPDX-License-Identifier: MIT
#pragma once
// The Windows previous-instance test, over two named mutexes in the session's namespace.
//
// The first copy to start holds the primary mutex for as long as it runs. A copy that stays
// running without it (a settings box opened while another copy runs) holds the presence
// mutex. Another copy runs exactly when the primary exists, or the presence does. A named
// object lives while a handle to it is open, and the kernel closes a dead copy's handles, so a
// crash leaves nothing stale.
#include "backend/Services.h"
#include "winapi/WinTypes.h"

class InstanceMutex : public InstanceService {
public:
    InstanceMutex();  // the names in the session's namespace
    // Names of one's own, for tests that stand for two programs in one process.
    InstanceMutex(const char* primaryName, const char* presenceName);
    ~InstanceMutex() override;
    InstanceMutex(const InstanceMutex&) = delete;
    InstanceMutex& operator=(const InstanceMutex&) = delete;

    bool AnotherCopyRuns() override;
    // Called once the program stays running after Main: shows it as a running copy.
    void RegisterRunningCopy();

private:
    const char* primaryName_;
    const char* presenceName_;
    HANDLE primary_ = nullptr;
    HANDLE presence_ = nullptr;
};
