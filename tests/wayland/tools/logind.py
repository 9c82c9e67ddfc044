#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A stand-in for systemd-logind on a bus of the test's own, for swayidle's before-sleep: the
part of org.freedesktop.login1 that swayidle asks for (a delay inhibitor of sleep, the session)
and the signal before the machine sleeps. It reads one command a line on stdin and answers
"ok" once done:

    sleep       PrepareForSleep(true), as logind says it before a suspend
    wake        PrepareForSleep(false)

and says "ready" once it owns its name.
"""

import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.login1"
MANAGER = NAME + ".Manager"
SESSION_PATH = "/org/freedesktop/login1/session/auto"


class Session(dbus.service.Object):
    @dbus.service.signal(NAME + ".Session")
    def Lock(self):
        pass

    @dbus.service.signal(NAME + ".Session")
    def Unlock(self):
        pass

    @dbus.service.method(NAME + ".Session", in_signature="b")
    def SetIdleHint(self, idle):
        pass


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")
        self.held = []

    @dbus.service.method(MANAGER, in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        read_end, write_end = os.pipe()
        self.held.append(read_end)
        return dbus.types.UnixFd(write_end)

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, session_id):
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    manager = Manager(bus)
    Session(bus, SESSION_PATH)
    name = dbus.service.BusName(NAME, bus)  # noqa: F841 (held while it runs)
    loop = GLib.MainLoop()

    def command(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        manager.PrepareForSleep(line.strip() == "sleep")
        print("ok", flush=True)
        return True
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, command)
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
