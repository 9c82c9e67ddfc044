# SPDX-License-Identifier: MIT
"""The built program on headless mutter where the snapshot cannot be had: mutter refuses the
screen cast (no PipeWire), its stream never gives a frame (PipeWire without its session
manager), or the session bus has no ScreenCast. The saver still covers each monitor over the
plain backdrop (the tint over white), says why in one line, and ends on input as usual. Each
case is a mutter of its own; PipeWire and WirePlumber join it once the saver has said its line,
for the screenshots."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutter_session import CONNECTORS, Mutter  # noqa: E402
from harness import wait_until  # noqa: E402

VELQUINE = os.environ.get("VELQUINE", "velquine")
TINT = (170, 210, 250)   # the tint over white
WIDTH, HEIGHT = 1280, 720
COLORS = {"Meta-0": (200, 200, 200), "Meta-1": (0, 128, 128)}
# Points of the first monitor off the picture's first path: it starts at the top-left corner.
CLEAR = ((WIDTH - 1, 0), (0, HEIGHT - 1), (WIDTH - 1, HEIGHT - 1), (WIDTH - 40, HEIGHT - 40))
NOT_ON_THE_BUS = "not-on-the-bus"


class RefusedSnapshotOnMutter(unittest.TestCase):
    def test_the_plain_backdrop_on_each_monitor_one_line_and_the_usual_end(self):
        cases = [   # what mutter lacks, the services it starts with, the saver's bus, the reason
            ("PipeWire: mutter refuses the screen cast", (), None, "the compositor refused the screen cast (is PipeWire running?)"),
            ("WirePlumber: the stream never gives a frame", ("pipewire",), None,
             "the screen cast gave no frame in time (is WirePlumber, PipeWire's session manager, running?)"),
            ("the session bus: the saver's has no ScreenCast", ("pipewire", "wireplumber"), NOT_ON_THE_BUS,
             "the compositor offers no screen cast"),
        ]
        for lacking, media, bus, why in cases:
            with self.subTest(lacking), Mutter(monitors=["%dx%d" % (WIDTH, HEIGHT)] * 2, media=media) as m:
                desk = m.start(m.tool("qtdesk"), *("%02x%02x%02x" % COLORS[c] for c in CONNECTORS))
                m.wait_for_line(desk, "ready")
                env = {"QT_QPA_PLATFORM": None}
                if bus:
                    folder = m.folder()
                    m.spawn("other-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                          "--address=unix:path=%s/bus" % folder])
                    wait_until(lambda: os.path.exists(folder + "/bus"), 30, what="the other bus")
                    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=%s/bus" % folder
                with m.input() as device:
                    saver = m.start(m._copy(VELQUINE), "/S", env=env)
                    # Its line comes before its windows map; the screenshots' services only then.
                    wait_until(lambda: saver.stderr() or saver.process.poll() is not None, 60,
                               what="the saver's line")
                    self.assertIsNone(saver.process.poll(), saver.stderr())
                    m.start_media()
                    # Corners: a window that mutter still scales as it maps leaves them out.
                    shots = m.wait_for_screen(lambda s: all(s[c].pixel(*p) == TINT for c in CONNECTORS for p in CLEAR),
                                              what="the plain backdrop to each monitor's corners")
                    self.assertNotEqual(shots["Meta-0"].pixel(10, 10), TINT, "the picture starts there")
                    self.assertEqual(shots["Meta-1"].count(0, 0, WIDTH, HEIGHT, lambda p: p != TINT), 0,
                                     "the second monitor all backdrop")

                    # mutter may merge a key into the enter before it, or take it late: the key
                    # is sent again until the saver ends.
                    def ends():
                        device.key(30)
                        try:
                            return wait_until(lambda: saver.process.poll() is not None, 2, what="the end") or True
                        except TimeoutError:
                            return False
                    wait_until(ends, 60, interval=0, what="the saver's end on a key")
                    self.assertEqual(saver.process.returncode, 0)
                    # mutter's own way is the only one tried: it offers GTK's shell.
                    self.assertEqual(saver.stderr().splitlines(),
                                     ["velquine: no snapshot of the desktop (%s): the backdrop is plain" % why])


if __name__ == "__main__":
    unittest.main()
