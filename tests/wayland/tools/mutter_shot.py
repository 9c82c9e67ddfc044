#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Screenshots of headless mutter's monitors for the tests, one PPM each, taken the way a
screen-sharing client takes them: a ScreenCast session recording each monitor, and one frame of
each stream read by GStreamer's PipeWire source. It shares no code with the program's own
capture, so a fault there cannot hide itself in the tests.

    mutter_shot.py CONNECTOR=FILE.ppm ...
"""

import sys

import dbus
import dbus.mainloop.glib
import gi

gi.require_version("Gst", "1.0")
from gi.repository import GLib, Gst  # noqa: E402

SERVICE = "org.gnome.Mutter.ScreenCast"
LIMIT_S = 30


def record(bus, monitors):
    """A started session and each monitor's PipeWire node."""
    cast = bus.get_object(SERVICE, "/org/gnome/Mutter/ScreenCast")
    path = cast.CreateSession({}, dbus_interface=SERVICE)
    session = dbus.Interface(bus.get_object(SERVICE, path), SERVICE + ".Session")
    nodes, loop = {}, GLib.MainLoop()
    for connector in monitors:
        stream = session.RecordMonitor(connector, {"cursor-mode": dbus.UInt32(0)})   # hidden

        def added(node, connector=connector):
            nodes[connector] = int(node)
            if len(nodes) == len(monitors):
                loop.quit()
        bus.add_signal_receiver(added, "PipeWireStreamAdded", SERVICE + ".Stream", SERVICE, stream)
    session.Start()
    GLib.timeout_add_seconds(LIMIT_S, loop.quit)
    loop.run()
    if len(nodes) != len(monitors):
        sys.exit("mutter_shot: no PipeWire stream for " + ", ".join(set(monitors) - set(nodes)))
    return session, nodes


def frame(node):
    """One frame of the node, as (width, height, RGB bytes)."""
    pipeline = Gst.parse_launch(
        "pipewiresrc path=%d always-copy=true ! videoconvert ! video/x-raw,format=RGB "
        "! appsink name=sink max-buffers=1 drop=false sync=false" % node)
    pipeline.set_state(Gst.State.PLAYING)
    sample = pipeline.get_by_name("sink").emit("try-pull-sample", LIMIT_S * Gst.SECOND)
    pipeline.set_state(Gst.State.NULL)
    if sample is None:
        sys.exit("mutter_shot: no frame from node %d" % node)
    caps = sample.get_caps().get_structure(0)
    width, height = caps.get_value("width"), caps.get_value("height")
    buffer = sample.get_buffer()
    ok, info = buffer.map(Gst.MapFlags.READ)
    try:
        stride = len(info.data) // height
        rows = [info.data[y * stride:y * stride + width * 3] for y in range(height)]
    finally:
        buffer.unmap(info)
    return width, height, b"".join(rows)


def main(args):
    targets = dict(a.split("=", 1) for a in args)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    Gst.init(None)
    session, nodes = record(dbus.SessionBus(), list(targets))
    try:
        for connector, path in targets.items():
            width, height, data = frame(nodes[connector])
            with open(path, "wb") as f:
                f.write(b"P6\n%d %d\n255\n" % (width, height) + data)
    finally:
        session.Stop()


if __name__ == "__main__":
    main(sys.argv[1:])
