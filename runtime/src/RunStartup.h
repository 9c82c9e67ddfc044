// SPDX-License-Identifier: MIT
#pragma once
// How the runtime calls the program's start-up procedure, for RunProgram and for the tests'
// start-ups alike.

enum class StartupResult { Returned, Ended, Error };

// Calls the start-up procedure and, with runLoop, runs the runtime's loop for as long as a
// form stays loaded. A run-time error is reported before this returns; errorNumber gets its
// number.
StartupResult RunStartup(void (*startup)(), bool runLoop, int& errorNumber);

// Hides every form without running a handler: the program ends.
void CloseAllForms();
