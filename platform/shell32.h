#pragma once
// The one shell32 call the system makes.
#include "platform/WinTypes.h"

inline constexpr INT SW_SHOWMAXIMIZED = 3;

inline constexpr INT SE_ERR_FNF = 2;       // no such file
inline constexpr INT SE_ERR_PNF = 3;       // no such directory
inline constexpr INT SE_ERR_NOASSOC = 31;  // nothing to open it with

// Opens a document or URL with the user's default application. On Linux that is xdg-open,
// started directly (no shell in between) and detached; programs are never run.
// - lpOperation: null, empty or "open"; any other verb gives SE_ERR_NOASSOC.
// - lpFile: an http or https URL without blanks or control characters, or an existing plain,
//   non-executable file other than a .desktop launcher, relative to lpDirectory when given;
//   the opener gets the URL as it is or the file's absolute path. A missing file gives
//   SE_ERR_FNF; another scheme, a program or anything else SE_ERR_NOASSOC.
// - lpDirectory: the opener's working directory; a missing one gives SE_ERR_PNF.
// - hwnd, lpParameters (meant for programs) and nShowCmd: kept for the Windows contract,
//   unused on Linux.
// Returns a value above 32 once the opener has started (whether it then finds an application
// is not known here), an error code from 0 to 32 otherwise, SE_ERR_NOASSOC also when xdg-open
// cannot be started.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, INT nShowCmd);
