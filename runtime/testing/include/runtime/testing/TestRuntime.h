// SPDX-License-Identifier: MIT
#pragma once
// Start-ups inside a test process: the runtime opened once for all tests (headless where the
// backend can be), a start-up procedure run as the program would run it, and a fresh start
// between tests.
#include <string>
#include <vector>

// Opens the runtime's backend for the tests; false when it cannot (with the reason on stderr).
bool StartRuntimeForTests(int& argc, char** argv);
// Destroys every form and the backend, before the process ends.
void EndRuntimeForTests();

struct StartupOutcome {
    enum class Kind { Returned, Ended, Error } kind = Kind::Returned;
    int errorNumber = 0;                   // with Kind::Error
    std::vector<std::string> loadedForms;  // forms loaded when the start-up procedure finished
};
// Runs `startup` with this command line as RunProgram would, without the runtime's own loop.
StartupOutcome RunStartupForTest(const std::string& commandLine, void (*startup)());

// Destroys every form instance and sets the program's state back to a fresh start; the
// minimum frame time stays as it was set.
void ResetProgramForTest();

// The minimum frame time of PumpEvents; 0 turns pacing off.
void SetMinimumFrameTime(int milliseconds);
