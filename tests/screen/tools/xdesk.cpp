// SPDX-License-Identifier: MIT
// Lays a picture (binary PPM) on the root window of $DISPLAY as its background, kept after
// this program ends (the X server must run with -noreset). A test's "desktop". With
// --wallpaper NAME, the root window's property NAME (_XROOTPMAP_ID, ESETROOT_PMAP_ID) names the
// picture's pixmap too, as desktops' wallpaper setters leave it; --wallpaper-only lays no
// background, so that the wallpaper is not what is displayed.
//
// The pixmaps outlive this program (its resources are retained), so a plain background frees
// the one that the last plain background left, as desktop background setters do (the root's
// _XSETROOT_ID names it): a test or benchmark that lays the desktop again and again would
// otherwise leave a full-screen pixmap in the server at each. A pixmap that a wallpaper
// property names is never freed, since a program may still read it by that name.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const std::string& name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
}

// Frees everything that the last plain background's program left in the server.
void FreeLastBackground(xcb_connection_t* c, xcb_window_t root, xcb_atom_t ownId) {
    if (ownId == XCB_ATOM_NONE) return;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 1, root, ownId, XCB_ATOM_PIXMAP, 0, 1), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        xcb_kill_client(c, *static_cast<const uint32_t*>(xcb_get_property_value(reply)));
    free(reply);
}

}  // namespace

int main(int argc, char** argv) {
    std::string property;
    bool background = true;
    int arg = 1;
    for (; arg + 1 < argc; arg += 2) {
        const std::string option = argv[arg];
        if (option != "--wallpaper" && option != "--wallpaper-only") break;
        property = argv[arg + 1];
        background = option == "--wallpaper";
    }
    if (arg != argc - 1) {
        std::cerr << "usage: xdesk [--wallpaper NAME | --wallpaper-only NAME] picture.ppm\n";
        return 2;
    }
    const char* file = argv[arg];
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    if (magic != "P6" || w <= 0 || h <= 0 || maxval != 255) {
        std::cerr << "xdesk: not a binary PPM: " << file << "\n";
        return 2;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::cerr << "xdesk: cannot open display\n";
        return 1;
    }
    // The screen $DISPLAY names, as the program under test uses it.
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && roots.rem > 1; ++i) xcb_screen_next(&roots);
    xcb_screen_t* screen = roots.data;
    const bool plain = background && property.empty();
    const xcb_atom_t ownId = plain ? Atom(c, "_XSETROOT_ID") : xcb_atom_t{XCB_ATOM_NONE};
    if (plain) FreeLastBackground(c, screen->root, ownId);
    xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);

    // Strips small enough for any request size limit.
    const int rowsPerStrip = std::max(1, 60000 / w);
    std::vector<uint32_t> strip;
    for (int y0 = 0; y0 < h; y0 += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, h - y0);
        strip.assign(static_cast<size_t>(w) * rows, 0);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y0 + y) * w + x) * 3];
                strip[static_cast<size_t>(y) * w + x] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(w), static_cast<uint16_t>(rows),
                      0, static_cast<int16_t>(y0), 0, screen->root_depth, static_cast<uint32_t>(strip.size() * 4),
                      reinterpret_cast<const uint8_t*>(strip.data()));
    }
    const uint32_t value = pixmap;
    if (background) {
        xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &value);
        xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    }
    if (!property.empty()) {
        const xcb_atom_t atom = Atom(c, property);
        if (atom == XCB_ATOM_NONE) return 1;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom, XCB_ATOM_PIXMAP, 32, 1, &value);
    }
    if (ownId != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, ownId, XCB_ATOM_PIXMAP, 32, 1, &value);
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    free(sync);
    xcb_disconnect(c);
    return 0;
}
