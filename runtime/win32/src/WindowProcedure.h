// SPDX-License-Identifier: MIT
#pragma once
// The window procedure of each of the backend's window classes: the object behind a window
// comes as CreateWindowEx's creation parameter, is kept in the window's GWLP_USERDATA from
// WM_NCCREATE on, and gets the window's messages through OnMessage(window, message, w, l).
// A window whose object is not set (yet, or any more: set it to 0) gets Windows' defaults.
#include <windows.h>

#include <exception>

template <class Owner>
LRESULT CALLBACK ObjectProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!owner) return DefWindowProcA(window, message, w, l);
    // Nothing may leave a window procedure: Windows does not carry exceptions across it. The
    // runtime keeps what its handlers throw, so what gets here is the backend's own fault.
    try {
        return owner->OnMessage(window, message, w, l);
    } catch (...) {
        std::terminate();
    }
}
