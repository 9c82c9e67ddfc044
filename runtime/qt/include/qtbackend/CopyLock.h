// SPDX-License-Identifier: MIT
#pragma once
// The one-copy lock of a window system's display, behind the previous-instance test.
#include "backend/Services.h"

class CopyLock : public InstanceService {
public:
    // The program stays running after its start-up: later copies must see it running.
    virtual void RegisterRunningCopy() = 0;
};
