# SPDX-License-Identifier: MIT
"""The one-copy lock of /S as users' machines test it: every spelling of a display names the
same display, and a place for the lock that cannot serve (a read-only runtime folder, a link or
a folder where a lock file goes, /tmp/velquine-UID someone else's) gives way to the next safe
one, so that a second copy is still refused. With no safe place at all the saver says so in one
line and runs.

The copies run as an ordinary user, since root may write where the user may not."""

import os
import shutil
import signal
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (VELQUINE, Display, Picture, as_user_prefix, ordinary_user,  # noqa: E402
                     wait_until)
from saver_screen import SAVER, ended  # noqa: E402

NO_PLACE = "velquine: no safe place for the one-copy lock: running without it\n"


class SpellingsTest(unittest.TestCase):
    def test_every_spelling_of_the_display_shares_one_lock(self):
        d = Display(640, 480)
        self.addCleanup(d.close)
        d.set_desktop(Picture.filled(640, 480, (255, 255, 255)))
        first = d.start("/S")
        d.wait_for_window(SAVER)
        number = d.name.lstrip(":")
        for spelling in [number.join([":", ".0"]), "unix:" + number, "unix:%s.0" % number,
                         "unix/:" + number]:
            with self.subTest(DISPLAY=spelling):
                second = d.start("/S", env={"DISPLAY": spelling})
                self.assertEqual(second.wait(timeout=20), 0, second.stderr())
                self.assertEqual(second.stderr(), "")
                self.assertEqual(len(d.find_windows(SAVER)), 1)
        locks = [name for name in os.listdir(d.runtime_dir) if name.startswith("velquine-")]
        self.assertEqual(len(locks), 2, locks)
        first.signal(signal.SIGTERM)
        self.assertEqual(ended(d, first), 0)


class LockPlacesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.user = ordinary_user()
        cls.display = Display(640, 480)
        cls.display.set_desktop(Picture.filled(640, 480, (255, 255, 255)))
        cls.display.run("xhost", "+si:localuser:" + cls.user.pw_name).check_returncode()
        # A copy of the program the user can run, whatever the build tree's permissions.
        cls.bin = tempfile.mkdtemp(prefix="velquine-lock-bin-")
        os.chmod(cls.bin, 0o755)
        cls.program = os.path.join(cls.bin, "velquine")
        shutil.copy(VELQUINE, cls.program)
        os.chmod(cls.program, 0o755)
        cls.tmp_folder = "/tmp/velquine-%d" % cls.user.pw_uid

    @classmethod
    def tearDownClass(cls):
        cls.display.close()
        shutil.rmtree(cls.bin, ignore_errors=True)

    def user_folder(self, name, mode=0o700):
        path = os.path.join(self.home, name)
        os.mkdir(path)
        os.chown(path, self.user.pw_uid, self.user.pw_gid)
        os.chmod(path, mode)
        return path

    def fresh_places(self):
        self.base = tempfile.mkdtemp(prefix="velquine-lock-")
        self.addCleanup(shutil.rmtree, self.base, ignore_errors=True)
        os.chmod(self.base, 0o755)
        self.home = self.base
        self.home = self.user_folder("home", 0o755)
        self.runtime = self.user_folder("run")
        self.env = {"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime, "USER": self.user.pw_name}

    def someone_elses_tmp_folder(self):
        """/tmp/velquine-UID made by another user (root), for the length of the test."""
        if os.getuid() != 0:
            self.skipTest("only root can make a folder of another user's")
        saved = None
        if os.path.lexists(self.tmp_folder):
            saved = tempfile.mkdtemp(prefix="velquine-lock-saved-", dir="/tmp")
            os.rename(self.tmp_folder, os.path.join(saved, "folder"))
        os.mkdir(self.tmp_folder, 0o700)

        def restore():
            shutil.rmtree(self.tmp_folder, ignore_errors=True)
            if saved:
                os.rename(os.path.join(saved, "folder"), self.tmp_folder)
                os.rmdir(saved)
        self.addCleanup(restore)

    def lock_name(self):
        return "velquine-_%s.lock" % self.display.name.lstrip(":")

    def start(self):
        program = self.display.start("/S", env=self.env, prefix=as_user_prefix(self.user),
                                     program=self.program)
        self.addCleanup(program.stop)
        return program

    # Each case readies the places; the copies then run with self.env.
    def read_only_runtime_folder(self):
        os.chmod(self.runtime, 0o500)

    def link_for_the_lock_file(self):
        os.symlink(os.path.join(self.home, "elsewhere"), os.path.join(self.runtime, self.lock_name()))

    def folder_for_the_lock_file(self):
        self.user_folder(os.path.join("run", self.lock_name()))

    def tmp_folder_of_someone_else(self):
        self.env["XDG_RUNTIME_DIR"] = None
        self.someone_elses_tmp_folder()

    def no_place_at_all(self):
        self.read_only_runtime_folder()
        self.someone_elses_tmp_folder()
        os.chmod(self.home, 0o555)   # no ~/.cache/velquine can be made

    def test_an_unusable_place_gives_way_to_the_next_and_a_second_copy_is_refused(self):
        for case in (self.read_only_runtime_folder, self.link_for_the_lock_file,
                     self.folder_for_the_lock_file, self.tmp_folder_of_someone_else):
            with self.subTest(case.__name__):
                self.fresh_places()
                case()
                first = self.start()
                self.display.wait_for_window(SAVER)
                second = self.start()
                self.assertEqual(second.wait(timeout=20), 0, second.stderr())
                self.assertEqual(second.stderr(), "")
                self.assertEqual(len(self.display.find_windows(SAVER)), 1)
                first.signal(signal.SIGTERM)
                self.assertEqual(ended(self.display, first), 0, first.stderr())
                self.assertEqual(first.stderr(), "")
                self.doCleanups()

    def test_with_no_safe_place_each_copy_says_so_in_one_line_and_runs(self):
        self.fresh_places()
        self.no_place_at_all()
        copies = [self.start() for _ in range(2)]
        wait_until(lambda: len(self.display.find_windows(SAVER)) == 2, what="two savers")
        for copy in copies:
            self.assertTrue(copy.running(), copy.stderr())
            copy.signal(signal.SIGTERM)
            self.assertEqual(copy.wait(timeout=20), 0)
            self.assertEqual(copy.stderr(), NO_PLACE)


if __name__ == "__main__":
    unittest.main()
