# SPDX-License-Identifier: MIT
"""The watcher (velquine --idle) on headless KWin, which offers both ext-idle-notify and KDE's
older idle protocol: the watcher takes ext-idle-notify; the saver comes up after each idle
time and fake input ends it; a client's idle inhibitor keeps it away until the client lets go;
one saver at a time, each reaped; the watcher ends with KWin."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kwin_session import KWin, OUTPUTS, SCREENSHOT2  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))
from harness import Dialogue, children, end_process, wait_until  # noqa: E402
from idle_checks import IdleCase, running_saver  # noqa: E402

VELQUINE = os.path.realpath(os.environ.get("VELQUINE", "velquine"))
INHIBITOR = os.environ.get("VELQUINE_IDLEINHIBIT", "velquine_idleinhibit")
IDLE = 3   # seconds
KEPT_AWAY = 4 * IDLE
TINT = (170, 210, 250)
WIDTH, HEIGHT = 1280, 720
OUTPUT = OUTPUTS[0]
DESK = (200, 200, 200)
AWAY = (WIDTH - 40, HEIGHT - 40)   # away from the stand-in desktop's frame and the picture's path


def tinted(rgb):
    return tuple(c & t for c, t in zip(rgb, TINT))


class IdleOnKWin(IdleCase):
    @classmethod
    def setUpClass(cls):
        cls.kwin = KWin(outputs=1, width=WIDTH, height=HEIGHT)
        cls.addClassCleanup(cls.kwin.close)
        cls.desk = cls.kwin.desk({OUTPUT: DESK})

    def start_watcher(self):
        return self.watch(self.kwin.start(VELQUINE, "--idle", str(IDLE), env={"QT_QPA_PLATFORM": None}))

    def saver_comes(self, watcher):
        pid = wait_until(lambda: running_saver(watcher), 60, what="the saver started")[0]
        # The tinted desktop where KWin gives the saver its snapshot, the plain backdrop where
        # it cannot (KWin 6 without a DRM device).
        expected = tinted(DESK) if SCREENSHOT2 else TINT
        self.kwin.wait_for_screen(OUTPUT, lambda s: s.pixel(*AWAY) == expected, timeout=60, what="the saver")
        return pid

    def saver_ends_on_a_key(self, watcher):
        with self.kwin.input() as device:
            # A new device's first event is an enter; a key sent again until the saver ends.
            device.send("sleep 300")

            def ended():
                device.send("key 1 press", "key 1 release")
                try:
                    return wait_until(lambda: not children(watcher.pid), 2, what="the end") or True
                except TimeoutError:
                    return False
            wait_until(ended, 60, interval=0, what="the saver's end on a key, reaped")

    def test_ext_idle_notify_is_chosen_and_the_saver_comes_after_each_idle_time_one_at_a_time(self):
        watcher = self.start_watcher()
        self.assertIn("ext-idle-notify", watcher.stderr(), "the newer protocol where both are offered")
        self.check_cycles(watcher)

    def test_an_idle_inhibitor_keeps_the_saver_away_until_it_goes(self):
        with Dialogue(self.kwin.prefix + [INHIBITOR], self.kwin.env) as client:
            client.send("inhibit")
            watcher = self.start_watcher()
            time.sleep(KEPT_AWAY)
            self.assertEqual(children(watcher.pid), {}, "no saver while the inhibitor is there")
            client.send("release")
            self.saver_comes(watcher)
            self.saver_ends_on_a_key(watcher)


class WatcherEndsWithKWin(unittest.TestCase):
    def test_the_watcher_ends_with_status_0_when_kwin_ends(self):
        with KWin(outputs=1, width=640, height=480) as kwin:
            watcher = kwin.start(VELQUINE, "--idle", "300", env={"QT_QPA_PLATFORM": None})
            wait_until(lambda: "comes on after" in watcher.stderr(), 30, what="the watcher's start")
            end_process(kwin.server)
            self.assertEqual(watcher.wait(30), 0, watcher.stderr())


if __name__ == "__main__":
    unittest.main()
