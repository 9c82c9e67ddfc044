# SPDX-License-Identifier: MIT
"""velquine under the real xsecurelock, set up either way docs/xscreensaver.md gives: as its
saver (XSECURELOCK_SAVER), or as a hack that its saver_xscreensaver runs from
XSECURELOCK_XSCREENSAVER_PATH. xsecurelock leaves no screenshot and has its black window up
before the saver starts, so the backdrop is the desktop's wallpaper, tinted. The saver makes no
requests of a window manager there, which xsecurelock would log, and says nothing itself, though
it starts bare (no session bus, no $XDG_RUNTIME_DIR). When xsecurelock ends, so does velquine."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import VELQUINE, Display, process_ended, wait_until, written  # noqa: E402
# The desktop of the xscreensaver tests, here as the root's wallpaper.
from test_host_xscreensaver import GREY, HEIGHT, TEAL, TINTED, WHITE, WIDTH, velquine_processes  # noqa: E402
from test_host_xscreensaver import desktop as wallpaper  # noqa: E402,F401

LOG_LINE = re.compile(r"^\d{4}-\d\d-\d\dT\S+ \d+ xsecurelock: ")


def tinted_wallpaper_and_picture(shot):
    """The wallpaper under the tint, and the first picture over its top-left corner."""
    # The picture starts at the top-left corner and its trail stays: it reaches these places
    # only after 20 s or more.
    backdrop = [((1000, 40), GREY), ((900, 20), GREY), ((1000, 720), TEAL), ((400, 740), TEAL),
                ((10, 370), WHITE)]
    if any(shot.pixel(x, y) != TINTED[c] for (x, y), c in backdrop):
        return False
    return shot.count(20, 20, 120, 250, lambda c: c != TINTED[WHITE]) > 20000


@unittest.skipUnless(shutil.which("xsecurelock"), "xsecurelock is not installed")
class XSecureLockTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display(WIDTH, HEIGHT)
        cls.display.set_desktop(wallpaper(), wallpaper="_XROOTPMAP_ID")
        # A folder of hacks holding velquine alone, as the link a package installs.
        cls.hacks = tempfile.mkdtemp(prefix="velquine-xsl-")
        os.chmod(cls.hacks, 0o755)
        cls.program = os.path.join(cls.hacks, "velquine")
        shutil.copy(VELQUINE, cls.program)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()
        shutil.rmtree(cls.hacks, ignore_errors=True)

    def lock(self, settings):
        home = tempfile.mkdtemp(prefix="velquine-xsl-home-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        env = {"DISPLAY": self.display.name, "HOME": home, "PATH": "/usr/bin:/bin"}
        env.update(settings)
        log = tempfile.TemporaryFile(mode="w+")
        self.addCleanup(log.close)
        locker = subprocess.Popen(["xsecurelock"], env=env, cwd=home, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT)

        def stop():
            if locker.poll() is None:
                locker.kill()
                locker.wait(timeout=10)
            for pid in velquine_processes(self.program):
                os.kill(pid, signal.SIGKILL)
        self.addCleanup(stop)
        return locker, log

    def test_the_tinted_wallpaper_under_the_picture_and_no_process_left(self):
        setups = {
            "XSECURELOCK_SAVER": {"XSECURELOCK_SAVER": self.program},
            "saver_xscreensaver": {"XSECURELOCK_SAVER": "saver_xscreensaver",
                                   "XSECURELOCK_XSCREENSAVER_PATH": self.hacks},
        }
        for name, settings in setups.items():
            with self.subTest(name):
                locker, log = self.lock(settings)
                pids = wait_until(lambda: velquine_processes(self.program), timeout=30,
                                  what="xsecurelock to start velquine")

                self.display.wait_for_screen(tinted_wallpaper_and_picture, timeout=60,
                                             what="the tinted wallpaper and the first picture")
                locker.send_signal(signal.SIGTERM)
                locker.wait(timeout=30)
                wait_until(lambda: all(process_ended(pid) for pid in pids), timeout=30,
                           what="velquine to end with xsecurelock")
                self.assertEqual(velquine_processes(self.program), [])
                lines = written(log).splitlines()
                # Every line is xsecurelock's own, and none is about a request of velquine's.
                self.assertEqual([line for line in lines if not LOG_LINE.match(line)], [])
                self.assertEqual([line for line in lines if "ClientMessage" in line], [])


if __name__ == "__main__":
    unittest.main()
