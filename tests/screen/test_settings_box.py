# SPDX-License-Identifier: MIT
"""The settings box on a real X screen, at 96 and at 120 DPI: where it opens, what it shows
pixel by pixel, and how OK and the keyboard end it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Display, Picture, wait_until  # noqa: E402

TITLE = "ZUR ScreenSaver"
TILE_W, TILE_H = 85, 80  # device pixels at any DPI

STRIP = (255, 128, 128)
FACE = (255, 192, 255)
TITLE_TEXT = (192, 0, 192)
DESKTOP = (0, 128, 0)

# Places in twips, relative to the box.
COMMAND2 = (120, 1560, 3735, 315)
COMMAND1 = (3960, 1560, 915, 315)
LABEL1 = (120, 1200, 4695, 255)
DATE = (1320, 600, 3015, 255)
NAME = (1320, 240, 2535, 255)


class Box:
    """The open box on a screenshot: places given in twips, read in device pixels."""

    def __init__(self, shot, origin, twips_per_pixel):
        self.shot, (self.ox, self.oy), self.tpp = shot, origin, twips_per_pixel

    def rect(self, place):
        """(x0, y0, x1, y1) in the box's device pixels, x1 and y1 excluded."""
        left, top, width, height = place
        return (round(left / self.tpp), round(top / self.tpp),
                round((left + width) / self.tpp), round((top + height) / self.tpp))

    def pixel(self, x, y):
        return self.shot.pixel(self.ox + x, self.oy + y)

    def tile(self, x, y):
        """What the tile shows at (x, y) of the box, read where the first column is bare."""
        return self.pixel(x % TILE_W, y)

    def points(self, x0, y0, x1, y1):
        return [(x, y) for y in range(y0, y1) for x in range(x0, x1)]


def near(a, b, tolerance=40):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def dark(c):
    return max(c) < 100


class SettingsBoxAt(object):
    """The checks, for one DPI; the subclasses below pick it."""

    DPI = None
    TWIPS = 15

    @classmethod
    def setUpClass(cls):
        cls.display = Display(1024, 768, dpi=cls.DPI)
        cls.display.set_desktop(Picture.filled(1024, 768, DESKTOP))

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def open_box(self):
        program = self.display.start("/C")
        self.addCleanup(program.stop)
        window = self.display.wait_for_window(TITLE)
        return program, window

    def painted(self, window, focused=False):
        """A screenshot once the box is painted: tiles in its bottom-right corner, and the focus
        mark on OK when the box has the focus."""
        x, y, w, h = self.display.geometry(window)

        def ready(shot):
            box = Box(shot, (x, y), self.TWIPS)
            corner = box.pixel(w - 1, h - 1)
            if corner == DESKTOP or corner != box.tile(w - 1, h - 1):
                return False
            return not focused or self.focus_mark(box, COMMAND1)

        return Box(self.display.wait_for_screen(ready, what="the painted box"), (x, y), self.TWIPS)

    def focus_mark(self, box, button):
        """Dark dots on the row three pixels inside the button's top edge."""
        x0, y0, x1, _ = box.rect(button)
        return sum(1 for x in range(x0 + 6, x1 - 6) if dark(box.pixel(x, y0 + 3))) > 4

    def give_focus(self, window):
        # What a window manager would do; the pointer goes there too, since without one the
        # keyboard focus may follow it.
        x, y, _, _ = self.display.geometry(window)
        self.display.move_pointer(x + 4, y + 4)
        self.display.xdotool("windowfocus", "--sync", str(window)).check_returncode()

    def test_opens_at_its_place_without_frame_or_task_bar_entry(self):
        props = self.check_place_and_no_frame()
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", props)

    def check_place_and_no_frame(self):
        """Opens the box and checks its place, its size and its Motif hints; its X properties."""
        _, window = self.open_box()
        expected = tuple(round(v / self.TWIPS) for v in (2265, 2805, 5010, 1995))
        geometry = self.display.geometry(window)
        for got, want in zip(geometry, expected):
            self.assertLessEqual(abs(got - want), 1, (geometry, expected))
        props = self.display.run("xprop", "-id", str(window)).stdout
        # Motif hints: the decorations field is set, and zero.
        hints = [line for line in props.splitlines() if line.startswith("_MOTIF_WM_HINTS")]
        self.assertEqual(len(hints), 1, props)
        fields = [int(v, 16) for v in hints[0].split("=")[1].split(",")]
        self.assertTrue(fields[0] & 2)
        self.assertEqual(fields[2], 0)
        return props

    def test_tiles_cover_the_box_under_transparent_labels(self):
        _, window = self.open_box()
        box = self.painted(window)
        _, _, w, h = self.display.geometry(window)

        # A picture with something on it, repeated every tile width along a bare band.
        band = box.rect(DATE)[3] + 1, box.rect(LABEL1)[1] - 1
        self.assertGreater(len({box.pixel(x, y) for x, y in box.points(0, band[0], TILE_W, band[1])}), 10)
        for x, y in box.points(0, band[0], w - TILE_W, band[1]):
            self.assertEqual(box.pixel(x, y), box.pixel(x + TILE_W, y), (x, y))
        # The last column and the last row reach the box's right and bottom edges.
        for x, y in [(w - 1, band[0]), (w - 1, h - 1), (1, h - 1)]:
            self.assertEqual(box.pixel(x, y), box.tile(x, y), (x, y))

        for place in (NAME, DATE):
            x0, y0, x1, y1 = box.rect(place)
            text = [(x, y) for x, y in box.points(x0, y0, x1, y1) if box.pixel(x, y) != box.tile(x, y)]
            self.assertTrue(any(near(box.pixel(x, y), TITLE_TEXT) for x, y in text), place)
            # Between the letters the tiles show through.
            left, right = min(x for x, _ in text), max(x for x, _ in text)
            top, bottom = min(y for _, y in text), max(y for _, y in text)
            inside = box.points(left, top, right + 1, bottom + 1)
            bare = sum(1 for x, y in inside if box.pixel(x, y) == box.tile(x, y))
            self.assertGreater(bare, len(inside) // 4, place)

    def test_strip_and_buttons_in_their_colours(self):
        _, window = self.open_box()
        box = self.painted(window)

        x0, y0, x1, y1 = box.rect(LABEL1)
        self.assertEqual(box.pixel(x0 + 2, y0 + 2), STRIP)
        self.assertEqual(box.pixel(x1 - 2, y1 - 2), STRIP)
        white = [x for x, y in box.points(x0, y0, x1, y1) if near(box.pixel(x, y), (255, 255, 255), 60)]
        self.assertTrue(white, "no white text on the strip")
        # Sixteen blanks come first: about 3 pixels each at 8 points.
        self.assertGreaterEqual(min(white) - x0, round(40 * 15 / self.TWIPS))

        for button in (COMMAND1, COMMAND2):
            x0, y0, x1, y1 = box.rect(button)
            face = box.points(x0 + 5, y0 + 5, x0 + 12, y1 - 5) + box.points(x1 - 12, y0 + 5, x1 - 5, y1 - 5)
            for x, y in face:
                self.assertEqual(box.pixel(x, y), FACE, (button, x, y))
            # Raised: light along the top edge, dark along the bottom one.
            self.assertGreater(sum(box.pixel(x0 + 8, y0)), sum(FACE))
            self.assertTrue(dark(box.pixel(x0 + 8, y1 - 1)), box.pixel(x0 + 8, y1 - 1))

    def test_every_text_fits_its_control(self):
        _, window = self.open_box()
        box = self.painted(window)

        def text_box(place, is_text, margin):
            x0, y0, x1, y1 = box.rect(place)
            text = [(x, y) for x, y in box.points(x0 + margin, y0 + margin, x1 - margin, y1 - margin)
                    if is_text(x, y)]
            self.assertTrue(text, place)
            return (x0, y0, x1, y1), text

        labels = [(NAME, lambda x, y: box.pixel(x, y) != box.tile(x, y)),
                  (DATE, lambda x, y: box.pixel(x, y) != box.tile(x, y)),
                  (LABEL1, lambda x, y: box.pixel(x, y) != STRIP)]
        for place, is_text in labels:
            (x0, y0, x1, y1), text = text_box(place, is_text, 0)
            # Left and top aligned: nothing reaches the right edge or the bottom row.
            self.assertLess(max(x for x, _ in text), x1 - 2, place)
            self.assertLess(max(y for _, y in text), y1 - 1, place)

        for button in (COMMAND1, COMMAND2):
            # Inside the edge and the focus mark (3 logical pixels in), dark pixels are text.
            (x0, y0, x1, y1), text = text_box(button, lambda x, y: dark(box.pixel(x, y)), 5)
            self.assertGreaterEqual(min(x for x, _ in text), x0 + 6, button)
            self.assertLess(max(x for x, _ in text), x1 - 4, button)
            self.assertGreaterEqual(min(y for _, y in text), y0 + 3, button)
            self.assertLess(max(y for _, y in text), y1 - 3, button)

    def wait_for_focus(self, window, button, other, what):
        x, y, _, _ = self.display.geometry(window)

        def marked(shot):
            box = Box(shot, (x, y), self.TWIPS)
            return self.focus_mark(box, button) and not self.focus_mark(box, other)
        self.display.wait_for_screen(marked, what=what)

    def test_focus_starts_on_ok_and_tab_moves_it_between_the_buttons(self):
        _, window = self.open_box()
        self.give_focus(window)
        self.wait_for_focus(window, COMMAND1, COMMAND2, "the focus mark on OK at the start")
        for button, other, name in [(COMMAND2, COMMAND1, "the web-site button"), (COMMAND1, COMMAND2, "OK"),
                                    (COMMAND2, COMMAND1, "the web-site button")]:
            self.display.xdotool("key", "Tab").check_returncode()
            self.wait_for_focus(window, button, other, "the focus mark on %s after Tab" % name)

    def test_ok_ends_the_program(self):
        for how in ("click", "Return", "space"):
            with self.subTest(how=how):
                program, window = self.open_box()
                if how == "click":
                    x, y, _, _ = self.display.geometry(window)
                    x0, y0, x1, y1 = Box(None, (x, y), self.TWIPS).rect(COMMAND1)
                    self.display.move_pointer(x + (x0 + x1) // 2, y + (y0 + y1) // 2)
                    self.display.xdotool("click", "1").check_returncode()
                else:
                    self.give_focus(window)
                    self.painted(window, focused=True)
                    self.display.xdotool("key", how).check_returncode()
                self.assertEqual(program.wait(timeout=20), 0, program.stderr())
                wait_until(lambda: not self.display.find_windows(TITLE), what="the box gone")


class SettingsBoxAt96Dpi(SettingsBoxAt, unittest.TestCase):
    DPI = None
    TWIPS = 15


class SettingsBoxAt120Dpi(SettingsBoxAt, unittest.TestCase):
    DPI = 120
    TWIPS = 12

    def test_second_row_of_tiles_repeats_the_first(self):
        _, window = self.open_box()
        box = self.painted(window)
        _, _, w, _ = self.display.geometry(window)
        # Rows above the title, and the same rows of the next tile row above the strip, are bare.
        rows = min(box.rect(NAME)[1], box.rect(LABEL1)[1] - TILE_H) - 1
        self.assertGreater(rows, 10)
        for x, y in box.points(0, 0, w, rows):
            self.assertEqual(box.pixel(x, y), box.pixel(x, y + TILE_H), (x, y))


if __name__ == "__main__":
    unittest.main()
