// SPDX-License-Identifier: MIT
#pragma once
// The Windows types that the system's calls are declared with. On Windows they are Windows'
// own; elsewhere they are stand-ins of the same widths: LONG, DWORD, BOOL and INT 32-bit,
// handles opaque pointers.
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cstdint>

using LONG = std::int32_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using INT = std::int32_t;
using LPCSTR = const char*;

struct HWND__;
struct HDC__;
struct HKEY__;
struct HINSTANCE__;
using HWND = HWND__*;
using HDC = HDC__*;
using HKEY = HKEY__*;
using HINSTANCE = HINSTANCE__*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;
#endif
