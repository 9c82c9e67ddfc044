// SPDX-License-Identifier: MIT
#pragma once
// The program's entry point, apart from main() so that tests can drive it.

// Turns the start into the runtime's start options (on Linux the process's arguments and a
// screen-saver host's environment, on Windows the raw command line), hands the runtime the
// program's description and Main, and returns the exit status.
int RunVelquine(int& argc, char** argv);
