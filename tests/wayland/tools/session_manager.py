#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A stand-in for GNOME's session manager on the session bus, for the tests of the saver on
idle: org.gnome.SessionManager with the inhibitors' part of its interface (Inhibit, Uninhibit,
IsInhibited, the InhibitedActions property and its change, InhibitorAdded and -Removed), as
gnome-session gives it. It reads one command a line on stdin and answers "ok" once done:

    inhibit FLAGS       an inhibitor with these flags (8: idle), as a video player asks for one
    uninhibit           the last inhibitor taken away

and says "ready" once it owns its name.
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.gnome.SessionManager"
PATH = "/org/gnome/SessionManager"


class SessionManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.inhibitors = {}   # cookie: flags
        self.next_cookie = 1

    def flags(self):
        value = 0
        for flags in self.inhibitors.values():
            value |= flags
        return value

    def changed(self, before):
        if self.flags() != before:
            self.PropertiesChanged(NAME, {"InhibitedActions": dbus.UInt32(self.flags())}, [])

    @dbus.service.method(NAME, in_signature="susu", out_signature="u")
    def Inhibit(self, app_id, toplevel_xid, reason, flags):
        return self.add(int(flags))

    @dbus.service.method(NAME, in_signature="u")
    def Uninhibit(self, cookie):
        self.remove(int(cookie))

    @dbus.service.method(NAME, in_signature="u", out_signature="b")
    def IsInhibited(self, flags):
        return bool(self.flags() & int(flags))

    def add(self, flags):
        before = self.flags()
        cookie = self.next_cookie
        self.next_cookie += 1
        self.inhibitors[cookie] = flags
        self.InhibitorAdded(dbus.ObjectPath("%s/Inhibitor%d" % (PATH, cookie)))
        self.changed(before)
        return cookie

    def remove(self, cookie):
        before = self.flags()
        if self.inhibitors.pop(cookie, None) is not None:
            self.InhibitorRemoved(dbus.ObjectPath("%s/Inhibitor%d" % (PATH, cookie)))
        self.changed(before)

    @dbus.service.signal(NAME, signature="o")
    def InhibitorAdded(self, path):
        pass

    @dbus.service.signal(NAME, signature="o")
    def InhibitorRemoved(self, path):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == NAME and name == "InhibitedActions":
            return dbus.UInt32(self.flags())
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"InhibitedActions": dbus.UInt32(self.flags())} if interface == NAME else {}

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    manager = SessionManager(bus)
    name = dbus.service.BusName(NAME, bus)  # noqa: F841 (held while it runs)
    loop = GLib.MainLoop()

    def command(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        word, *args = line.split()
        if word == "inhibit":
            manager.add(int(args[0]))
        elif word == "uninhibit" and manager.inhibitors:
            manager.remove(max(manager.inhibitors))
        print("ok", flush=True)
        return True
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, command)
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
