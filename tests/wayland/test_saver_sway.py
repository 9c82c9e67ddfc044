# SPDX-License-Identifier: MIT
"""The built program as a Wayland saver on headless sway, found with only WAYLAND_DISPLAY set:
a surface over each output on the overlay layer (no window in sway's tree), each with its own
output's desktop under the tint, the picture bouncing on the primary output, the pointer
hidden, and the saver ended by the inputs that end it on X11; one copy per compositor; the
settings box an ordinary window."""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import trail  # noqa: E402
from sway_session import Output, Sway, wait_until  # noqa: E402

VELQUINE = os.environ.get("VELQUINE", "velquine")
SAVER = "Velquine  Screen Saver"
TINT = (170, 210, 250)
WHITE, GREY = (255, 255, 255), (200, 200, 200)
PRIMARY = Output("1024x768", (0, 0), WHITE)
SECOND = Output("800x600", (1024, 0), GREY)
# Where the pointer waits while the desktop is taken: sway's headless outputs draw the cursor
# into their pictures, so the snapshot shows it there, under the tint.
POINTER_AT = (1000, 740)
# A point of the primary output that the picture's trail, which stays, reaches only after 45 s.
LATE = (1000, 40)


def tinted(rgb):
    return tuple(c & t for c, t in zip(rgb, TINT))


def saver_windows(sway):
    return [w for w in sway.windows() if w.app_id == "velquine"]


def start_saver(sway, pointer, args=("/S",), second=(400, 300)):
    """The saver started with the pointer parked, once both outputs show it: the tint at a
    point of each that the picture's trail reaches late or never."""
    pointer.move_to(*POINTER_AT)
    saver = sway.start(VELQUINE, list(args), env={"QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": None})
    sway.wait_for_screen(lambda s: s.pixel(*LATE) == tinted(WHITE), "HEADLESS-1", what="the tinted desktop")
    if "HEADLESS-2" in sway.outputs():
        sway.wait_for_screen(lambda s: s.pixel(*second) == tinted(GREY), "HEADLESS-2", what="the second output tinted")
    return saver


def wait_for_frames(sway, saver, output="HEADLESS-1", count=2, timeout=30):
    """Waits until the output has shown `count` new frames. The saver reads its input between
    two frames, and vpointer's answer comes once sway has sent the input on, so what was sent
    before the call has been handled once it returns."""
    last = sway.screenshot(output).data
    for _ in range(count):
        def changed():
            nonlocal last
            if not saver.running():
                raise AssertionError("the saver ended while frames were awaited")
            shot = sway.screenshot(output).data
            if shot != last:
                last = shot
                return True
            return False
        wait_until(changed, timeout, interval=0.02, what="a new frame")


def ended(saver, timeout=20):
    wait_until(lambda: not saver.running(), timeout, what="the saver's end")
    return saver.wait()


class SaverOnSway(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sway = Sway([PRIMARY, SECOND])
        cls.pointer = cls.sway.pointer()

    @classmethod
    def tearDownClass(cls):
        cls.pointer.close()
        cls.sway.close()

    def tearDown(self):
        for program in self.sway.programs:
            if program.running():
                program.signal(signal.SIGTERM)
                program.wait(10)

    def test_each_output_covered_with_its_desktop_tinted_and_the_picture_on_the_primary(self):
        saver = start_saver(self.sway, self.pointer)
        self.assertEqual(saver_windows(self.sway), [], "layer surfaces, no windows")
        first = self.sway.screenshot("HEADLESS-1")
        second = self.sway.screenshot("HEADLESS-2")
        # Points that the picture's trail reaches only after 20 s or more, if ever.
        for x, y in (LATE, (1023, 0), (500, 767)):
            self.assertEqual(first.pixel(x, y), tinted(WHITE), "primary at %d, %d" % (x, y))
        for x, y in ((0, 0), (799, 599), (400, 300)):
            self.assertEqual(second.pixel(x, y), tinted(GREY), "second output at %d, %d" % (x, y))
        # The picture starts at the primary's top-left corner and leaves its trail behind it.
        self.assertNotEqual(first.pixel(10, 10), tinted(WHITE), "the picture and its trail near the corner")
        self.sway.keys("Escape")
        self.assertEqual(ended(saver), 0)
        self.assertEqual(saver.stderr(), "", "the snapshot came from screencopy: no line")

    def test_the_trail_keeps_the_picture_of_every_frame(self):
        # Each frame goes into a buffer that the compositor shows: a frame that missed it, or a
        # buffer that missed earlier frames, breaks the trail's edge.
        saver = start_saver(self.sway, self.pointer)
        shot = self.sway.wait_for_screen(lambda s: trail.reached(s, tinted(WHITE)), "HEADLESS-1", what="30 frames")
        trail.check_every_frame_shows(self, shot, tinted(WHITE))
        self.sway.keys("Escape")
        self.assertEqual(ended(saver), 0)

    def test_the_pointer_is_hidden_and_moves_of_one_pixel_keep_the_saver(self):
        before = self.sway.screenshot("HEADLESS-1")
        saver = start_saver(self.sway, self.pointer)
        # Where the picture's trail comes only after 25 s: all the backdrop but a pointer.
        self.pointer.move_to(940, 20)
        for _ in range(6):
            self.pointer.send("move 1 0", "move 0 1")
        wait_for_frames(self.sway, saver)
        self.assertTrue(saver.running(), "moves of a pixel keep it")
        shot = self.sway.screenshot("HEADLESS-1")
        area = (930, 10, 980, 60)
        self.assertEqual(shot.count(*area, lambda p: p != tinted(WHITE)), 0, "no pointer over the saver")
        self.pointer.send("move 3 0")
        self.assertEqual(ended(saver), 0)
        self.assertGreater(before.count(600, 700, 1024, 768, lambda p: p != WHITE), 0,
                           "the pointer shows on the desktop as a check of the check")

    def test_a_button_the_wheel_a_key_and_a_move_over_the_other_output_end_it(self):
        for what, act in (("a button", lambda: self.pointer.send("click left")),
                          ("the wheel", lambda: self.pointer.send("wheel 1")),
                          ("a key", lambda: self.sway.keys("a")),
                          ("a move over the other output",
                           lambda: (self.pointer.move_to(1400, 300), self.pointer.send("move 5 5")))):
            with self.subTest(what):
                saver = start_saver(self.sway, self.pointer)
                self.pointer.move_to(500, 400)  # the first event only samples
                act()
                self.assertEqual(ended(saver), 0, what)

    def test_a_second_copy_ends_at_once_and_the_box_opens_as_an_ordinary_window(self):
        saver = start_saver(self.sway, self.pointer)
        second = self.sway.start(VELQUINE, ["/S"], env={"QT_QPA_PLATFORM": None})
        self.assertEqual(second.wait(20), 0)
        self.assertEqual(second.stderr(), "")
        box = self.sway.start(VELQUINE, ["/C"], env={"QT_QPA_PLATFORM": None})
        window = self.sway.wait_for_window(title="ZUR ScreenSaver")
        self.assertEqual(window.fullscreen_mode, 0)
        box.signal(signal.SIGTERM)
        self.assertEqual(box.wait(20), 0)
        # The box had the keyboard: the pointer ends the saver, wherever the focus went.
        self.pointer.move_to(500, 400)
        self.pointer.send("move 5 5")
        self.assertEqual(ended(saver), 0)


class ScaledOutput(unittest.TestCase):
    def test_two_pixels_are_the_outputs_device_pixels(self):
        # At scale 2 a logical pixel is two of the output's pixels: a move of one keeps the
        # saver, a move of two (four device pixels) ends it.
        with Sway([Output("1024x768", (0, 0), WHITE, scale=2)]) as sway, sway.pointer() as pointer:
            pointer.move_to(500, 370)
            saver = sway.start(VELQUINE, ["/S"], env={"QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": None})
            # A point that the picture's trail (613 pixels tall here) reaches only after 40 s.
            sway.wait_for_screen(lambda s: s.pixel(8, 760) == tinted(WHITE), "HEADLESS-1", what="the tinted desktop")
            pointer.move_to(200, 200)
            for _ in range(6):
                pointer.send("move 1 0")
            wait_for_frames(sway, saver)
            self.assertTrue(saver.running(), "moves of two device pixels keep it")
            pointer.send("move 2 0")
            self.assertEqual(ended(saver), 0)


class OutputsThatCome(unittest.TestCase):
    def test_an_output_added_during_the_run_gets_a_saver_window_with_its_desktop(self):
        with Sway([PRIMARY]) as sway, sway.pointer() as pointer:
            saver = start_saver(sway, pointer)
            name = sway.create_output("640x480", (1024, 0), (0, 128, 128))
            sway.wait_for_screen(lambda s: s.pixel(320, 240) == tinted((0, 128, 128)), name,
                                 what="the new output's desktop under the tint")
            sway.keys("Escape")
            self.assertEqual(ended(saver), 0)


if __name__ == "__main__":
    unittest.main()
