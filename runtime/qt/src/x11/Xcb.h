// SPDX-License-Identifier: MIT
#pragma once
// Inside the platform and runtime only: the X11 connection Qt runs on, and replies that free
// themselves.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Null when the program does not run on X11.
xcb_connection_t* X11Connection();

// Screen `number` of the connection's server; the first when the server has no such screen.
const xcb_screen_t* ScreenNumbered(xcb_connection_t* c, int number);
// The screen the program runs on: the one $DISPLAY names (":0.1" is the second), as Qt opens
// it; the first when the name gives none or one the server does not have.
const xcb_screen_t* X11Screen(xcb_connection_t* c);

// False when the server's RandR says that no monitor is on; true when it has monitors, or no
// RandR 1.5 to ask.
bool AnyMonitorActive(xcb_connection_t* c);

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Errors come back with the reply, not through Qt's event queue, which would print each.
template <class Reply>
ReplyPtr<Reply> Checked(Reply* reply, xcb_generic_error_t* error) {
    std::free(error);
    return {reply, &std::free};
}

// The atom of `name`, XCB_ATOM_NONE when it cannot be had (or, with onlyIfExists, does not
// exist yet).
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name, bool onlyIfExists = false);
