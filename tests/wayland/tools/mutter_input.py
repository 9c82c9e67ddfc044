#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Input for the tests on headless mutter, through one RemoteDesktop session held while it
runs. It reads one command a line on stdin and answers "ok" once mutter took it:

    motion DX DY        a relative pointer move, in logical pixels
    button CODE 1|0     a button (evdev code: 272 is the left one) pressed or released
    wheel AXIS STEPS    wheel clicks (axis 0 vertical, 1 horizontal)
    key CODE 1|0        a key (evdev code: 1 is Escape) pressed or released

mutter drops the first key of a session, so a throwaway key goes first, before "ready".
"""

import sys

import dbus

SERVICE = "org.gnome.Mutter.RemoteDesktop"
THROWAWAY_KEY = 42   # left Shift


def main():
    bus = dbus.SessionBus()
    desktop = bus.get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop")
    path = desktop.CreateSession(dbus_interface=SERVICE)
    session = dbus.Interface(bus.get_object(SERVICE, path), SERVICE + ".Session")
    session.Start()
    session.NotifyKeyboardKeycode(dbus.UInt32(THROWAWAY_KEY), True)
    session.NotifyKeyboardKeycode(dbus.UInt32(THROWAWAY_KEY), False)
    print("ready", flush=True)
    commands = {
        "motion": lambda dx, dy: session.NotifyPointerMotionRelative(float(dx), float(dy)),
        "button": lambda code, down: session.NotifyPointerButton(int(code), down == "1"),
        "wheel": lambda axis, steps: session.NotifyPointerAxisDiscrete(dbus.UInt32(int(axis)),
                                                                       int(steps)),
        "key": lambda code, down: session.NotifyKeyboardKeycode(dbus.UInt32(int(code)),
                                                                down == "1"),
    }
    try:
        for line in sys.stdin:
            name, *args = line.split()
            commands[name](*args)
            print("ok", flush=True)
    finally:
        session.Stop()


if __name__ == "__main__":
    main()
