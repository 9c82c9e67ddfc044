# SPDX-License-Identifier: MIT
"""The bouncing picture on a real X screen: where it stands after some frames, its trail of
edge strips, and its turn at the bottom edge, at 15 and at 12 twips per pixel."""

import os
import time
import unittest

from harness import Display, Picture
from saver_screen import (backdrop_mask, compare, device_rect, ended, fit_frames, frozen,
                          positions, start_saver, tinted, wait_for_tint)

DESKTOP = (255, 0, 255)
BACKDROP = tinted(DESKTOP)  # (170, 0, 250)
W, H = 640, 480


class MotionTest(unittest.TestCase):
    def check_motion(self, dpi, twips_per_pixel):
        with Display(W, H, dpi=dpi) as d:
            d.set_desktop(Picture.filled(W, H, DESKTOP))
            d.move_pointer(W - 1, H - 1)
            started = time.monotonic()
            saver = start_saver(d)
            wait_for_tint(d, W - 1, 0, BACKDROP)
            screen = (W * twips_per_pixel, H * twips_per_pixel)

            # The first frame whose copy reaches this pixel comes well after the turn at the
            # bottom edge (frame 65, flush with it).
            turn = next(n for n, (x, y) in enumerate(positions(200, screen), start=1)
                        if device_rect(x, y, twips_per_pixel)[3] >= H)
            later = list(positions(turn + 25, screen))[-1]
            x0, y0, x1, _ = device_rect(*later, twips_per_pixel)
            probe = (x1 - 2, y0 + 2)
            d.wait_for_screen(lambda shot: shot.pixel(*probe) != BACKDROP, timeout=60,
                              what="the picture 25 frames after its turn")
            with frozen(saver):
                elapsed = time.monotonic() - started
                shot = d.screenshot()
            if os.environ.get("VELQUINE_KEEP_SHOTS"):
                shot.save_png(os.path.join(os.environ["VELQUINE_KEEP_SHOTS"], "motion-%d.png" % (dpi or 96)))

            backdrop = backdrop_mask(shot, BACKDROP)
            frames, coverage = fit_frames(shot, backdrop, screen, twips_per_pixel,
                                          int(elapsed / 0.02) + 5)
            covered = coverage.mask(frames)
            outside_wrong, inside_backdrop, inside = compare(backdrop, covered)
            self.assertGreaterEqual(frames, turn + 25)
            self.assertEqual(outside_wrong, 0, "pixels off the picture's path that are not the "
                             "backdrop (%d frames)" % frames)
            self.assertLess(inside_backdrop, inside * 0.02, "the copies and their trail show")

            # The latest copy lies whole on top; the strips it left of earlier ones stay.
            lx0, ly0, lx1, ly1 = coverage.rects[frames - 1]
            self.assertEqual(ly1 - ly0, round(4600 / twips_per_pixel))
            self.assertEqual(lx1 - lx0, round(3200 / twips_per_pixel))
            # Copies that come back left cover the first one's left edge, row by row, the more
            # the later the shot: it is read on a row that none of them has reached.
            first = coverage.rects[0]
            row = next((y for y in range(first[1] + 2, first[3] - 2)
                        if not any(x0 <= first[0] < x1 + 1 and y0 - 2 <= y < y1 + 2
                                   for x0, y0, x1, y1 in coverage.rects[1:frames])), None)
            self.assertIsNotNone(row, "a row of the first copy's left edge that no later copy "
                                 "covers (%d frames)" % frames)
            self.assertFalse(backdrop[row * W + first[0]], "the first copy's left strip is still there")
            self.assertTrue(backdrop[row * W + first[0] - 1], "and nothing left of it")

            d.xdotool("key", "space")
            self.assertEqual(ended(d, saver), 0)

    def test_at_15_twips_per_pixel(self):
        self.check_motion(None, 15)

    def test_at_12_twips_per_pixel(self):
        self.check_motion(120, 12)


if __name__ == "__main__":
    unittest.main()
