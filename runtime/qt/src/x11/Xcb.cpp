// SPDX-License-Identifier: MIT
#include "Xcb.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

#include <xcb/randr.h>

// Finds the connection and the screen that Qt runs on, and asks the server about atoms and
// monitors, waiting for each reply. X11Screen gets the screen number from the display name and
// leaves the lookup to ScreenNumbered; AnyMonitorActive starts from the screen found that way.
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

const xcb_screen_t* ScreenNumbered(xcb_connection_t* c, int number) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    const xcb_screen_t* first = it.data;
    // With two screens, number 1 gives the second; number 5 runs off the end of the list and gives
    // the first.
    for (int i = 0; it.rem; xcb_screen_next(&it), ++i)
        if (i == number) return it.data;
    return first;
}

const xcb_screen_t* X11Screen(xcb_connection_t* c) {
    if (!c) return nullptr;
    int number = 0;
    char* host = nullptr;
    int display = 0;
    // A null name makes xcb read $DISPLAY itself. A result of 0 means that the name could not be
    // parsed, so the number falls back to the first screen.
    if (xcb_parse_display(nullptr, &host, &display, &number) == 0) number = 0;
    std::free(host);
    return ScreenNumbered(c, number);
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name, bool onlyIfExists) {
    xcb_generic_error_t* e = nullptr;
    const auto reply = Checked(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists, static_cast<uint16_t>(std::strlen(name)), name), &e),
        e);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

bool AnyMonitorActive(xcb_connection_t* c) {
    const xcb_screen_t* screen = X11Screen(c);
    if (!screen) return true;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present) return true;
    xcb_generic_error_t* e = nullptr;
    // RandR wants the client to state its version before other requests, and the monitor request
    // below exists only from 1.5 on.
    const auto version = Checked(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), &e), e);
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return true;
    // The last argument asks for active monitors only. No reply counts as a monitor that is on.
    const auto monitors = Checked(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), &e), e);
    return !monitors || monitors->nMonitors > 0;
}
