// SPDX-License-Identifier: MIT
// The entry point on Windows. Windows starts a screen saver with one switch and nothing else:
// the program reads the command line as Windows hands it over, and knows no host's options
// and no host's environment.
#include "startup/Entry.h"

#include "runtime/Program.h"
#include "startup/WindowsCommandLine.h"
#include "startup/modScreenSaver.h"

#include <windows.h>

#include <string>

namespace {

const ProgramDescription kProgram{"velquine", &Main};

}  // namespace

int RunVelquine(int& argc, char** argv) {
    StartOptions options;
    // Not argv: the C runtime splits it at blanks and drops the quotes, so that "/s x" would
    // begin with /s.
    options.commandLine = std::string(ArgumentsAfterProgramName(GetCommandLineA()));
    return RunProgram(argc, argv, kProgram, options);
}
