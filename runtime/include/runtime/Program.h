// SPDX-License-Identifier: MIT
#pragma once
// The program: its start, its command line, the previous-instance test and its end.
//
// RunProgram sets the runtime up and calls the start-up procedure. The program then lives for
// as long as a form is loaded and ends as soon as none is, or at EndProgram.
#include "runtime/NativeWindow.h"
#include "runtime/Types.h"

#include <string>

struct ProgramDescription {
    const char* name;   // the program's name, as in error reports
    void (*startup)();  // Main
};

struct StartOptions {
    std::string commandLine;  // the argument text: on Windows as it was handed over, elsewhere joined with blanks
    NativeWindow hostWindow = NativeWindow::None;  // a screen-saver host's window to run in
};

// Ends the process with its exit status: 0 after EndProgram or once no form is loaded,
// non-zero after a run-time error (reported first). Returns, with a non-zero status, only when
// the window system cannot be had (one line on stderr) or the host's window does not exist.
int RunProgram(int& argc, char** argv, const ProgramDescription& program, const StartOptions& options);

// The argument text, without the program name and the blanks after it.
std::string CommandLine();

// True while another copy of the program runs for this user on this display, whatever its
// mode. Always False when running in a host's window.
Boolean PreviousInstance();

// Closes every form, runs no more handlers and ends the program with status 0. Never returns:
// it throws ProgramEnded, which only the runtime catches.
[[noreturn]] void EndProgram();
struct ProgramEnded {};
