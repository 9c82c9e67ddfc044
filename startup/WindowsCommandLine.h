// SPDX-License-Identifier: MIT
#pragma once
// How a Windows program finds its arguments: in the raw command line, as Windows hands it
// over, after the program's name and the blanks after it. Windows' own start-up code skips
// the name the same way before it calls WinMain, and screen savers read their switch there.

#include <string_view>

// What follows the program's name in `commandLine`, without the blanks (spaces, tabs and
// other control characters) before it. A name in quotes ends at its closing quote, whatever
// follows; an unquoted name at the first blank. Nothing else is changed: quotes among the
// arguments stay as they were typed.
std::string_view ArgumentsAfterProgramName(std::string_view commandLine);
