# SPDX-License-Identifier: MIT
"""What ends the running saver on a real X screen, and what does not: mouse moves of two
pixels keep it running, three end it; a button, a key, a close request (SIGTERM) end it too,
always with status 0 and the pointer shown again; a second copy ends at once."""

import signal
import unittest

from harness import Display, Picture
from saver_screen import (SAVER, ended, pointer_visible, start_saver, tinted, wait_for_frames,
                          wait_for_tint)

W, H = 800, 600
DESKTOP = (255, 255, 255)


class InputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display(W, H)
        cls.display.set_desktop(Picture.filled(W, H, DESKTOP))

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def running_saver(self):
        d = self.display
        d.move_pointer(400, 300)
        saver = start_saver(d)
        wait_for_tint(d, W - 1, H - 1, tinted(DESKTOP))
        self.addCleanup(saver.stop)
        return saver

    def move(self, saver, x, y):
        """Moves the pointer and waits until the saver has seen the move."""
        self.display.move_pointer(x, y)
        wait_for_frames(self.display, saver)

    def test_two_pixels_keep_it_running_and_three_end_it(self):
        d = self.display
        saver = self.running_saver()
        self.move(saver, 401, 300)   # the first move only takes a sample
        self.move(saver, 403, 300)
        self.move(saver, 403, 302)
        self.move(saver, 401, 300)
        self.move(saver, 403, 302)
        self.assertTrue(saver.running())
        self.assertEqual(len(d.find_windows(SAVER)), 1)
        d.move_pointer(406, 302)
        self.assertEqual(ended(d, saver), 0)
        self.assertEqual(saver.stderr().count("velquine:"), 0, saver.stderr())

    def test_the_pointer_is_hidden_while_it_runs_and_shown_after(self):
        d = self.display
        self.assertTrue(pointer_visible(d))
        saver = self.running_saver()
        self.assertFalse(pointer_visible(d), "the pointer is hidden while the saver runs")
        self.move(saver, 401, 300)
        self.assertFalse(pointer_visible(d), "and stays hidden when it moves")
        d.xdotool("click", "1")
        self.assertEqual(ended(d, saver), 0)
        self.assertTrue(pointer_visible(d), "the pointer is shown again")

    def test_three_pixels_along_y_alone_end_it(self):
        saver = self.running_saver()
        self.move(saver, 400, 301)
        self.display.move_pointer(400, 304)
        self.assertEqual(ended(self.display, saver), 0)

    def test_a_button_ends_it_without_a_move(self):
        saver = self.running_saver()
        self.display.xdotool("click", "1")
        self.assertEqual(ended(self.display, saver), 0)

    def test_a_key_ends_it(self):
        saver = self.running_saver()
        self.display.xdotool("key", "a")
        self.assertEqual(ended(self.display, saver), 0)

    def test_a_close_request_ends_it_cleanly(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                saver = self.running_saver()
                saver.signal(sig)
                self.assertEqual(ended(self.display, saver), 0)
                self.assertEqual(saver.stderr().count("velquine:"), 0, saver.stderr())

    def test_a_second_copy_ends_at_once_while_the_first_runs(self):
        d = self.display
        first = self.running_saver()
        second = d.start("/S")
        self.assertEqual(second.wait(timeout=20), 0)
        self.assertEqual(len(d.find_windows(SAVER)), 1)
        wait_for_frames(d, first)
        self.assertTrue(first.running())
        d.xdotool("key", "Escape")
        self.assertEqual(ended(d, first), 0)


if __name__ == "__main__":
    unittest.main()
