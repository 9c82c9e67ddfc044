# SPDX-License-Identifier: MIT
"""The settings box on each compositor as the user sees it: at its own size (334 x 133 pixels,
its form's 5010 x 1995 twips), floating on a tiling compositor rather than tiled across the
output, and without a frame or title bar of anyone's: every pixel around it is the desktop's."""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kwin_session import KWin, OUTPUTS as KWIN_OUTPUTS  # noqa: E402
from mutter_session import CONNECTORS, Mutter  # noqa: E402
from sway_session import Output, Sway  # noqa: E402
from harness import wait_until  # noqa: E402

VELQUINE = os.path.realpath(os.environ.get("VELQUINE", "velquine"))
TITLE = "ZUR ScreenSaver"
SIZE = (334, 133)
DESKTOP = (51, 102, 153)


def box_on(shot, before):
    """(x0, y0, x1, y1) around every pixel that differs from the screenshot `before`, or None."""
    xs, ys = [], []
    for y in range(shot.height):
        row = [x for x in range(shot.width) if shot.pixel(x, y) != before.pixel(x, y)]
        if row:
            xs += (row[0], row[-1])
            ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if ys else None


class BoxTest(unittest.TestCase):
    def open_box(self, start, screenshot):
        """The box, once it shows: its own size, nothing around it but the desktop as it was."""
        before = screenshot()
        box = start()

        def shown():
            area = box_on(screenshot(), before)
            return area if area and (area[2] - area[0], area[3] - area[1]) == SIZE else None
        try:
            wait_until(shown, 60, interval=0.3, what="the box at its own size")
        except TimeoutError:
            self.fail("the box is not alone at %d x %d: around what changed, %s"
                      % (SIZE + (box_on(screenshot(), before),)))
        return box

    def test_on_sway_it_floats_at_its_own_size_without_a_title_bar(self):
        # default_border normal: a tiled or framed window would have sway's title bar.
        with Sway([Output("1024x768", (0, 0), DESKTOP)]) as sway:
            box = self.open_box(lambda: sway.start(VELQUINE, ["/C"], env={"QT_QPA_PLATFORM": None}),
                                lambda: sway.screenshot("HEADLESS-1"))
            window = sway.wait_for_window(title=TITLE)
            self.assertEqual((window.rect["width"], window.rect["height"]), SIZE, "floating at its size")
            box.signal(signal.SIGTERM)
            self.assertEqual(box.wait(20), 0)

    def test_on_kwin_it_shows_at_its_own_size_without_a_frame(self):
        with KWin(width=1024, height=768, outputs=1) as kwin:
            kwin.desk({KWIN_OUTPUTS[0]: DESKTOP})
            kwin.wait_for_screen(KWIN_OUTPUTS[0], lambda s: s.pixel(0, 0) == tuple(255 - c for c in DESKTOP)
                                 and s.pixel(512, 384) == DESKTOP, what="the stand-in desktop")
            box = self.open_box(lambda: kwin.start(VELQUINE, "/C", env={"QT_QPA_PLATFORM": None}),
                                lambda: kwin.screenshot(KWIN_OUTPUTS[0]))
            box.signal(signal.SIGTERM)
            self.assertEqual(box.wait(20), 0)

    def test_on_mutter_it_shows_at_its_own_size_without_a_frame(self):
        with Mutter(monitors=["1024x768"]) as m:
            desk = m.start(m.tool("qtdesk"), "%02x%02x%02x" % DESKTOP)
            m.wait_for_line(desk, "ready")
            m.wait_for_screen(lambda s: s[CONNECTORS[0]].pixel(1000, 700) == DESKTOP, what="the stand-in desktop")
            box = self.open_box(lambda: m.start(m._copy(VELQUINE), "/C", env={"QT_QPA_PLATFORM": None}),
                                lambda: m.screenshot()[CONNECTORS[0]])
            box.process.send_signal(signal.SIGTERM)
            wait_until(lambda: box.process.poll() is not None, 20, what="the box's end")
            self.assertEqual(box.process.returncode, 0)


if __name__ == "__main__":
    unittest.main()
