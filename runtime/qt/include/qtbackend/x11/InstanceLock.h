// SPDX-License-Identifier: MIT
#pragma once
// The Linux previous-instance test, over two lock files per user and display.
//
// The first copy to start holds the primary lock, exclusively, for as long as it runs. A copy
// that stays running without it (a settings box opened while another copy runs) holds the
// presence lock, shared. Another copy runs exactly when the primary lock is taken, or when the
// presence lock is. The kernel drops a dead copy's locks, so a crash leaves nothing stale.
// The locks belong to the display (its host and number), however $DISPLAY spells it.
#include "qtbackend/CopyLock.h"

#include <string>

class InstanceLock : public CopyLock {
public:
    ~InstanceLock() override;
    bool AnotherCopyRuns() override;
    // Called once the program stays running after Main: registers it on the presence lock.
    void RegisterRunningCopy() override;

    // The first safe folder for the locks: $XDG_RUNTIME_DIR, else /tmp/velquine-UID,
    // else ~/.cache/velquine, the last two made with mode 0700. Empty when none can be had. A
    // folder whose lock files cannot be opened (read-only, or a link or a folder in their
    // place) is passed over for the next when the locks are taken.
    static std::string LockFolder();

private:
    bool OpenFiles();
    bool opened_ = false;
    bool holdsPrimary_ = false;
    bool registered_ = false;
    int primary_ = -1;
    int presence_ = -1;
};
