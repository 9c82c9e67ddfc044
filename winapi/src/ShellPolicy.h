// SPDX-License-Identifier: MIT
#pragma once
// What the shell may be asked to open on a user's behalf, the same on every platform: the
// checks that come before the platform's opener is started.
#include "winapi/WinTypes.h"

#include <string_view>

// The default verb, or "open" by name; other verbs (print, edit, runas) have no equivalent.
bool IsOpenVerb(LPCSTR operation);

// An http or https address with no blank or control character in it: one the opener gets
// whole (its $BROWSER fallback would split an address at a blank).
bool IsWebUrl(std::string_view file);

// "scheme:..." where the scheme is a letter followed by letters, digits, + - or .
bool HasUrlScheme(std::string_view file);

// The platform's opener, given what ShellExecuteA was given; returns its 32-bit result.
INT PlatformOpen(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR directory, INT showCommand);
