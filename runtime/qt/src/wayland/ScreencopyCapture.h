// SPDX-License-Identifier: MIT
#pragma once
// wlroots' way (sway and its kin): zwlr_screencopy_manager_v1 copies each output into a
// wl_shm buffer of ours, over a connection of its own to $WAYLAND_DISPLAY. Each output's
// place and name come from xdg-output when the compositor offers it, else from wl_output.
#include "OutputCapture.h"

class ScreencopyCapture : public OutputCapture {
public:
    std::optional<std::vector<OutputShot>> Capture(std::chrono::milliseconds limit, std::string& why) override;
};

// Whether $WAYLAND_DISPLAY's compositor offers screencopy, and wl_shm with it: one look at its
// globals, within `limit`; false when it cannot be reached.
bool ScreencopyOffered(std::chrono::milliseconds limit);
