// SPDX-License-Identifier: MIT
#pragma once
// The one shell32 call the system makes. It opens only what is safe to open on a user's
// behalf, on Windows too, and never runs a program:
// - lpOperation: null, empty or "open"; any other verb gives SE_ERR_NOASSOC.
// - lpFile: an http or https URL without blanks or control characters. On Linux also an
//   existing plain, non-executable file other than a .desktop launcher, relative to
//   lpDirectory when given, which the opener gets as an absolute path. A missing file gives
//   SE_ERR_FNF; another scheme, a program or anything else SE_ERR_NOASSOC.
// - lpDirectory: the opener's working directory; a missing one gives SE_ERR_PNF.
// - lpParameters (meant for programs) is ignored.
// On Windows the shell itself opens what passes, owned by hwnd and shown as nShowCmd says; on
// Linux xdg-open does, started directly (no shell in between) and detached.
// Returns a value above 32 once the opener has started (whether it then finds an application
// is not always known), an error code from 0 to 32 otherwise.
#include "winapi/WinTypes.h"

#ifdef _WIN32
#include <shellapi.h>
// Windows declares the real call; the system's goes through the checks above first.
#define ShellExecuteA VelquineShellExecuteA
#else
inline constexpr INT SW_SHOWMAXIMIZED = 3;

inline constexpr INT SE_ERR_FNF = 2;       // no such file
inline constexpr INT SE_ERR_PNF = 3;       // no such directory
inline constexpr INT SE_ERR_NOASSOC = 31;  // nothing to open it with
#endif

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);
