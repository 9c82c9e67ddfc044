// SPDX-License-Identifier: MIT
#pragma once
// The registry calls the system makes, read only. They read a small built-in registry, on
// Windows too: HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\RemoteAccess with the
// 4-byte binary value "Remote Connection", 01 00 00 00 while the machine has a default route
// through an interface that is up and 00 00 00 00 while it has none, worked out at every read.
// No dial-up service keeps that flag any more, on Linux or on current Windows, so the real
// registry would always say "not connected". No other key can be opened, and nothing is
// written. Names compare without regard to case, as on Windows.
#include "winapi/WinTypes.h"

#ifdef _WIN32
// Windows declares the real calls; the system's go to the built-in registry.
#define RegOpenKeyA VelquineRegOpenKeyA
#define RegQueryValueExA VelquineRegQueryValueExA
#define RegCloseKey VelquineRegCloseKey
#else
#include <cstdint>

inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_BINARY = 3;
#endif

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult);

// lpReserved must be null. On entry *lpcbData is the buffer's size; a value longer than that
// gives ERROR_MORE_DATA, copies nothing and sets *lpcbData to the size needed. On success
// *lpcbData is the number of bytes written and *lpType (when given) the value's type.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData);

LONG RegCloseKey(HKEY hKey);
