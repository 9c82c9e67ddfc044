# SPDX-License-Identifier: MIT
"""A stand-in for KWin's ScreenShot2 that never gives a picture, on the session bus of the
environment: `silent` never answers; `no-data` answers as KWin does and holds the pipe open,
writing nothing. Prints "ready" once it owns KWin's name. For the test that a capture gives up
at its time limit."""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib


class ScreenShot(dbus.service.Object):
    def __init__(self, bus, mode):
        super().__init__(bus, "/org/kde/KWin/ScreenShot2")
        self.mode, self.held = mode, []

    @dbus.service.method("org.kde.KWin.ScreenShot2", in_signature="sa{sv}h", out_signature="a{sv}",
                         async_callbacks=("reply", "error"))
    def CaptureScreen(self, name, options, pipe, reply, error):
        self.held.append(pipe.take())   # the write end stays open for as long as this runs
        if self.mode == "no-data":
            reply(dbus.Dictionary({"type": "raw", "format": dbus.UInt32(6),
                                   "width": dbus.UInt32(1920), "height": dbus.UInt32(1080),
                                   "stride": dbus.UInt32(1920 * 4)}, signature="sv"))


if __name__ == "__main__":
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.kde.KWin", bus)
    screenshot = ScreenShot(bus, sys.argv[1])
    print("ready", flush=True)
    GLib.MainLoop().run()
