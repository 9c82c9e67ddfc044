// SPDX-License-Identifier: MIT
#pragma once
// The Wayland part's one bound on a wait: every wait on the compositor, the session bus or
// PipeWire ends at a deadline on this clock, and asks MsLeft how long it may still take.
#include <chrono>
#include <climits>

using WaitClock = std::chrono::steady_clock;
using Deadline = WaitClock::time_point;

// Whole milliseconds to the deadline, as poll() and Qt take a wait: rounded up, so that a wait
// never ends before its deadline, and 0 once it has passed.
inline int MsLeft(Deadline deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - WaitClock::now()).count();
    return left <= 0 ? 0 : left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}
