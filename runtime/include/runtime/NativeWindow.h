// SPDX-License-Identifier: MIT
#pragma once
// A window of the window system, by number: an X11 window id, or the value of an HWND. None is
// no window. It names windows that are not the program's own (a screen-saver host's), so it is
// only ever compared, passed on and printed.
#include <cstdint>

enum class NativeWindow : std::uintptr_t { None = 0 };
