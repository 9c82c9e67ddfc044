# SPDX-License-Identifier: MIT
"""The built program's start-up on a real X screen: which argument texts open a window."""

import unittest

from harness import Display, wait_until

SAVER = "Velquine  Screen Saver"
SETTINGS = "ZUR ScreenSaver"


class StartupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display(800, 600)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def test_other_texts_end_quietly_without_a_window(self):
        for args in [(), ("/p", "1234"), ("/a",), (" /s",), ("-s",), ("/",), ("",), ("/x",)]:
            with self.subTest(args=args):
                program = self.display.start(*args)
                self.assertEqual(program.wait(timeout=10), 0)
                self.assertEqual(program.stderr().count("velquine:"), 0, program.stderr())
                self.assertEqual(self.display.find_windows(SAVER) + self.display.find_windows(SETTINGS), [])

    def test_switches_open_their_window_in_any_case(self):
        for args, caption in [(("/s",), SAVER), (("/S", "5"), SAVER), (("/sx",), SAVER),
                              (("/c",), SETTINGS), (("/C:1234",), SETTINGS)]:
            with self.subTest(args=args):
                program = self.display.start(*args)
                self.display.wait_for_window(caption)
                self.assertTrue(program.running())
                program.stop()
                wait_until(lambda: not self.display.find_windows(caption), what="window gone")


if __name__ == "__main__":
    unittest.main()
