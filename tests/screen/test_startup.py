# SPDX-License-Identifier: MIT
"""The built program's start-up on a real X screen: which argument texts open a window, and
that an ordinary run says nothing, started bare as hosts start it."""

import signal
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

    def test_only_the_switches_need_a_display(self):
        nowhere = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "XDG_SESSION_TYPE": None}
        for args in [(), ("/p", "1234"), ("/a",), ("/x",)]:
            with self.subTest(args=args):
                program = self.display.start(*args, env=nowhere)
                self.assertEqual(program.wait(timeout=10), 0)
                self.assertEqual(program.stderr() + program.stdout(), "")
        # The line names what the user may set: either display, or X11's alone where Qt's
        # platform asks for X11.
        for args, platform, line in [
                (("/s",), None, "neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set"),
                (("/C",), None, "neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set"),
                (("/s",), "xcb", "DISPLAY is not set, and QT_QPA_PLATFORM asks for X11")]:
            with self.subTest(args=args, platform=platform):
                program = self.display.start(*args, env=dict(nowhere, QT_QPA_PLATFORM=platform))
                self.assertEqual(program.wait(timeout=10), 1)
                self.assertEqual(program.stderr(), "velquine: no display: %s\n" % line)
        # A Wayland display that is not there: its one line, and nothing of the lock beside it.
        program = self.display.start("/s", env=dict(nowhere, QT_QPA_PLATFORM=None, WAYLAND_DISPLAY="velquine-none"))
        self.assertEqual(program.wait(timeout=10), 1)
        self.assertEqual(program.stderr(), "velquine: cannot open Wayland display velquine-none\n")

    def test_switches_open_their_window_in_any_case(self):
        for args, caption in [(("/s",), SAVER), (("/S", "5"), SAVER), (("/sx",), SAVER),
                              (("/c",), SETTINGS), (("/C:1234",), SETTINGS)]:
            with self.subTest(args=args):
                program = self.display.start(*args)
                self.display.wait_for_window(caption)
                self.assertTrue(program.running())
                program.stop()
                wait_until(lambda: not self.display.find_windows(caption), what="window gone")

    def test_an_ordinary_run_prints_nothing_without_a_runtime_folder_or_a_session_bus(self):
        bare = {"XDG_RUNTIME_DIR": None, "DBUS_SESSION_BUS_ADDRESS": None}
        for args, caption in [(("/S",), SAVER), (("/c",), SETTINGS)]:
            with self.subTest(args=args):
                program = self.display.start(*args, env=bare)
                self.display.wait_for_window(caption)
                program.signal(signal.SIGTERM)
                self.assertEqual(program.wait(timeout=20), 0)
                self.assertEqual(program.stderr(), "")
                wait_until(lambda: not self.display.find_windows(caption), what="window gone")


if __name__ == "__main__":
    unittest.main()
