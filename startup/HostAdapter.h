// SPDX-License-Identifier: MIT
#pragma once
// How a Linux screen-saver host's requests reach Main.
//
// xscreensaver starts a hack with --root and the window to draw in in $XSCREENSAVER_WINDOW; its
// settings program starts one with --window-id ID for its preview. Either is a request to run
// the saver in that window, which Main knows as "/S". --add-to-xscreensaver asks for the user's
// entry in xscreensaver's list, and starts nothing; --idle [SECONDS] for the watcher that starts
// the saver each time the user has been idle that long. Every other start passes its text to
// Main unchanged. The translation is pure: it reads nothing but its arguments and prints nothing.
#include <cstdint>
#include <string>
#include <vector>

struct HostRequest {
    enum class Action {
        Run,                // start the program with commandLine, in hostWindow (0: on its own screen)
        Print,              // write text to stdout and end with status 0 (--help, --version)
        Fail,               // write text to stderr and end with status
        AddToXScreenSaver,  // add velquine to the user's list of xscreensaver's programs
        WatchIdle,          // start the saver each time the user has been idle for idleSeconds
    };
    Action action = Action::Run;
    std::string commandLine;
    std::uint64_t hostWindow = 0;  // a host's window id, as the host gave it
    std::string text;              // Print and Fail: whole lines, each ending in a newline
    int status = 0;
    int idleSeconds = 0;  // WatchIdle
};

// The idle time of --idle when none is given, in seconds, and the longest it takes (the X
// server keeps its saver's time in 16 bits).
constexpr int kDefaultIdleSeconds = 300;
constexpr int kLongestIdleSeconds = 32767;

// args: the process's arguments without the program name. xscreensaverWindow: the value of
// $XSCREENSAVER_WINDOW, or null when it is not set; an empty value counts as not set.
// --add-to-xscreensaver wins over every start, --idle over every other; --idle takes the next
// argument as its seconds unless that is a switch or an option (/S, --root);
// --window-id wins over $XSCREENSAVER_WINDOW;
// --root alone, outside a host, runs the saver on the whole screen. Window ids are decimal or 0x hexadecimal; 0 is no window.
HostRequest TranslateArguments(const std::vector<std::string>& args, const char* xscreensaverWindow);

// The --help text, with the switches and the host options.
std::string UsageText();
// "velquine 1.0.0"
std::string VersionText();
