# SPDX-License-Identifier: MIT
"""The watcher (velquine --idle) on headless sway: the saver comes up after each idle time and
input ends it; a client's idle inhibitor keeps it away until the client lets go; one saver at
a time, each reaped, a killed one started again at the next idle time; the watcher ends with
sway. And the lock of docs/wayland.md: swayidle locks the screen while the saver shows."""

import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sway_session import Output, Sway, tool, wait_until  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))
from harness import Dialogue, end_process  # noqa: E402
from idle_checks import IdleCase, running_saver, savers  # noqa: E402

VELQUINE = os.path.realpath(os.environ.get("VELQUINE", "velquine"))
IDLE = 3   # seconds
TINT = (170, 210, 250)
WHITE = (255, 255, 255)
# A point that the picture's trail reaches only after 45 s, and one the inhibitor's window
# (tiled on the left half) leaves to the desktop.
LATE = (1000, 40)
LOCKED = (0x20, 0x40, 0x10)   # swaylock's colour in the lock's test
# Each saver run is short: more than a few idle times without one is a saver kept away.
KEPT_AWAY = 4 * IDLE


def tinted(rgb):
    return tuple(c & t for c, t in zip(rgb, TINT))


class IdleOnSway(IdleCase):
    @classmethod
    def setUpClass(cls):
        cls.sway = Sway([Output("1024x768", (0, 0), WHITE)])

    @classmethod
    def tearDownClass(cls):
        cls.sway.close()

    def start_watcher(self, *args):
        return self.watch(self.sway.start(VELQUINE, ["--idle", str(IDLE), *args], env={"QT_QPA_PLATFORM": None}))

    def saver_comes(self, watcher):
        """The saver's process, once the tinted desktop shows."""
        pid = wait_until(lambda: running_saver(watcher), 60, what="the saver started")[0]
        self.sway.wait_for_screen(lambda s: s.pixel(*LATE) == tinted(WHITE), "HEADLESS-1", timeout=60,
                                  what="the tinted desktop")
        return pid

    def saver_ends_on_a_key(self, watcher):
        self.sway.keys("Escape")
        wait_until(lambda: not savers(watcher), 30, what="the saver's end, reaped")
        self.sway.wait_for_screen(lambda s: s.pixel(*LATE) == WHITE, "HEADLESS-1", what="the desktop again")

    def test_the_saver_comes_after_each_idle_time_and_input_ends_it_one_at_a_time(self):
        watcher = self.start_watcher()
        self.assertIn("KDE idle protocol" if "1.7" in self.sway.run("sway", "--version").stdout
                      else "ext-idle-notify", watcher.stderr())
        self.check_cycles(watcher)

    def test_a_killed_saver_is_reaped_and_started_again_at_the_next_idle_time(self):
        watcher = self.start_watcher()
        first = self.saver_comes(watcher)
        os.kill(first, signal.SIGKILL)
        wait_until(lambda: not savers(watcher), 30, what="the killed saver reaped")
        self.assertTrue(watcher.running())
        self.assertIn("the saver ended on signal 9", watcher.stderr())
        self.sway.keys("Escape")   # the user comes back, and goes idle again
        second = self.saver_comes(watcher)
        self.assertNotEqual(second, first)
        self.saver_ends_on_a_key(watcher)

    def test_an_idle_inhibitor_keeps_the_saver_away_until_it_goes(self):
        with Dialogue(self.sway.prefix + [tool("idleinhibit")], self.sway.env) as client:
            self.sway.wait_for_window(title="idle inhibitor")
            client.send("inhibit")
            watcher = self.start_watcher()
            time.sleep(KEPT_AWAY)
            self.assertEqual(savers(watcher), {}, "no saver while the inhibitor is there")
            client.send("release")
            self.saver_comes(watcher)
            self.saver_ends_on_a_key(watcher)


class WatcherEndsWithSway(unittest.TestCase):
    def test_the_watcher_ends_with_status_0_when_sway_ends(self):
        with Sway() as sway:
            watcher = sway.start(VELQUINE, ["--idle", "300"], env={"QT_QPA_PLATFORM": None})
            wait_until(lambda: "comes on after" in watcher.stderr(), 30, what="the watcher's start")
            end_process(sway.server)
            self.assertEqual(watcher.wait(30), 0, watcher.stderr())


@unittest.skipUnless(shutil.which("swaylock") and shutil.which("swayidle"), "swaylock or swayidle is not installed")
class LockWhileTheSaverShows(unittest.TestCase):
    """docs/wayland.md's lines for sway: the watcher starts the saver, and swayidle locks over
    it, after its own time and before the machine sleeps (logind's PrepareForSleep, from a
    stand-in on a system bus of the test's own). swayidle -w with the saver as its own command
    would wait for the saver's end, and lock only once the user is back."""

    def locks_over_the_saver(self, lock_after, then=lambda sway, bus: None):
        # A mouse, as a machine has one: the saver holds the pointer and the keyboard, and lets
        # them go to the lock.
        with Sway([Output("1024x768", (0, 0), WHITE)]) as sway, sway.pointer() as pointer:
            pointer.move_to(512, 384)
            system_bus = os.path.join(sway.runtime_dir, "system_bus")
            bus = sway.start("dbus-daemon", ["--session", "--nofork", "--nopidfile", "--address=unix:path=" + system_bus])
            wait_until(lambda: os.path.exists(system_bus), 30, what="the system bus")
            address = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + system_bus}
            logind_script = self.tool_script("logind.py")
            with Dialogue(sway.prefix + ["/usr/bin/python3", logind_script], dict(sway.env, **address)) as logind:
                watcher = sway.start(VELQUINE, ["--idle", str(IDLE)], env={"QT_QPA_PLATFORM": None})
                lock = "swaylock -f -c %02x%02x%02x" % LOCKED
                idle = sway.start("swayidle", ["-w", "timeout", str(lock_after), lock, "before-sleep", lock],
                                  env={"DBUS_SYSTEM_BUS_ADDRESS": address["DBUS_SESSION_BUS_ADDRESS"]})
                saver = wait_until(lambda: running_saver(watcher), 60, what="the saver started")[0]
                sway.wait_for_screen(lambda s: s.pixel(*LATE) == tinted(WHITE), "HEADLESS-1", timeout=60,
                                     what="the tinted desktop")
                then(sway, logind)
                sway.wait_for_screen(lambda s: s.pixel(*LATE) == LOCKED and s.pixel(0, 0) == LOCKED, "HEADLESS-1",
                                     timeout=60, what="the lock over the saver")
                # The saver runs on under the lock, or ended as the lock took the input from it
                # (sway 1.7, whose lock is a surface of the saver's layer): the watcher runs on.
                self.assertTrue(watcher.running(), watcher.stderr())
                self.assertNotIn("signal", watcher.stderr())
                self.assertTrue(idle.running(), idle.stderr())
            self.assertTrue(bus.running())

    def test_swayidle_locks_over_the_saver_after_its_time(self):
        self.locks_over_the_saver(3 * IDLE)

    def test_swayidle_locks_over_the_saver_before_the_machine_sleeps(self):
        self.locks_over_the_saver(3600, lambda sway, logind: logind.send("sleep"))

    def tool_script(self, name):
        """A Python tool of tests/wayland/tools, copied where the session's user can read it."""
        folder = tempfile.mkdtemp(prefix="velquine-tool-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, name)
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "tools", name), copy)
        os.chmod(copy, 0o755)
        return copy


if __name__ == "__main__":
    unittest.main()
