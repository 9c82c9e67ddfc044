// SPDX-License-Identifier: MIT
#pragma once
// The Linux previous-instance test, over two lock files per user and display.
//
// The first copy to start holds the primary lock, exclusively, for as long as it runs. A copy
// that stays running without it (a settings box opened while another copy runs) holds the
// presence lock, shared. Another copy runs exactly when the primary lock is taken, or when the
// presence lock is. The kernel drops a dead copy's locks, so a crash leaves nothing stale.
#include "backend/Services.h"

#include <string>

class InstanceLock : public InstanceService {
public:
    ~InstanceLock() override;
    bool AnotherCopyRuns() override;
    // Called once the program stays running after Main: registers it on the presence lock.
    void RegisterRunningCopy();

    // The folder of the locks: $XDG_RUNTIME_DIR, or /tmp/velquine-UID made with mode 0700.
    // Empty when no safe folder can be had.
    static std::string LockFolder();

private:
    int primary_ = -1;
    int presence_ = -1;
};
