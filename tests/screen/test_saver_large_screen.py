# SPDX-License-Identifier: MIT
"""The saver on a screen wider than 32,767 twips (2,560 x 1,440 pixels, 38,400 twips wide):
it covers the screen, follows the pointer at x = 2,400 (36,000 twips) without an overflow,
and stops cleanly."""

import unittest

from harness import Display, Picture
from saver_screen import SAVER, ended, start_saver, tinted, wait_for_frames, wait_for_tint

W, H = 2560, 1440
DESKTOP = (200, 200, 200)


class LargeScreenTest(unittest.TestCase):
    def test_runs_and_stops_cleanly_with_the_pointer_at_x_2400(self):
        with Display(W, H) as d:
            d.set_desktop(Picture.filled(W, H, DESKTOP))
            d.move_pointer(2400, 700)
            saver = start_saver(d)
            self.assertEqual(d.geometry(d.wait_for_window(SAVER)), (0, 0, W, H))
            wait_for_tint(d, W - 1, H - 1, tinted(DESKTOP))

            for x, y in [(2401, 700), (2403, 700), (2403, 702)]:
                d.move_pointer(x, y)
                wait_for_frames(d, saver)
            self.assertTrue(saver.running(), saver.stderr())

            d.move_pointer(2406, 702)
            self.assertEqual(ended(d, saver), 0)
            self.assertNotIn("Run-time error", saver.stderr())


if __name__ == "__main__":
    unittest.main()
