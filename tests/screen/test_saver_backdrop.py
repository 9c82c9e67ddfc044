# SPDX-License-Identifier: MIT
"""The running saver's window on a real X screen: it covers the whole screen, above every
other window, and shows the desktop as it was, every pixel masked with the tint, under the
bouncing picture."""

import os
import subprocess
import time
import unittest

from harness import Display, Picture
from saver_screen import (SAVER, compare, backdrop_mask, ended, fit_frames, frozen, start_saver,
                          tinted, wait_for_tint)

# Desktop colours and what the tint makes of them.
BANDS = [
    ((255, 255, 255), (170, 210, 250)),
    ((0, 0, 0), (0, 0, 0)),
    ((128, 128, 128), (128, 128, 128)),
    ((192, 192, 192), (128, 192, 192)),
    ((200, 200, 200), (136, 192, 200)),
    ((255, 0, 0), (170, 0, 0)),
    ((0, 255, 0), (0, 210, 0)),
    ((0, 0, 255), (0, 0, 250)),
    ((0, 128, 128), (0, 128, 128)),
]
W, H = 1024, 768
PANEL_TOP = 720  # a window along the bottom edge, standing in for a panel


class BackdropTest(unittest.TestCase):
    def test_the_desktop_as_it_was_shows_tinted_above_every_window(self):
        with Display(W, H) as d:
            desktop = Picture.filled(W, H, (0, 0, 0))
            band = W // len(BANDS)
            for i, (color, _) in enumerate(BANDS):
                desktop.fill(i * band, 0, W if i == len(BANDS) - 1 else (i + 1) * band, H, color)
            d.set_desktop(desktop)
            panel = subprocess.Popen(
                ["xmessage", "-geometry", "%dx%d+0+%d" % (W, H - PANEL_TOP, PANEL_TOP),
                 "-bg", "#C0C0C0", "-fg", "#000000", "panel"],
                env=d.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                d.wait_for_window("xmessage")
                d.move_pointer(W // 2, H // 2)
                before = d.screenshot()
                expected = Picture(W, H, bytes(
                    c & t for c, t in zip(before.data, bytes((170, 210, 250)) * (W * H))))

                started = time.monotonic()
                saver = start_saver(d)
                window = d.wait_for_window(SAVER)
                self.assertEqual(d.geometry(window), (0, 0, W, H))
                self.assertIn("Override Redirect State: yes",
                              d.run("xwininfo", "-id", str(window)).stdout,
                              "no window manager places it, so no task bar lists it")
                wait_for_tint(d, W - 10, PANEL_TOP - 10, expected.pixel(W - 10, PANEL_TOP - 10))
                with frozen(saver):
                    elapsed = time.monotonic() - started
                    shot = d.screenshot()
                self.assertEqual(len(d.find_windows(SAVER)), 1)

                backdrop = backdrop_mask(shot, expected)
                # At least 20 ms a frame: no more frames than that can have been drawn.
                frames, coverage = fit_frames(shot, backdrop, (W * 15, H * 15), 15,
                                              int(elapsed / 0.02) + 5)
                covered = coverage.mask(frames)
                outside_wrong, inside_backdrop, inside = compare(backdrop, covered)
                if os.environ.get("VELQUINE_KEEP_SHOTS"):
                    shot.save_png(os.path.join(os.environ["VELQUINE_KEEP_SHOTS"], "backdrop.png"))
                self.assertGreaterEqual(frames, 1)
                self.assertEqual(outside_wrong, 0, "pixels beside the picture that are not the "
                                 "tinted desktop (%d frames)" % frames)
                self.assertLess(inside_backdrop, inside * 0.02, "the picture's copies show")

                # The table of colours, read where no copy of the picture lies. Which places
                # those are depends on when the screenshot came: the trail stays, and covers some
                # bands whole after 14 s. A band covered whole is left to the count above.
                for i, (color, after) in enumerate(BANDS):
                    x1 = W if i == len(BANDS) - 1 else (i + 1) * band
                    seen = {shot.pixel(x, y) for y in range(0, PANEL_TOP, 4)
                            for x in range(i * band + 2, x1 - 2, 4) if not covered[y * W + x]}
                    self.assertIn(seen, ({after}, set()), "band %s" % (color,))
                # The panel lies under the saver, tinted like the rest of the desktop.
                self.assertEqual(shot.pixel(W - 5, H - 5), tinted((192, 192, 192)))

                d.xdotool("key", "Escape")
                self.assertEqual(ended(d, saver), 0)
            finally:
                panel.terminate()
                panel.wait(timeout=10)


if __name__ == "__main__":
    unittest.main()
