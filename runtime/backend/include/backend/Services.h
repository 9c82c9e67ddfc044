// SPDX-License-Identifier: MIT
#pragma once
// The services the runtime takes from its backend that a test may stand in for, through
// Seam<Service>::Override.
#include "base/Seam.h"
#include "runtime/Types.h"

#include <string>

// The previous-instance test.
struct InstanceService {
    virtual ~InstanceService() = default;
    virtual bool AnotherCopyRuns() = 0;
};

// Modal message boxes; the answer is the button chosen.
struct MessageBoxService {
    virtual ~MessageBoxService() = default;
    virtual Integer Show(const std::string& prompt, Integer buttons, const std::string& title) = 0;
};

// The screen's size in twips, and the pixel's size in twips. In a host's window the screen
// is that window.
struct ScreenMetricsService {
    virtual ~ScreenMetricsService() = default;
    virtual Single Width() = 0;
    virtual Single Height() = 0;
    virtual Single TwipsX() = 0;
    virtual Single TwipsY() = 0;
};
