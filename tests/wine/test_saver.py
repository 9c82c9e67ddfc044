# SPDX-License-Identifier: MIT
"""velquine.scr's saver under Wine: the desktop tinted exactly, the picture and its trail where
the rules put them, what ends it and what does not, the pointer hidden while it runs, one copy
at a time, and the starts that do nothing. One Wine prefix serves the whole class."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))

from saver_screen import (SAVER, backdrop_mask, compare, device_rect, fit_frames, frozen,  # noqa: E402
                          pointer_visible, positions, tinted, wait_for_frames)
from wine_harness import Picture, WineCase, wait_until  # noqa: E402

SCR = os.environ.get("VELQUINE_SCR", "")
W, H = 640, 480
TWIPS = 15  # Wine's default of 96 DPI

# The desktop of the tint's table, one band of each colour, and what the tint leaves of it.
BANDS = [
    ((255, 255, 255), (170, 210, 250)), ((0, 0, 0), (0, 0, 0)), ((128, 128, 128), (128, 128, 128)),
    ((192, 192, 192), (128, 192, 192)), ((200, 200, 200), (136, 192, 200)), ((255, 0, 0), (170, 0, 0)),
    ((0, 255, 0), (0, 210, 0)), ((0, 0, 255), (0, 0, 250)), ((0, 128, 128), (0, 128, 128)),
]


def banded_desktop():
    picture = Picture.filled(W, H, (0, 0, 0))
    for i, (color, _) in enumerate(BANDS):
        picture.fill(i * W // 9, 0, (i + 1) * W // 9, H, color)
    return picture


@unittest.skipUnless(SCR, "VELQUINE_SCR names no screen saver")
class WineSaverTest(WineCase, unittest.TestCase):
    SIZE = (W, H)

    def start_saver(self, desktop):
        self.display.set_desktop(desktop)
        self.display.move_pointer(W // 2, H // 2)
        saver = self.wine.start(SCR, "/s")
        self.wine.wait_for_window(SAVER, saver)
        return saver

    def wait_for_pixel(self, x, y, rgb, timeout=30.0):
        return self.display.wait_for_screen(lambda shot: shot.pixel(x, y) == rgb, timeout,
                                            what="%s at %d, %d" % (rgb, x, y))

    def test_the_desktop_is_masked_with_the_tint(self):
        expected = Picture.filled(W, H, (0, 0, 0))
        for i, (_, after) in enumerate(BANDS):
            expected.fill(i * W // 9, 0, (i + 1) * W // 9, H, after)
        started = time.monotonic()
        saver = self.start_saver(banded_desktop())
        # The bottom-right corner: the picture reaches it only after 14 s.
        self.wait_for_pixel(W - 1, H - 1, BANDS[-1][1])
        with frozen(saver):
            elapsed = time.monotonic() - started
            shot = self.display.screenshot()
        # The picture's trail stays and covers some bands whole after 5 s, so each band is read
        # wherever none of the copies on this shot lies.
        backdrop = backdrop_mask(shot, expected)
        frames, coverage = fit_frames(shot, backdrop, (W * TWIPS, H * TWIPS), TWIPS, int(elapsed / 0.02) + 5)
        covered = coverage.mask(frames)
        for i, (before, after) in enumerate(BANDS):
            wrong = sum(1 for y in range(H) for x in range(i * W // 9, (i + 1) * W // 9)
                        if not covered[y * W + x] and not backdrop[y * W + x])
            self.assertEqual(wrong, 0, "band %d, %s before: pixels off the picture's path not %s (%d frames)"
                             % (i, before, after, frames))
        _, inside_backdrop, inside = compare(backdrop, covered)
        self.assertLess(inside_backdrop, inside * 0.02, "the copies and their trail show")
        self.wine.key("space")
        self.assertEqual(saver.wait(), 0)

    def test_the_picture_bounces_and_leaves_its_trail(self):
        desktop = (255, 0, 255)
        backdrop_colour = tinted(desktop)
        started = time.monotonic()
        saver = self.start_saver(Picture.filled(W, H, desktop))
        self.wait_for_pixel(W - 1, 0, backdrop_colour)
        screen = (W * TWIPS, H * TWIPS)
        # Well after the turn at the bottom edge.
        turn = next(n for n, (x, y) in enumerate(positions(200, screen), start=1)
                    if device_rect(x, y, TWIPS)[3] >= H)
        later = list(positions(turn + 25, screen))[-1]
        x0, y0, x1, _ = device_rect(*later, TWIPS)
        self.display.wait_for_screen(lambda shot: shot.pixel(x1 - 2, y0 + 2) != backdrop_colour, timeout=60,
                                     what="the picture 25 frames after its turn")
        with frozen(saver):
            elapsed = time.monotonic() - started
            shot = self.display.screenshot()
        backdrop = backdrop_mask(shot, backdrop_colour)
        frames, coverage = fit_frames(shot, backdrop, screen, TWIPS, int(elapsed / 0.02) + 5)
        outside_wrong, inside_backdrop, inside = compare(backdrop, coverage.mask(frames))
        self.assertGreaterEqual(frames, turn + 25)
        self.assertEqual(outside_wrong, 0, "pixels off the picture's path that are not the backdrop")
        self.assertLess(inside_backdrop, inside * 0.02, "the copies and their trail show")
        first = coverage.rects[0]
        self.assertFalse(backdrop[(first[1] + 50) * W + first[0]], "the first copy's left strip is still there")
        self.assertTrue(backdrop[(first[1] + 50) * W + first[0] - 1], "and nothing left of it")
        self.wine.key("space")
        self.assertEqual(saver.wait(), 0)

    def move(self, saver, x, y):
        self.display.move_pointer(x, y)
        wait_for_frames(self.display, saver)

    def test_two_pixels_keep_it_running_three_end_it_and_the_pointer_comes_back(self):
        self.assertTrue(pointer_visible(self.display))
        saver = self.start_saver(Picture.filled(W, H, (255, 255, 255)))
        self.wait_for_pixel(W - 1, H - 1, (170, 210, 250))
        self.assertFalse(pointer_visible(self.display), "the pointer is hidden while it runs")
        self.move(saver, W // 2 + 1, H // 2)  # the first move only takes a sample
        self.move(saver, W // 2 + 3, H // 2)
        self.move(saver, W // 2 + 3, H // 2 + 2)
        self.move(saver, W // 2 + 1, H // 2)
        self.assertTrue(saver.running())
        self.display.move_pointer(W // 2 + 4, H // 2)
        self.assertEqual(saver.wait(), 0)
        wait_until(lambda: not self.wine.windows(saver), what="the saver's window gone")
        wait_until(lambda: pointer_visible(self.display), what="the pointer shown again")

    def test_a_key_a_button_or_the_wheel_ends_it(self):
        for how in ("key", "button", "wheel"):
            with self.subTest(how=how):
                saver = self.start_saver(Picture.filled(W, H, (255, 255, 255)))
                self.wait_for_pixel(W - 1, H - 1, (170, 210, 250))
                if how == "key":
                    self.wine.key("a", at=(W // 2, H // 2))
                else:  # Wine makes X's button 4 a WM_MOUSEWHEEL
                    self.display.xdotool("click", "1" if how == "button" else "4").check_returncode()
                self.assertEqual(saver.wait(), 0)
                self.wine.stop_programs()

    def test_the_end_of_the_session_ends_it(self):
        saver = self.start_saver(Picture.filled(W, H, (255, 255, 255)))
        self.wait_for_pixel(W - 1, H - 1, (170, 210, 250))
        # Wine's own end of the session: every window is asked, then told, that it ends.
        self.wine._run(["wine", "wineboot", "--end-session"]).check_returncode()
        self.assertEqual(saver.wait(), 0)

    def test_a_second_copy_ends_at_once(self):
        first = self.start_saver(Picture.filled(W, H, (255, 255, 255)))
        second = self.wine.start(SCR, "/S")
        self.assertEqual(second.wait(), 0)
        self.assertTrue(first.running())
        self.assertEqual([w.name for w in self.wine.windows()], [SAVER])

    def test_other_starts_show_nothing_and_end(self):
        # The Linux hosts' options are starts like any other here; and the switch is the first
        # two characters of the command line as typed, so a quoted "/s x" is none.
        for args in (["/p", "1234"], ["/a", "1234"], [], ["/x"], ["-s"], ["--root"], ["--help"], ["--version"],
                     ["--window-id", "0x1234"], ["-window-id", "garbage"], ["/s x"], ['"/s"']):
            with self.subTest(args=args):
                program = self.wine.start(SCR, *args)
                self.assertEqual(program.wait(), 0)
                self.assertEqual(self.wine.windows(program), [])
                self.assertEqual(program.stdout(), "")
                self.assertNotIn("velquine:", program.stderr())

    def test_a_linux_host_window_in_the_environment_means_nothing(self):
        for value in ("garbage", "0x1234", "0"):
            with self.subTest(XSCREENSAVER_WINDOW=value):
                self.display.set_desktop(Picture.filled(W, H, (255, 255, 255)))
                self.display.move_pointer(W // 2, H // 2)
                saver = self.wine.start(SCR, "/s", env={"XSCREENSAVER_WINDOW": value})
                window = self.wine.wait_for_window(SAVER, saver)
                self.assertEqual((window.x, window.y, window.width, window.height), (0, 0, W, H))
                self.wait_for_pixel(W - 1, H - 1, (170, 210, 250))
                self.wine.key("space")
                self.assertEqual(saver.wait(), 0)
                self.wine.stop_programs()


if __name__ == "__main__":
    unittest.main()
