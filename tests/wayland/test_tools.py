# SPDX-License-Identifier: MIT
"""The Wayland tests' harness and tools on a real headless sway: outputs of different sizes,
places and colours, each captured by screencopy (wlshot) exactly as it shows and as grim sees
it; the virtual pointer moving that cursor and reaching a
client's window; wtype's keys reaching the client. And, on a stand-in compositor, the capture's
faults, each with its reason and none of them hanging, and the formats, flags and output
descriptions sway does not give."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_compositor import OUTPUT_LINE, PIXELS, FakeCompositor  # noqa: E402
from sway_session import Output, Picture, Sway, tool, wait_until  # noqa: E402

LEFT = Output("800x600", (0, 0), (0x33, 0x66, 0x99))
RIGHT = Output("640x480", (800, 120), (0x99, 0x33, 0x11), scale=2)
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


def cursor(sway, colour, other_than=None):
    """The box of the cursor over HEADLESS-1's `colour` once it has settled elsewhere than
    `other_than`: a client that the pointer enters may set a cursor image of its own."""
    boxes = []

    def settled():
        boxes.append(differing(sway.screenshot("HEADLESS-1"), colour))
        return len(boxes) > 1 and boxes[-1] == boxes[-2] and boxes[-1] not in (None, other_than)
    wait_until(settled, 30, what="the cursor settled")
    return boxes[-1]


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
                self.assertEqual(sway.run(tool("wlshot"), "--offered").stdout, "yes\n")
                for name, output in outputs.items():
                    # The place in logical pixels, the picture in the mode's device pixels.
                    w, h = (int(v) for v in output.resolution.split("x"))
                    self.assertEqual(places[name], output.position + (w // output.scale, h // output.scale), name)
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
                wait_until(lambda: "move 400 300\n" in probe.stdout(), what="the pointer over the probe")
                before = cursor(sway, PROBE)
                p.send("move 100 50")
                after = cursor(sway, PROBE, other_than=before)
                self.assertEqual((after[0] - before[0], after[1] - before[1]), (100, 50))
                p.send("click left", "click right", "wheel 2")
                # In this order, whatever else the probe prints between them (a move of sway's own).
                try:
                    wait_until(lambda: re.search(r"press 500 350 1\n(.*\n)*press 500 350 2\n(.*\n)*wheel -2\n",
                                                 probe.stdout()), what="the clicks and the wheel")
                except TimeoutError:
                    self.fail("the probe saw:\n" + probe.stdout())


class CaptureFaultsTest(unittest.TestCase):
    """On the stand-in compositor: each fault gives wlshot's reason, within its limit."""

    def wlshot(self, display, *args):
        # The limit ends a silent compositor's capture, not the test's timeout.
        return subprocess.run([tool("wlshot"), "--limit", "500", *args], env={"WAYLAND_DISPLAY": display},
                              capture_output=True, text=True, timeout=60)

    def test_each_fault_has_its_reason(self):
        cases = [("full", "timed out connecting"), ("silent", "timed out"), ("no-answer", "timed out"),
                 ("no-screencopy", "the compositor offers no screencopy"),
                 ("refuse", "the compositor refused the screen copy"),
                 ("rgb565", "pixel format not handled (wl_shm format 0x36314752)"),
                 (None, "cannot connect")]
        for behaviour, reason in cases:
            with self.subTest(behaviour=behaviour), tempfile.TemporaryDirectory() as folder:
                if behaviour is None:
                    result = self.wlshot(os.path.join(folder, "none"), folder)
                else:
                    with FakeCompositor(behaviour) as fake:
                        result = self.wlshot(fake.path, folder)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(reason, result.stderr)
                self.assertEqual((result.stdout, os.listdir(folder)), ("", []))

    def test_copy_follows_its_format_and_flags_and_the_output_description(self):
        # XBGR8888, bottom row first; no xdg-output: the place from wl_output's geometry,
        # mode, scale and quarter turn, the name from its name event. Version 1 of screencopy
        # ends its offers without buffer_done. The copy is the output's buffer, which the
        # output shows turned: the picture is turned back, a quarter clockwise.
        for version in (3, 1):
            with self.subTest(version=version), FakeCompositor("copy", version) as fake, \
                    tempfile.TemporaryDirectory() as folder:
                result = self.wlshot(fake.path, folder)
                self.assertEqual((result.returncode, result.stdout), (0, OUTPUT_LINE + "\n"), result.stderr)
                picture = Picture.read_ppm(os.path.join(folder, "FAKE-1.ppm"))
                self.assertEqual((picture.width, picture.height), (2, 3))
                self.assertEqual([[picture.pixel(x, y) for x in range(2)] for y in range(3)],
                                 [[PIXELS[1][y], PIXELS[0][y]] for y in range(3)])

    def test_offered(self):
        for behaviour, answer in (("copy", "yes"), ("no-screencopy", "no"), ("silent", "no")):
            with self.subTest(behaviour=behaviour), FakeCompositor(behaviour) as fake:
                result = self.wlshot(fake.path, "--offered")
                self.assertEqual((result.returncode, result.stdout), (0, answer + "\n"))


if __name__ == "__main__":
    unittest.main()
