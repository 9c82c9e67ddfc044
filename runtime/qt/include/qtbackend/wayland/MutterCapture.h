// SPDX-License-Identifier: MIT
#pragma once
// The desktop's picture on mutter (GNOME): a ScreenCast session on the user's session bus
// records every monitor, one frame of each comes through PipeWire, and the session stops.
// While it runs, gnome-shell shows its screen-sharing indicator; bare mutter shows nothing.
// The pointer is left out of the frames. While it waits for mutter, it runs a local Qt event
// loop that takes no user input: call it once Qt's application object exists, before the
// saver's surfaces do. Each output is named by its connector ("Meta-0"), as mutter's
// wl_output and xdg-output name it.
//
// The session bus is the user's own ($DBUS_SESSION_BUS_ADDRESS, else the one in
// $XDG_RUNTIME_DIR/bus); with neither, there is no capture: the program never starts a bus.
// On a bus without mutter it ends after one call, "the compositor offers no screen cast",
// without loading libpipewire.
#include "qtbackend/wayland/OutputCapture.h"

class MutterCapture : public OutputCapture {
public:
    std::optional<std::vector<OutputShot>> Capture(const std::vector<std::string>& outputs, Deadline deadline,
                                                   std::string& why) override;
};
