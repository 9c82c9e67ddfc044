# SPDX-License-Identifier: MIT
"""The Wayland tests' harness and tools on a real headless sway: outputs of different sizes,
places and colours, each captured by screencopy (wlshot) exactly as it shows and as grim sees
it; the virtual pointer moving that cursor and reaching a
client's window; wtype's keys reaching the client; and the capture giving up, with its
reason, on a compositor that never answers."""

import os
import re
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sway_session import Output, Picture, Sway, tool, wait_until  # noqa: E402

LEFT = Output("800x600", (0, 0), (0x33, 0x66, 0x99))
RIGHT = Output("640x480", (800, 120), (0x99, 0x33, 0x11))
BELOW = ("320x240", (0, 600), (0x10, 0xC0, 0x70))
PROBE = (0x20, 0x80, 0x40)   # wlprobe's colour


def wlshot(sway):
    """{name: (x, y, w, h)} and {name: Picture}, from wlshot run as sway's user."""
    out = sway.run(tool("wlshot"), sway.home).stdout
    places, pictures = {}, {}
    for line in out.splitlines():
        name, *box = line.split()
        places[name] = tuple(int(v) for v in box)
        pictures[name] = Picture.read_ppm(os.path.join(sway.home, name + ".ppm"))
    return places, pictures


def differing(shot, colour):
    """The box (x0, y0, x1, y1) of the pixels that are not `colour`, or None."""
    xs, ys = [], []
    for y in range(shot.height):
        row = shot.data[y * shot.width * 3:(y + 1) * shot.width * 3]
        if row == bytes(colour) * shot.width:
            continue
        for x in range(shot.width):
            if shot.pixel(x, y) != colour:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


class OutputsTest(unittest.TestCase):
    def test_capture_matches_each_output_and_grim(self):
        with Sway([LEFT, RIGHT]) as sway:
            third = sway.create_output(*BELOW)
            self.assertEqual(third, "HEADLESS-3")
            outputs = {"HEADLESS-1": LEFT, "HEADLESS-2": RIGHT, third: Output(*BELOW)}
            with sway.pointer() as p:
                # sway's headless outputs have no cursor plane: the cursor is drawn into the
                # output's picture, and every capture shows it, overlay_cursor or not.
                p.move_to(200, 100)
                places, pictures = wlshot(sway)
                self.assertEqual(sorted(places), sorted(outputs))
                for name, output in outputs.items():
                    w, h = (int(v) for v in output.resolution.split("x"))
                    self.assertEqual(places[name], output.position + (w, h), name)
                    picture = pictures[name]
                    self.assertEqual((picture.width, picture.height), (w, h), name)
                    self.assertEqual(picture.data, sway.screenshot(name).data, name)
                    cursor = differing(picture, output.colour)
                    if name == "HEADLESS-1":
                        # Only the cursor differs, where the move put it.
                        self.assertIsNotNone(cursor)
                        self.assertTrue(cursor[0] <= 200 < cursor[2] and cursor[1] <= 100 < cursor[3]
                                        and cursor[2] - cursor[0] < 64 and cursor[3] - cursor[1] < 64, cursor)
                    else:
                        self.assertIsNone(cursor, name)


class InputTest(unittest.TestCase):
    def test_pointer_and_keys_reach_a_full_screen_client(self):
        with Sway([LEFT, RIGHT]) as sway:
            probe = sway.start(tool("wlprobe"), ["--title", "probe", "--colour", "%02x%02x%02x" % PROBE],
                               env={"QT_QPA_PLATFORM": "wayland"})
            window = wait_until(lambda: [w for w in sway.windows(app_id="velquine-wlprobe")
                                         if w.fullscreen_mode == 1], 30, what="probe full screen")[0]
            self.assertEqual((window.title, window.output), ("probe", "HEADLESS-1"))
            self.assertEqual(window.pid, probe.pid)
            sway.wait_for_screen(lambda s: differing(s, PROBE) is None, "HEADLESS-1",
                                 what="the probe's colour")

            sway.keys("Escape", "a")
            wait_until(lambda: "key Esc\nkey A\n" in probe.stdout(), what="the keys")

            with sway.pointer() as p:
                p.move_to(400, 300)
                grim = sway.screenshot("HEADLESS-1")
                before = differing(grim, PROBE)
                self.assertIsNotNone(before, "the cursor over the probe")
                p.send("move 100 50")
                after = sway.wait_for_screen(lambda s: differing(s, PROBE) != before,
                                             "HEADLESS-1", what="the cursor moved")
                moved = differing(after, PROBE)
                self.assertEqual((moved[0] - before[0], moved[1] - before[1]), (100, 50))
                p.send("click left", "click right", "wheel 2")
                wait_until(lambda: re.search(r"press 500 350 1\npress 500 350 2\n(.*\n)*wheel -2\n",
                                             probe.stdout()), what="the clicks and the wheel")


class SilentCompositorTest(unittest.TestCase):
    def test_capture_gives_up_with_its_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "silent")
            listener = socket.socket(socket.AF_UNIX)
            listener.bind(path)
            listener.listen(1)
            cases = [(path, "timed out"), (os.path.join(folder, "none"), "cannot connect")]
            try:
                for display, reason in cases:
                    with self.subTest(display=display):
                        # A compositor that accepts and never answers: the capture's limit
                        # ends it, not the test's.
                        result = subprocess.run([tool("wlshot"), "--limit", "500", folder],
                                                env={"WAYLAND_DISPLAY": display}, capture_output=True,
                                                text=True, timeout=60)
                        self.assertEqual(result.returncode, 1)
                        self.assertIn(reason, result.stderr)
                        self.assertEqual(result.stdout, "")
            finally:
                listener.close()


if __name__ == "__main__":
    unittest.main()
