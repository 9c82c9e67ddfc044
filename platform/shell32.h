#pragma once
// The one shell32 call the system makes.
#include "platform/WinTypes.h"

inline constexpr INT SW_SHOWMAXIMIZED = 3;

inline constexpr INT SE_ERR_FNF = 2;       // no such file
inline constexpr INT SE_ERR_PNF = 3;       // no such directory
inline constexpr INT SE_ERR_NOASSOC = 31;  // nothing to open it with

// Opens a document or URL with the user's default application. On Linux only http(s) URLs
// and existing documents are opened, with xdg-open started directly (no shell) and detached;
// programs are never run. lpOperation must be null, empty or "open" (else SE_ERR_NOASSOC).
// A URL may hold no blank or control character. A relative document path is taken from
// lpDirectory when given, else from the current directory; executables, .desktop launchers
// and anything but a plain file give SE_ERR_NOASSOC, a missing one SE_ERR_FNF, a missing
// lpDirectory SE_ERR_PNF, any other scheme SE_ERR_NOASSOC. lpDirectory is the opener's working
// directory. hwnd, lpParameters (meant for programs) and nShowCmd are accepted for the Windows
// contract and unused on Linux. Returns a value above 32 when the opener started, an error
// code from 0 to 32 otherwise (SE_ERR_NOASSOC also when xdg-open cannot be started). Whether
// the opener then finds an application is not known here.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, INT nShowCmd);
