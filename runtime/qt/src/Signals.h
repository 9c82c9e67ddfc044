// SPDX-License-Identifier: MIT
#pragma once
// SIGTERM, SIGINT and SIGHUP become a request to close every loaded form, handled like any
// other event, so the program ends the way its forms end it.
#include <functional>

// Once per process; `onSignal` runs from the event loop.
void InstallEndSignals(std::function<void()> onSignal);
// The pipe that a signal makes readable, for a wait of the program's own; -1 before.
int EndSignalFd();
