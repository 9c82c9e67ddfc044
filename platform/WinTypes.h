#pragma once
// The handful of Windows types the system's calls are declared with. Widths match Windows:
// LONG, DWORD and BOOL are 32-bit; handles are opaque pointers.
#include <cstdint>

using LONG = std::int32_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LPCSTR = const char*;
using LPSTR = char*;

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
