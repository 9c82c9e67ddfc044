# SPDX-License-Identifier: MIT
"""The saver holds the screen for as long as it runs: a window that opens later (a pop-up, an
override-redirect window, a window that a window manager gives back to the root when it ends),
or one under it that is raised or mapped again, never stays above it, and the pointer is the saver's, so that a move or a click where such a
window is ends the saver and reaches nothing else.

Each foreign window is one colour that the saver never shows, so a screenshot tells whether any
of it can be seen."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Display, Picture, _tool, wait_until  # noqa: E402
from saver_screen import ended, start_saver, tinted, wait_for_frames, wait_for_tint  # noqa: E402

W, H = 1024, 768
DESKTOP = (255, 255, 255)
FOREIGN = (1, 254, 3)
FOREIGN_HEX = "01fe03"
AREA = (600, 400, 300, 200)   # x, y, width, height of every foreign window


class Foreign:
    """Another client's program, its output kept in a file."""

    def __init__(self, display, command):
        self.log = tempfile.NamedTemporaryFile(prefix="velquine-foreign-")
        self.process = subprocess.Popen(command, env=display.env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.DEVNULL)

    def text(self):
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        self.log.close()


def foreign_pixels(shot):
    x, y, w, h = AREA
    return shot.count(x, y, x + w, y + h, lambda rgb: rgb == FOREIGN)


class SaverHoldsTheScreenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display(W, H)
        cls.display.set_desktop(Picture.filled(W, H, DESKTOP))

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def foreign(self, *command):
        program = Foreign(self.display, list(command))
        self.addCleanup(program.close)
        return program

    def tool_window(self, *options):
        x, y, w, h = AREA
        window = self.foreign(_tool("xwindows"), "window", str(x), str(y), str(w), str(h),
                              FOREIGN_HEX, *options)
        wait_until(lambda: "mapped" in window.text(), what="the foreign window mapped")
        return window

    def popup(self):
        x, y, w, h = AREA
        popup = self.foreign("xmessage", "-bg", "#" + FOREIGN_HEX, "-fg", "#" + FOREIGN_HEX,
                             "-geometry", "%dx%d+%d+%d" % (w, h, x, y), "popup")
        wait_until(lambda: self.display.find_windows("xmessage"), what="the pop-up mapped")
        return popup

    def running_saver(self):
        """The saver, with the pointer where the foreign windows will be."""
        d = self.display
        d.move_pointer(AREA[0] + 50, AREA[1] + 50)
        saver = start_saver(d)
        self.addCleanup(saver.stop)
        wait_for_tint(d, W - 1, H - 1, tinted(DESKTOP))
        return saver

    def assert_saver_stays_on_top(self, saver):
        d = self.display
        d.wait_for_screen(lambda shot: foreign_pixels(shot) == 0,
                          what="the saver over the foreign window")
        wait_for_frames(d, saver, count=3)
        self.assertEqual(foreign_pixels(d.screenshot()), 0, "the foreign window shows again")

    def end_over_the_window(self, saver, action):
        """A click, or 200 px of movement, over the foreign window: it ends the saver."""
        x, y, w, h = AREA
        if action == "click":
            self.display.xdotool("click", "1").check_returncode()
        else:
            self.display.move_pointer(x + 51, y + 50)   # the first move only takes a sample
            wait_for_frames(self.display, saver)
            self.display.move_pointer(x + 251, y + 50)
        self.assertEqual(ended(self.display, saver), 0, saver.stderr())

    def test_windows_that_open_after_the_saver_stay_under_it_and_take_no_input(self):
        cases = [
            ("a pop-up", self.popup),
            ("a window of another client", self.tool_window),
            ("an override-redirect window", lambda: self.tool_window("override")),
        ]
        for name, make in cases:
            for action in ("click", "move"):
                with self.subTest(name, action=action):
                    saver = self.running_saver()
                    window = make()
                    self.assert_saver_stays_on_top(saver)
                    self.end_over_the_window(saver, action)
                    if window.text().startswith("mapped"):
                        self.assertEqual(window.text().split("\n", 1)[1], "",
                                         "the foreign window took input")
                    self.doCleanups()

    def test_a_window_raised_over_it_goes_back_under_it(self):
        window = self.tool_window("override")   # there before the saver, and so under it
        window_id = window.text().split()[1]
        saver = self.running_saver()
        self.assertEqual(foreign_pixels(self.display.screenshot()), 0)
        before = window.text()   # what it took before the saver came
        raised, mapped_again = [("windowraise", window_id)], [("windowunmap", "--sync", window_id),
                                                               ("windowmap", "--sync", window_id)]
        for name, requests in (("raised", raised), ("mapped again", mapped_again)):
            with self.subTest(name):
                for request in requests:
                    self.display.xdotool(*request).check_returncode()
                self.assert_saver_stays_on_top(saver)
        self.end_over_the_window(saver, "click")
        self.assertEqual(window.text(), before, "the foreign window took input")

    def test_the_windows_of_a_window_manager_that_ends_stay_under_it(self):
        manager = self.foreign(_tool("xwindows"), "wm")
        wait_until(lambda: "managing" in manager.text(), what="the window manager")
        self.popup()
        wait_until(lambda: "framed" in manager.text(), what="the pop-up in its frame")
        saver = self.running_saver()
        self.assertEqual(foreign_pixels(self.display.screenshot()), 0)
        manager.close()   # the server puts the pop-up back on the root, mapped
        self.assert_saver_stays_on_top(saver)
        self.end_over_the_window(saver, "click")


if __name__ == "__main__":
    unittest.main()
