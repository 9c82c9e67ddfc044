// SPDX-License-Identifier: MIT
#include "X11Display.h"

#include "Xcb.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Only names the class in the failure text; a value outside the six core classes becomes
// "unknown".
const char* VisualClassName(std::uint8_t visualClass) {
    switch (visualClass) {
    case XCB_VISUAL_CLASS_STATIC_GRAY: return "StaticGray";
    case XCB_VISUAL_CLASS_GRAY_SCALE: return "GrayScale";
    case XCB_VISUAL_CLASS_STATIC_COLOR: return "StaticColor";
    case XCB_VISUAL_CLASS_PSEUDO_COLOR: return "PseudoColor";
    case XCB_VISUAL_CLASS_TRUE_COLOR: return "TrueColor";
    case XCB_VISUAL_CLASS_DIRECT_COLOR: return "DirectColor";
    default: return "unknown";
    }
}

// Qt paints only on TrueColor visuals; on any other it fails at every paint, with a warning
// each time. Say it once instead.
bool VisualSupported(const xcb_screen_t* screen, std::string& failure) {
    // The screen gives its root visual only by id, so the class has to be looked up among the
    // visuals of each depth.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id != screen->root_visual) continue;
            // A 16-bit TrueColor root passes; an 8-bit PseudoColor one fails as "(depth 8,
            // PseudoColor)".
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && screen->root_depth >= 15) return true;
            failure = "the screen's visual is not supported (depth " + std::to_string(screen->root_depth) + ", " +
                      VisualClassName(v.data->_class) + "): TrueColor of 15 bits or more is needed";
            return false;
        }
    // A root visual that is not listed counts as supported, and `failure` stays untouched.
    return true;
}

}  // namespace

bool X11DisplayOpens(std::string& failure) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A prefix test: "xcb" goes on to the probe, while "offscreen", or a set but empty value,
    // returns true without connecting.
    if (platform && std::string(platform).rfind("xcb", 0) != 0) return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        failure = platform ? "no display: DISPLAY is not set, and QT_QPA_PLATFORM asks for X11"
                           : "no display: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set";
        return false;
    }
    int number = 0;
    // xcb_connect returns a connection object even on failure, so the error is asked for
    // separately and both outcomes need the disconnect below. For ":0.1" `number` becomes 1.
    xcb_connection_t* c = xcb_connect(display, &number);
    bool ok = !xcb_connection_has_error(c);
    if (!ok) {
        failure = std::string("cannot open display ") + display;
    } else if (const xcb_screen_t* screen = ScreenNumbered(c, number)) {
        ok = VisualSupported(screen, failure);
    }
    // `screen` points into the connection's own data, so the visual must be checked before this.
    xcb_disconnect(c);
    return ok;
}
