# SPDX-License-Identifier: MIT
"""The watcher (velquine --idle) on X11 with no saver host, under Xvfb: the X server's own saver
(MIT-SCREEN-SAVER) says when the user is idle; the saver comes up after each idle time and a
key ends it, one saver at a time, each reaped; what X11 programs hold the server's saver off
with (XScreenSaverSuspend, XResetScreenSaver) keeps it away; the server's saver settings are
its own again once the watcher ends, by a signal or with the server. Where xscreensaver or
mate-screensaver runs, or the server has no MIT-SCREEN-SAVER, one line and the watcher ends."""

import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import VELQUINE, Display, Picture, children, end_process, wait_until  # noqa: E402
from idle_checks import IdleCase, running_saver  # noqa: E402

IDLE = 3   # seconds
KEPT_AWAY = 4 * IDLE
SAVER = "Velquine  Screen Saver"
TINT = (170, 210, 250)
WHITE = (255, 255, 255)
LATE = (1000, 740)   # a point of 1024 x 768 that the picture's trail reaches only after 40 s
# No session bus: the test's own, or none at all.
NO_BUS = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus", "WAYLAND_DISPLAY": None, "XDG_SESSION_TYPE": None}


def saver_settings(display):
    """The server's saver timeout and cycle, as xset reads them."""
    out = display.run("xset", "q").stdout
    return tuple(int(v) for v in re.search(r"timeout:\s+(-?\d+)\s+cycle:\s+(-?\d+)", out).groups())


class Suspended:
    """A client that holds the server's saver off with XScreenSaverSuspend, as browsers do while
    a video plays, for as long as it is connected."""

    def __init__(self, display):
        xcb = ctypes.CDLL("libxcb.so.1")
        self.saver = ctypes.CDLL("libxcb-screensaver.so.0")
        xcb.xcb_connect.restype = ctypes.c_void_p
        self.xcb = xcb
        self.connection = xcb.xcb_connect(display.name.encode(), None)

    def __enter__(self):
        self.saver.xcb_screensaver_suspend(ctypes.c_void_p(self.connection), 1)
        self.xcb.xcb_flush(ctypes.c_void_p(self.connection))
        return self

    def __exit__(self, *exc):
        self.xcb.xcb_disconnect(ctypes.c_void_p(self.connection))


class Heartbeat:
    """A client that resets the server's saver every second (XResetScreenSaver, as
    `xdg-screensaver reset` and video players' heartbeats do), while the `with` block runs."""

    def __init__(self, display):
        self.display, self.stop = display, threading.Event()
        self.thread = threading.Thread(target=self._beat, daemon=True)

    def _beat(self):
        while not self.stop.wait(1):
            self.display.run("xset", "s", "reset")

    def __enter__(self):
        self.display.run("xset", "s", "reset")
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join(timeout=30)


class IdleOnX11(IdleCase):
    def setUp(self):
        self.display = Display(1024, 768)
        self.addCleanup(self.display.close)
        self.display.set_desktop(Picture.filled(1024, 768, WHITE))
        self.display.run("xset", "s", "600", "600").check_returncode()

    def start_watcher(self, env=None):
        return self.watch(self.display.start("--idle", str(IDLE), env=dict(NO_BUS, **(env or {}))))

    def saver_comes(self, watcher):
        pid = wait_until(lambda: running_saver(watcher), 60, what="the saver started")[0]
        self.display.wait_for_window(SAVER, 60)
        self.display.wait_for_screen(lambda s: s.pixel(*LATE) == TINT, 60, what="the tinted desktop")
        return pid

    def saver_ends_on_a_key(self, watcher):
        self.display.xdotool("key", "Escape")
        wait_until(lambda: not children(watcher.pid), 30, what="the saver's end, reaped")

    def test_the_saver_comes_after_each_idle_time_and_a_key_ends_it_one_at_a_time(self):
        watcher = self.start_watcher()
        self.assertIn("MIT-SCREEN-SAVER", watcher.stderr())
        self.assertEqual(saver_settings(self.display), (IDLE, 0), "the watcher's time, and no cycle")
        self.check_cycles(watcher)

    def test_what_holds_the_servers_saver_off_keeps_the_saver_away(self):
        for what, hold in (("XScreenSaverSuspend", Suspended), ("XResetScreenSaver every second", Heartbeat)):
            with self.subTest(what):
                watcher = self.start_watcher()
                with hold(self.display):
                    time.sleep(KEPT_AWAY)
                    self.assertEqual(children(watcher.pid), {}, "no saver while " + what + " holds it off")
                self.saver_comes(watcher)
                self.saver_ends_on_a_key(watcher)
                self.stop(watcher)

    def test_signals_end_it_with_status_0_and_give_the_server_its_settings_back(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                watcher = self.start_watcher()
                watcher.signal(sig)
                self.assertEqual(watcher.wait(20), 0, watcher.stderr())
                self.assertEqual(saver_settings(self.display), (600, 600))

    def test_it_ends_with_the_x_server(self):
        watcher = self.start_watcher()
        end_process(self.display.server)
        self.assertEqual(watcher.wait(30), 0, watcher.stderr())


class NoWatchHere(unittest.TestCase):
    """Where another saver host starts the saver, or the server has no saver of its own: one
    line, and the end."""

    def run_watcher(self, display, env=None):
        watcher = display.start("--idle", str(IDLE), env=dict(NO_BUS, **(env or {})))
        status = watcher.wait(30)
        return status, watcher.stderr()

    def test_xscreensaver_running(self):
        with Display(640, 480) as display:
            home = tempfile.mkdtemp(dir=display.home)
            daemon = subprocess.Popen(["xscreensaver", "--no-splash"], env=dict(display.env, HOME=home),
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_until(lambda: subprocess.run(["xscreensaver-command", "-version"], env=dict(display.env, HOME=home),
                                                  capture_output=True, timeout=30).returncode == 0,
                           30, what="xscreensaver to answer")
                status, said = self.run_watcher(display)
            finally:
                end_process(daemon)
        self.assertEqual((status, said.splitlines()), (0, [
            "velquine: xscreensaver runs in this session and starts the saver itself: add velquine to its list "
            "with velquine --add-to-xscreensaver"]))

    def test_mate_screensaver_on_the_session_bus(self):
        with Display(640, 480) as display:
            bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                    "--address=unix:path=" + os.path.join(display.runtime_dir, "bus")],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            env = {"DBUS_SESSION_BUS_ADDRESS": bus.stdout.readline().strip()}
            owner = subprocess.Popen(
                ["/usr/bin/python3", "-c", "import dbus, time; dbus.SessionBus().request_name('org.mate.ScreenSaver'); "
                 "print('ready', flush=True); time.sleep(600)"],
                env=dict(display.env, **env), stdout=subprocess.PIPE, text=True)
            try:
                self.assertEqual(owner.stdout.readline().strip(), "ready")
                status, said = self.run_watcher(display, env)
            finally:
                end_process(owner)
                end_process(bus)
                owner.stdout.close()
                bus.stdout.close()
        self.assertEqual((status, said.splitlines()), (0, [
            "velquine: mate-screensaver runs in this session and starts the saver itself: choose Velquine in "
            "mate-screensaver-preferences"]))

    def test_a_server_without_mit_screen_saver(self):
        with Display(640, 480, options=["-extension", "MIT-SCREEN-SAVER"]) as display:
            status, said = self.run_watcher(display)
        self.assertEqual((status, said.splitlines()), (1, [
            "velquine: cannot tell when the user is idle: the X server has no MIT-SCREEN-SAVER extension"]))

    def test_no_display_at_all(self):
        result = subprocess.run([VELQUINE, "--idle"], env={"PATH": os.environ.get("PATH", "/usr/bin")},
                                capture_output=True, text=True, timeout=30)
        self.assertEqual((result.returncode, result.stderr.splitlines()), (1, [
            "velquine: cannot tell when the user is idle: no desktop session: neither WAYLAND_DISPLAY (Wayland) "
            "nor DISPLAY (X11) is set"]))


if __name__ == "__main__":
    unittest.main()
