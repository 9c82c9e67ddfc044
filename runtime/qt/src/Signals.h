// SPDX-License-Identifier: MIT
#pragma once
// SIGTERM, SIGINT and SIGHUP become a request to close every loaded form, handled like any
// other event, so the program ends the way its forms end it. They are caught from before main
// on; one that came before the event loop is read at its first pass.
#include <functional>

// Once per process, once the application object exists; `onSignal` runs from the event loop.
void InstallEndSignals(std::function<void()> onSignal);
// The pipe that a signal makes readable, for a wait of the program's own; -1 when there is none.
int EndSignalFd();
