// SPDX-License-Identifier: MIT
#pragma once
// The one-copy lock of a Wayland display: two lock files beside the compositor's socket, named
// after the socket itself (its device and inode), so that every copy that talks to that
// compositor finds them, however $WAYLAND_DISPLAY names it.
//
// The first copy to start holds the primary lock, exclusively, for as long as it runs. A copy
// that stays running without it (a settings box opened while another copy runs) holds the
// presence lock, shared. Another copy runs exactly when the primary lock is taken, or when the
// presence lock is. The kernel drops a dead copy's locks, so a crash leaves nothing stale.
#include "qtbackend/CopyLock.h"

#include <string>

class SocketLock : public CopyLock {
public:
    ~SocketLock() override;
    bool AnotherCopyRuns() override;
    void RegisterRunningCopy() override;

private:
    bool OpenFiles();
    bool opened_ = false;
    bool holdsPrimary_ = false;
    bool registered_ = false;
    int primary_ = -1;
    int presence_ = -1;
};
