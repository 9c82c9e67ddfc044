# SPDX-License-Identifier: MIT
"""The saver on the X set-ups of users' desktops: a screen made of two RandR monitors (each
covered with the tinted desktop it showed, the picture on the primary one, the mouse seen over
both, monitors that come and go during a run), no monitor on at all, the second screen of a
display, and a screen of 8 bits, which Qt cannot paint on."""

import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Display, Picture, wait_until  # noqa: E402
from saver_screen import SAVER, ended, tinted, wait_for_frames  # noqa: E402

W, H = 1920, 1080
LEFT, RIGHT = (255, 255, 255), (192, 192, 192)   # the desktop of each monitor
WINDOW = (0, 128, 128)                           # a user's window on the right-hand monitor
WINDOW_BOX = (2500, 300, 2900, 600)


def xrandr(display, *args):
    return display.run("xrandr", *args)


def monitors(display, primary):
    """Two monitors side by side on one 3840 x 1080 screen; `primary` is "A" (left) or "B"."""
    for name in ("A", "B"):
        xrandr(display, "--delmonitor", name)
    xrandr(display, "--setmonitor", ("*" if primary == "A" else "") + "A",
           "%d/508x%d/286+0+0" % (W, H), "screen").check_returncode()
    xrandr(display, "--setmonitor", ("*" if primary == "B" else "") + "B",
           "%d/508x%d/286+%d+0" % (W, H, W), "none").check_returncode()


class TwoMonitorsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display(2 * W, H)
        desktop = Picture.filled(2 * W, H, LEFT)
        desktop.fill(W, 0, 2 * W, H, RIGHT)
        desktop.fill(*WINDOW_BOX, WINDOW)
        cls.display.set_desktop(desktop)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def saver(self, primary):
        d = self.display
        monitors(d, primary)
        d.move_pointer(100, 900)
        saver = d.start("/S")
        self.addCleanup(saver.stop)
        d.wait_for_window(SAVER)
        # Both monitors tinted: the right one shows the desktop it showed, the window on it too.
        d.wait_for_screen(lambda s: s.pixel(W - 1, H - 1) == tinted(LEFT)
                          and s.pixel(2 * W - 1, H - 1) == tinted(RIGHT)
                          and s.pixel(2700, 450) == tinted(WINDOW), timeout=30,
                          what="both monitors tinted")
        wait_for_frames(d, saver)
        return saver

    def test_every_monitor_shows_its_tinted_desktop_and_the_picture_stays_on_the_primary(self):
        for primary, (x0, x1) in [("A", (0, W)), ("B", (W, 2 * W))]:
            with self.subTest(primary=primary):
                saver = self.saver(primary)
                wait_for_frames(self.display, saver, count=10)
                shot = self.display.screenshot()
                other = (W, 2 * W) if primary == "A" else (0, W)

                def not_backdrop(x0, x1):
                    return shot.count(x0, 0, x1, H, lambda c: c not in (
                        tinted(LEFT), tinted(RIGHT), tinted(WINDOW)))
                # The picture starts at the primary monitor's top-left corner, and bounces
                # within that monitor: nothing but backdrop on the other.
                self.assertGreater(shot.count(x0 + 20, 20, x0 + 120, 250,
                                              lambda c: c not in (tinted(LEFT), tinted(RIGHT))),
                                   15000, "the picture on the primary monitor")
                self.assertEqual(not_backdrop(*other), 0)
                saver.signal(signal.SIGTERM)
                self.assertEqual(ended(self.display, saver), 0, saver.stderr())
                self.assertEqual(saver.stderr(), "")

    def test_the_mouse_over_the_other_monitor_ends_it(self):
        moves = {"a move": ["mousemove", "3000", "500"], "a click": ["click", "1"],
                 "the wheel": ["click", "5"]}
        for what, action in moves.items():
            with self.subTest(what):
                d = self.display
                saver = self.saver("A")
                d.move_pointer(3000, 497)
                wait_for_frames(d, saver)   # the first move over it only takes a sample
                self.assertTrue(saver.running(), saver.stderr())
                d.xdotool(*action).check_returncode()
                self.assertEqual(ended(d, saver), 0, saver.stderr())

    def test_a_monitor_added_during_a_run_is_covered_and_one_removed_is_let_go(self):
        d = self.display
        saver = self.saver("A")
        xrandr(d, "--delmonitor", "B").check_returncode()
        # The right-hand half is no monitor now: nothing of the saver stays there.
        d.wait_for_screen(lambda s: s.pixel(2 * W - 1, H - 1) == RIGHT, timeout=30,
                          what="the right-hand half let go")
        self.assertTrue(saver.running(), saver.stderr())
        xrandr(d, "--setmonitor", "C", "1200/300x800/200+2400+100", "none").check_returncode()
        # The new monitor shows what was there, tinted: the desktop and the user's window.
        d.wait_for_screen(lambda s: s.pixel(2500, 850) == tinted(RIGHT)
                          and s.pixel(2700, 450) == tinted(WINDOW)
                          and s.pixel(2300, 450) == RIGHT, timeout=30,
                          what="the new monitor covered")
        d.move_pointer(3000, 500)
        wait_for_frames(d, saver)
        d.move_pointer(3003, 500)
        self.assertEqual(ended(d, saver), 0, saver.stderr())
        xrandr(d, "--delmonitor", "C")


class NoMonitorTest(unittest.TestCase):
    def test_one_line_and_a_failure_and_the_lock_is_free_once_a_monitor_is_on(self):
        d = Display(800, 600)
        self.addCleanup(d.close)
        xrandr(d, "--output", "screen", "--off")    # it cannot shrink the screen: no matter
        self.assertIn("Monitors: 0", xrandr(d, "--listactivemonitors").stdout)
        for _ in range(2):
            saver = d.start("/S")
            self.assertEqual(saver.wait(timeout=30), 1)
            self.assertEqual(saver.stderr(), "velquine: no screen to cover: no monitor is active\n")
        xrandr(d, "--output", "screen", "--auto").check_returncode()
        saver = d.start("/S")
        d.wait_for_window(SAVER)
        saver.signal(signal.SIGTERM)
        self.assertEqual(ended(d, saver), 0)


class SecondScreenTest(unittest.TestCase):
    def test_the_saver_draws_on_the_screen_that_display_names(self):
        d = Display(800, 600, extra_screens=["640x480x24"])
        self.addCleanup(d.close)
        d.set_desktop(Picture.filled(800, 600, RIGHT))
        first = dict(d.env)
        d.env["DISPLAY"] = d.name + ".1"
        d.set_desktop(Picture.filled(640, 480, LEFT))
        saver = d.start("/S")
        d.wait_for_screen(lambda s: s.width == 640 and s.pixel(639, 479) == tinted(LEFT)
                          and s.count(20, 20, 120, 200, lambda c: c != tinted(LEFT)) > 10000,
                          timeout=30, what="the tinted desktop and the picture on screen 1")
        saver.signal(signal.SIGTERM)
        self.assertEqual(saver.wait(timeout=20), 0, saver.stderr())
        self.assertEqual(saver.stderr(), "")
        d.env = first
        self.assertEqual(d.screenshot().pixel(400, 300), RIGHT, "screen 0 untouched")


class EightBitScreenTest(unittest.TestCase):
    def test_one_line_and_a_failure_for_each_switch(self):
        d = Display(1280, 720, depth=8)
        self.addCleanup(d.close)
        for switch in ("/S", "/c"):
            with self.subTest(switch=switch):
                program = d.start(switch)
                self.assertEqual(program.wait(timeout=30), 1)
                self.assertEqual(program.stderr(),
                                 "velquine: the screen's visual is not supported (depth 8, "
                                 "PseudoColor): TrueColor of 15 bits or more is needed\n")
                self.assertEqual(d.find_windows(SAVER), [])


if __name__ == "__main__":
    unittest.main()
