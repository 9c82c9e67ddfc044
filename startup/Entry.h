// SPDX-License-Identifier: MIT
#pragma once
// The program's entry point, apart from main() so that tests can drive it.

// Turns the process's arguments (and a screen-saver host's environment) into the runtime's
// start options, hands the runtime the program's description and Main, and returns the exit
// status.
int RunVelquine(int& argc, char** argv);
