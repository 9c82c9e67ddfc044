# SPDX-License-Identifier: MIT
"""velquine.scr's saver on two full-HD monitors under Wine (an Xorg server over the dummy
driver, as in test_monitors), with the second monitor right of the primary and left of it:
moves of one pixel and then four end it over either monitor, also when they come straight
after one another, and so does a click as soon as its window shows. A plain Win32 program
covering the monitors the same way (probe/monitors.cpp) gets the same moves, in exact screen
coordinates: Wine hands them on whatever the program does with them.

Under Wine 8 with no window manager the end comes some 4 s after the input here, 2 s for each
window Wine waits on (docs/windows.md, "The end of the saver under Wine"); the waits for the end
are the harness's 30 s."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))

from saver_screen import SAVER, tinted, wait_for_frames  # noqa: E402
from wine_harness import Picture, WineCase, XorgDisplay, wait_until  # noqa: E402

SCR = os.environ.get("VELQUINE_SCR", "")
MONITORS_PROBE = os.environ.get("VELQUINE_MONITORS_PROBE", "")
XORG = "/usr/lib/xorg/Xorg"
W, H = 1920, 1080
PRIMARY, SECOND = (255, 0, 255), (0, 255, 0)  # the desktop on each monitor


def wait_for_line(program, line):
    """The program's output lines so far, once `line` is one of them."""
    def found():
        lines = program.stdout().splitlines()
        return line in lines and lines
    return wait_until(found, 30, what=repr(line) + " from the program")


class FullHdMonitors(WineCase):
    """The checks, for the second monitor on one side; the classes below pick it."""

    SIDE = "--right-of"

    @classmethod
    def make_display(cls):
        display = XorgDisplay(W, H, outputs=2)
        try:
            display.place("DUMMY1", cls.SIDE)
        except BaseException:
            display.close()
            raise
        return display

    def setUp(self):
        monitors = self.display.monitors()
        self.assertEqual(sorted(monitors.values()), [(0, 0, W, H), (W, 0, W, H)])
        self.primary_x, self.second_x = monitors["DUMMY0"][0], monitors["DUMMY1"][0]
        desktop = Picture.filled(2 * W, H, SECOND)
        desktop.fill(self.primary_x, 0, self.primary_x + W, H, PRIMARY)
        self.display.set_desktop(desktop)

    def points(self):
        """A point well inside each monitor, in X's coordinates: the primary's, the second's."""
        return {"primary": (self.primary_x + 100, 100), "second": (self.second_x + 100, 100)}

    def start_saver(self, pointer, tint=True):
        self.display.move_pointer(*pointer)
        saver = self.wine.start(SCR, "/s")
        self.wine.wait_for_window(SAVER, saver)
        if tint:
            # The primary's far corner, which the picture reaches only after some 10 s.
            self.display.wait_for_screen(
                lambda s: (s.pixel(self.primary_x + W - 1, H - 1) == tinted(PRIMARY)
                           and s.pixel(self.second_x + W // 2, H // 2) == tinted(SECOND)),
                timeout=30, what="both monitors tinted")
        return saver

    def sample(self, saver, x, y):
        """A move of one pixel that the saver has handled: it only takes a sample."""
        self.display.move_pointer(x + 1, y)
        wait_for_frames(self.display, saver)
        self.assertTrue(saver.running(), "a pixel's move keeps it running")

    def test_a_pixel_and_then_four_end_it_over_either_monitor(self):
        for where, (x, y) in self.points().items():
            for how in ("absolute", "relative"):
                with self.subTest(where=where, how=how):
                    saver = self.start_saver((x, y))
                    self.sample(saver, x, y)
                    if how == "absolute":
                        self.display.move_pointer(x + 1, y + 1)
                        wait_for_frames(self.display, saver)
                        self.assertTrue(saver.running())
                        self.display.move_pointer(x + 5, y + 1)
                    else:
                        self.display.xdotool("mousemove_relative", "--", "-1", "1").check_returncode()
                        wait_for_frames(self.display, saver)
                        self.assertTrue(saver.running())
                        self.display.xdotool("mousemove_relative", "4", "0").check_returncode()
                    self.assertEqual(saver.wait(), 0)
                    self.wine.stop_programs()

    def test_moves_straight_after_one_another_end_it(self):
        # One xdotool call: the moves reach Wine within a millisecond or so, and may be merged
        # into one message; whichever of them the saver sees, the last is three or more pixels
        # from its sample.
        for where, (x, y) in self.points().items():
            with self.subTest(where=where):
                saver = self.start_saver((x, y))
                self.sample(saver, x, y)
                self.display.xdotool("mousemove", str(x + 1), str(y + 1), "mousemove_relative", "3", "0",
                                     "mousemove_relative", "1", "0").check_returncode()
                self.assertEqual(saver.wait(), 0)
                self.wine.stop_programs()

    def test_a_click_as_soon_as_it_shows_ends_it(self):
        for where, pointer in self.points().items():
            with self.subTest(where=where):
                saver = self.start_saver(pointer, tint=False)
                self.display.xdotool("click", "1").check_returncode()
                self.assertEqual(saver.wait(), 0)
                self.wine.stop_programs()

    @unittest.skipUnless(MONITORS_PROBE, "VELQUINE_MONITORS_PROBE names no probe program")
    def test_a_plain_win32_program_gets_the_same_moves(self):
        for where, (x, y) in self.points().items():
            with self.subTest(where=where):
                self.display.move_pointer(x, y)
                probe = self.wine.start(MONITORS_PROBE)
                lines = wait_for_line(probe, "shown")
                # Windows' coordinates start at the primary's top-left corner.
                second = self.second_x - self.primary_x
                self.assertEqual(lines[:2], ["monitor 0 0 %d %d primary" % (W, H),
                                             "monitor %d 0 %d %d" % (second, second + W, H)])
                wx, wy = x - self.primary_x, y
                self.display.move_pointer(x + 1, y)
                wait_for_line(probe, "move %d %d" % (wx + 1, wy))
                self.display.move_pointer(x + 1, y + 1)
                wait_for_line(probe, "move %d %d" % (wx + 1, wy + 1))
                self.display.move_pointer(x + 5, y + 1)
                self.assertEqual(probe.wait(), 0)
                lines = probe.stdout().splitlines()
                ended = lines.index("move %d %d" % (wx + 5, wy + 1))
                self.assertEqual([line.split(" in ")[0] for line in lines[ended + 1:]], ["hid 0", "hid 1"])
                self.wine.stop_programs()


@unittest.skipUnless(SCR, "VELQUINE_SCR names no screen saver")
@unittest.skipUnless(os.path.exists(XORG), "needs Xorg with its dummy driver (scripts/setup installs them)")
class SecondMonitorOnTheRight(FullHdMonitors, unittest.TestCase):
    SIDE = "--right-of"


@unittest.skipUnless(SCR, "VELQUINE_SCR names no screen saver")
@unittest.skipUnless(os.path.exists(XORG), "needs Xorg with its dummy driver (scripts/setup installs them)")
class SecondMonitorOnTheLeft(FullHdMonitors, unittest.TestCase):
    SIDE = "--left-of"


if __name__ == "__main__":
    unittest.main()
