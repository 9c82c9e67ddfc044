# SPDX-License-Identifier: MIT
"""velquine.scr's saver on several monitors, under Wine on an Xorg server whose dummy driver
gives Wine a monitor for each output (Xvfb gives it one): every monitor shows the tinted
desktop it showed, the picture bounces on the primary only, a move or a click over another
monitor ends it, and a monitor that comes during the run is covered, one that goes let go.

The layout, in X's coordinates: DUMMY1 at 0..640, left of the primary DUMMY0 at 640..1280 (so
that on Windows it has negative coordinates), and DUMMY2, turned on during one case, at
1280..1920."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))

from saver_screen import SAVER, tinted, wait_for_frames  # noqa: E402
from wine_harness import Picture, WineCase, XorgDisplay, wait_until  # noqa: E402

SCR = os.environ.get("VELQUINE_SCR", "")
XORG = "/usr/lib/xorg/Xorg"
W, H = 640, 480
LEFT, PRIMARY, RIGHT = (0, 255, 0), (255, 0, 255), (0, 0, 255)  # the desktop on each monitor


def desktop():
    picture = Picture.filled(3 * W, H, PRIMARY)
    picture.fill(0, 0, W, H, LEFT)
    picture.fill(2 * W, 0, 3 * W, H, RIGHT)
    return picture


def sample(x0, x1):
    """Points spread over the monitor from x0 to x1, its corners among them."""
    xs = [x0, x0 + 1, (x0 + x1) // 2, x1 - 2, x1 - 1]
    ys = [0, 1, H // 2, H - 2, H - 1]
    return [(x, y) for x in xs for y in ys]


@unittest.skipUnless(SCR, "VELQUINE_SCR names no screen saver")
@unittest.skipUnless(os.path.exists(XORG), "needs Xorg with its dummy driver (scripts/setup installs them)")
class WineSaverOnMonitors(WineCase, unittest.TestCase):
    @classmethod
    def make_display(cls):
        display = XorgDisplay(W, H, outputs=3)
        try:
            display.turn_off("DUMMY2")
            display.place("DUMMY1", "--left-of")
        except BaseException:
            display.close()
            raise
        return display

    def start_saver(self, pointer):
        self.assertEqual(self.display.monitors(), {"DUMMY0": (W, 0, W, H), "DUMMY1": (0, 0, W, H)})
        self.display.set_desktop(desktop())
        self.display.move_pointer(*pointer)
        saver = self.wine.start(SCR, "/s")
        self.wine.wait_for_window(SAVER, saver)
        self.display.wait_for_screen(
            lambda s: s.pixel(5, 5) == tinted(LEFT) and s.pixel(2 * W - 1, H - 1) == tinted(PRIMARY),
            timeout=30, what="both monitors tinted")
        return saver

    def test_each_monitor_shows_its_desktop_tinted_and_the_picture_only_the_primary(self):
        saver = self.start_saver((W + W // 2, H // 2))
        windows = sorted((w.x, w.y, w.width, w.height) for w in self.wine.windows(saver))
        self.assertEqual(windows, [(0, 0, W, H), (W, 0, W, H)])
        # The picture starts at the primary's top-left corner and moves off it.
        self.display.wait_for_screen(lambda s: s.pixel(W + 5, 5) != tinted(PRIMARY), timeout=30,
                                     what="the picture on the primary")
        wait_for_frames(self.display, saver, count=10, timeout=60)
        shot = self.display.screenshot()
        self.assertEqual(shot.count(0, 0, W, H, lambda p: p != tinted(LEFT)), 0,
                         "the left monitor is all its tinted desktop")
        self.assertEqual(shot.pixel(2 * W - 1, H - 1), tinted(PRIMARY))
        self.wine.key("space", at=(W + W // 2, H // 2))
        self.assertEqual(saver.wait(), 0)

    def test_a_move_or_a_click_over_another_monitor_ends_it(self):
        for how in ("move", "click"):
            with self.subTest(how=how):
                saver = self.start_saver((100, 100))
                self.display.move_pointer(101, 100)  # the first move may only take a sample
                wait_for_frames(self.display, saver)
                self.display.move_pointer(101, 101)
                wait_for_frames(self.display, saver)
                self.assertTrue(saver.running(), "a pixel's move over the other monitor keeps it running")
                if how == "move":
                    self.display.move_pointer(105, 101)
                else:
                    self.display.xdotool("click", "1").check_returncode()
                self.assertEqual(saver.wait(), 0)
                self.wine.stop_programs()

    def test_a_monitor_that_comes_is_covered_and_one_that_goes_let_go(self):
        saver = self.start_saver((W + W // 2, H // 2))
        try:
            self.display.place("DUMMY2", "--right-of")
            shot = self.display.wait_for_screen(
                lambda s: all(s.pixel(x, y) == tinted(RIGHT) for x, y in sample(2 * W, 3 * W)),
                timeout=30, what="the new monitor's desktop tinted")
            self.assertEqual(shot.pixel(5, 5), tinted(LEFT))
            self.assertTrue(saver.running())
            windows = sorted((w.x, w.y, w.width, w.height) for w in self.wine.windows(saver))
            self.assertEqual(windows, [(0, 0, W, H), (W, 0, W, H), (2 * W, 0, W, H)])
        finally:
            self.display.turn_off("DUMMY2")
        wait_until(lambda: len(self.wine.windows(saver)) == 2, timeout=30, what="the new monitor's panel gone")
        self.assertTrue(saver.running())
        # The left monitor's panel still hands the mouse on.
        self.display.move_pointer(100, 100)
        self.assertEqual(saver.wait(), 0)


if __name__ == "__main__":
    unittest.main()
