// Sets the X input focus of $DISPLAY to PointerRoot, so keys go to the window under the
// pointer. With no window manager, Wine never sets the focus itself, and a focus left at None
// (after a Wine virtual desktop, say) lets no key through to a Windows program.
#include <xcb/xcb.h>

#include <cstdlib>
#include <iostream>

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::cerr << "xfocus: cannot open display\n";
        return 1;
    }
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    // The reply comes after the request has been handled, and tells whether it held.
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool set = focus && focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT;
    free(focus);
    xcb_disconnect(c);
    if (!set) {
        std::cerr << "xfocus: the focus is not PointerRoot\n";
        return 1;
    }
    return 0;
}
