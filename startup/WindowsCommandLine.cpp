// SPDX-License-Identifier: MIT
#include "startup/WindowsCommandLine.h"

namespace {

// Moves one index past the name, then past blanks, and returns a view into the caller's text; the
// unsigned cast keeps bytes above 127 from counting as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string_view ArgumentsAfterProgramName(std::string_view commandLine) {
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine.front() == '"') {
        const std::size_t closing = commandLine.find('"', 1);
        // With no closing quote the name takes everything, leaving no arguments.
        at = closing == std::string_view::npos ? commandLine.size() : closing + 1;
    } else {
        while (at < commandLine.size() && !IsBlank(commandLine[at])) ++at;
    }
    while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
    return commandLine.substr(at);
}
