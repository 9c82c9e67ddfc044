// SPDX-License-Identifier: MIT
#pragma once
// SIGTERM, SIGINT and SIGHUP end the program with status 0 from before its libraries start:
// until the event loop takes them (InstallEndSignals) at once, then as a request to close every
// loaded form, handled like any other event, so that the program ends the way its forms end
// it (the pointer shown again, the screen let go).
#include <functional>

// Once per process, once the application object exists; `onSignal` runs from the event loop.
void InstallEndSignals(std::function<void()> onSignal);
// The pipe that a signal makes readable, for a wait of the program's own; -1 when there is none.
int EndSignalFd();
