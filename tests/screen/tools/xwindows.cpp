// SPDX-License-Identifier: MIT
// Other clients' windows, for the tests of a saver that must stay above them all.
//
//   velquine_xwindows window X Y W H RRGGBB [override]
//       maps a window of one colour (override: one that bypasses the window manager), prints
//       "mapped 0xID" and then one line for each press, key or motion it receives, until killed.
//   velquine_xwindows wm
//       a window manager of the smallest kind: each window mapped later is put in a frame of
//       its own, and the window is in the manager's save-set, so that when the manager ends
//       the server puts it back on the root and maps it again, on top. Prints "managing" once
//       it holds the root, and "framed 0xID" for each window.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Window(xcb_connection_t* c, xcb_screen_t* screen, int argc, char** argv) {
    if (argc < 7) return 2;
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const int w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    const std::uint32_t rgb = static_cast<std::uint32_t>(std::strtoul(argv[6], nullptr, 16));
    const bool override = argc > 7 && std::strcmp(argv[7], "override") == 0;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {rgb, override ? 1u : 0u,
                                    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS |
                                        XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const char name[] = "velquine-test-window";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1, name);
    xcb_map_window(c, window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // mapped now
    std::printf("mapped 0x%x\n", window);
    std::fflush(stdout);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        switch (e->response_type & 0x7f) {
        case XCB_BUTTON_PRESS: std::puts("press"); break;
        case XCB_KEY_PRESS: std::puts("key"); break;
        case XCB_MOTION_NOTIFY: std::puts("motion"); break;
        default: break;
        }
        std::fflush(stdout);
        std::free(e);
    }
    return 0;
}

int Manager(xcb_connection_t* c, xcb_screen_t* screen) {
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        std::fputs("xwindows: another window manager runs\n", stderr);
        return 1;
    }
    std::puts("managing");
    std::fflush(stdout);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7f) == XCB_MAP_REQUEST) {
            const auto* request = reinterpret_cast<xcb_map_request_event_t*>(e);
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, request->window), nullptr);
            if (geometry) {
                const xcb_window_t frame = xcb_generate_id(c);
                const std::uint32_t grey = 0x808080;
                xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, screen->root, geometry->x,
                                  static_cast<std::int16_t>(geometry->y - 20), geometry->width,
                                  static_cast<std::uint16_t>(geometry->height + 20), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                  screen->root_visual, XCB_CW_BACK_PIXEL, &grey);
                xcb_change_save_set(c, XCB_SET_MODE_INSERT, request->window);
                xcb_reparent_window(c, request->window, frame, 0, 20);
                xcb_map_window(c, request->window);
                xcb_map_window(c, frame);
                std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
                std::printf("framed 0x%x\n", request->window);
                std::fflush(stdout);
                std::free(geometry);
            }
        }
        std::free(e);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("xwindows: cannot open display\n", stderr);
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::string mode = argv[1];
    if (mode == "window") return Window(c, screen, argc, argv);
    if (mode == "wm") return Manager(c, screen);
    return 2;
}
