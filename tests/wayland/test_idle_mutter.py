# SPDX-License-Identifier: MIT
"""The watcher (velquine --idle) on headless mutter, which offers no Wayland idle protocol: the
watcher asks mutter's IdleMonitor on the session bus; the saver comes up after each idle time
and a key ends it; an idle inhibitor of the session manager (a stand-in for gnome-session's,
whose inhibitors mutter heeds) keeps it away until it goes, and one of another kind does not;
one saver at a time, each reaped; the watcher ends when mutter leaves the bus, and when the
bus ends. Keys only: mutter 48's headless seat has no pointer until one is injected."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutter_session import Mutter  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))
from harness import Dialogue, children, end_process, wait_until  # noqa: E402
from idle_checks import IdleCase, running_saver  # noqa: E402

VELQUINE = os.environ.get("VELQUINE", "velquine")
IDLE = 3   # seconds
KEPT_AWAY = 4 * IDLE
TINT = (170, 210, 250)
SIZE = (1280, 720)
DESK = (200, 200, 200)
AWAY = (SIZE[0] - 40, SIZE[1] - 40)   # away from the picture's path and the stand-in's box
IDLE_FLAG, SUSPEND_FLAG = 8, 4          # gnome-session's inhibitor flags
ESCAPE = 1


def tinted(rgb):
    return tuple(c & t for c, t in zip(rgb, TINT))


def start_watcher(mutter, seconds=IDLE):
    watcher = mutter.start(mutter._copy(VELQUINE), "--idle", str(seconds), env={"QT_QPA_PLATFORM": None})
    wait_until(lambda: "comes on after" in watcher.stderr() or watcher.process.poll() is not None, 30,
               what="the watcher's start")
    assert watcher.process.poll() is None, watcher.stderr()
    return watcher


class IdleOnMutter(IdleCase):
    @classmethod
    def setUpClass(cls):
        cls.mutter = Mutter(monitors=["%dx%d" % SIZE])
        cls.mutter.__enter__()
        cls.addClassCleanup(cls.mutter.close)
        cls.desk = cls.mutter.start(cls.mutter.tool("qtdesk"), "%02x%02x%02x" % DESK)
        cls.mutter.wait_for_line(cls.desk, "ready")
        cls.mutter.wait_for_screen(lambda s: s["Meta-0"].pixel(*AWAY) == DESK, what="the stand-in desktop")

    def watcher(self):
        return self.watch(self.mutter.start(self.mutter._copy(VELQUINE), "--idle", str(IDLE),
                                            env={"QT_QPA_PLATFORM": None}))

    def saver_comes(self, watcher):
        pid = wait_until(lambda: running_saver(watcher), 60, what="the saver started")[0]
        self.mutter.wait_for_screen(lambda s: s["Meta-0"].pixel(*AWAY) == tinted(DESK), what="the tinted desktop")
        return pid

    def saver_ends_on_a_key(self, watcher):
        with self.mutter.input() as device:
            # mutter may take a key late on a busy machine: sent again until the saver ends.
            def ended():
                device.key(ESCAPE)
                try:
                    return wait_until(lambda: not children(watcher.process.pid), 2, what="the end") or True
                except TimeoutError:
                    return False
            wait_until(ended, 60, interval=0, what="the saver's end on a key, reaped")

    def test_the_saver_comes_after_each_idle_time_and_a_key_ends_it_one_at_a_time(self):
        watcher = self.watcher()
        self.assertIn("mutter's IdleMonitor", watcher.stderr())
        self.check_cycles(watcher)

    def test_the_session_managers_idle_inhibitor_keeps_the_saver_away_until_it_goes(self):
        with Dialogue(self.mutter.prefix + self.mutter._helper("session_manager.py"), self.mutter.env) as manager:
            manager.send("inhibit %d" % IDLE_FLAG)
            watcher = self.watcher()
            time.sleep(KEPT_AWAY)
            self.assertEqual(children(watcher.process.pid), {}, "no saver while the inhibitor is there")
            manager.send("uninhibit")
            self.saver_comes(watcher)
            self.saver_ends_on_a_key(watcher)
            # An inhibitor of suspend alone leaves idle as it is.
            manager.send("inhibit %d" % SUSPEND_FLAG)
            self.saver_comes(watcher)
            self.saver_ends_on_a_key(watcher)


class WatcherEndsWithTheSession(unittest.TestCase):
    def test_the_watcher_ends_with_status_0_when_mutter_or_the_bus_ends(self):
        for what in ("mutter", "dbus"):
            with self.subTest(what), Mutter(monitors=["640x480"], media=()) as mutter:
                watcher = start_watcher(mutter, 300)
                process = next(p for name, p, _ in mutter.services if name == what)
                end_process(process)
                wait_until(lambda: watcher.process.poll() is not None, 30, what="the watcher's end")
                self.assertEqual(watcher.process.returncode, 0, watcher.stderr())


if __name__ == "__main__":
    unittest.main()
