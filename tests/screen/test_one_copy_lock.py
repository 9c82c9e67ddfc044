# SPDX-License-Identifier: MIT
"""The one-copy lock of /S as users' machines test it: the copies on one display find each
other whatever their environment says (every spelling of the display, a runtime folder set, not
set, a link, open to others, another home), a settings box counts as a copy for as long as it
runs, even after the copy that was running when it opened has ended, and /C always opens."""

import os
import shutil
import signal
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Display, Picture, wait_until  # noqa: E402
from saver_screen import SAVER, ended  # noqa: E402

SETTINGS = "ZUR ScreenSaver"


class OneCopyLockTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display(640, 480)
        cls.display.set_desktop(Picture.filled(640, 480, (255, 255, 255)))

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def start(self, *args, env=None):
        program = self.display.start(*args, env=env)
        self.addCleanup(program.stop)
        return program

    def assert_refused(self, env=None):
        second = self.start("/S", env=env)
        self.assertEqual(second.wait(timeout=20), 0, second.stderr())
        self.assertEqual(second.stderr(), "")
        self.assertEqual(len(self.display.find_windows(SAVER)), 1)

    def folder(self, mode=0o700):
        path = tempfile.mkdtemp(prefix="velquine-lock-")
        self.addCleanup(shutil.rmtree, path, ignore_errors=True)
        os.chmod(path, mode)
        return path

    def link_to_a_folder(self):
        link = os.path.join(self.folder(), "run")
        os.symlink(self.folder(), link)
        return link

    def test_every_spelling_of_the_display_and_every_environment_share_one_lock(self):
        d = self.display
        number = d.name.lstrip(":")
        # Every spelling that the platform's X library takes: libxcb 1.17 no longer reads
        # "unix:N" (the X clients of such a system cannot open it either).
        spellings = (":%s.0" % number, "unix:" + number, "unix:%s.0" % number, "unix/:" + number)
        taken = [s for s in spellings if d.run("xdpyinfo", "-display", s).returncode == 0]
        self.assertIn(":%s.0" % number, taken)
        environments = [{"DISPLAY": spelling} for spelling in taken]
        environments += [{"XDG_RUNTIME_DIR": None}, {"XDG_RUNTIME_DIR": self.folder()},
                         {"XDG_RUNTIME_DIR": self.folder(0o755)},
                         {"XDG_RUNTIME_DIR": self.link_to_a_folder()},
                         {"XDG_RUNTIME_DIR": None, "HOME": self.folder(), "TMPDIR": self.folder()}]
        first = self.start("/S", env={"XDG_RUNTIME_DIR": self.folder()})
        d.wait_for_window(SAVER)
        for env in environments:
            with self.subTest(env=env):
                self.assert_refused(env)
        first.signal(signal.SIGTERM)
        self.assertEqual(ended(d, first), 0)

    def test_a_settings_box_counts_while_it_runs_and_c_always_opens(self):
        d = self.display
        saver = self.start("/S")
        d.wait_for_window(SAVER)
        box = self.start("/c", env={"XDG_RUNTIME_DIR": None})   # opens while the saver runs
        d.wait_for_window(SETTINGS)
        saver.signal(signal.SIGTERM)
        self.assertEqual(ended(d, saver), 0)
        # The box opened while another copy ran, and still counts once that copy has gone.
        refused = self.start("/S")
        self.assertEqual(refused.wait(timeout=20), 0, refused.stderr())
        self.assertEqual(d.find_windows(SAVER), [])
        another = self.start("/C")
        wait_until(lambda: len(d.find_windows(SETTINGS)) == 2, what="a second settings box")
        for program in (box, another):
            program.signal(signal.SIGTERM)
            self.assertEqual(program.wait(timeout=20), 0)
        wait_until(lambda: not d.find_windows(SETTINGS), what="the settings boxes gone")
        # With no copy left, the saver runs again.
        again = self.start("/S")
        d.wait_for_window(SAVER)
        self.assertTrue(again.running(), again.stderr())
        again.signal(signal.SIGTERM)
        self.assertEqual(ended(d, again), 0)


if __name__ == "__main__":
    unittest.main()
