// SPDX-License-Identifier: MIT
// Writes what $DISPLAY shows (the root window, every window on it) as a binary PPM to the
// file named, or to standard output. A test's screenshot.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::cerr << "xshot: cannot open display\n";
        return 1;
    }
    // The screen $DISPLAY names, as the program under test uses it.
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && roots.rem > 1; ++i) xcb_screen_next(&roots);
    xcb_screen_t* screen = roots.data;
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;
    std::FILE* out = argc > 1 ? std::fopen(argv[1], "wb") : stdout;
    if (!out) return 1;
    std::fprintf(out, "P6\n%d %d\n255\n", w, h);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    const int rowsPerStrip = std::max(1, (4 << 20) / (w * 4));
    for (int y0 = 0; y0 < h; y0 += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, h - y0);
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, static_cast<int16_t>(y0),
                                              static_cast<uint16_t>(w), static_cast<uint16_t>(rows), ~0u),
                                nullptr);
        if (!reply) return 1;
        const uint32_t* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t v = px[static_cast<size_t>(y) * w + x];
                row[x * 3] = (v >> 16) & 0xFF;
                row[x * 3 + 1] = (v >> 8) & 0xFF;
                row[x * 3 + 2] = v & 0xFF;
            }
            std::fwrite(row.data(), 1, row.size(), out);
        }
        free(reply);
    }
    if (out != stdout) std::fclose(out);
    xcb_disconnect(c);
    return 0;
}
