// SPDX-License-Identifier: MIT
#pragma once
// wlroots' way (sway and its kin): zwlr_screencopy_manager_v1 copies each output into a
// wl_shm buffer of ours, on the Wayland part's connection. The outputs are named as
// WaylandOutput::Name() names them (xdg-output's name, else wl_output's).
#include "qtbackend/wayland/OutputCapture.h"
#include "qtbackend/wayland/WaylandGlobals.h"
#include "qtbackend/wayland/WaylandLink.h"

class ScreencopyCapture final : public OutputCapture {
public:
    ScreencopyCapture(WaylandLink& link, WaylandGlobals& globals) : link_(link), globals_(globals) {}
    std::optional<std::vector<OutputShot>> Capture(const std::vector<std::string>& outputs, Deadline deadline,
                                                   std::string& why) override;

private:
    WaylandLink& link_;
    WaylandGlobals& globals_;
};
