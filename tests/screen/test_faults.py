# SPDX-License-Identifier: MIT
"""The built program when things go wrong around it: no display or one that cannot be opened,
the X server gone while the saver runs, a killed saver's lock, end signals (one that comes
before the program's first instruction too, and through the launcher one at any moment of the
start), many copies
started at once, and a screen far larger than the saver's 16-bit numbers were made for.

An exit status above 0 means the process ended by itself; one killed by a signal (an abort, a
crash, the one that writes a core dump) shows as a negative status."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from harness import VELQUINE, Display, Picture, wait_until

# The installed bin/velquine, in the build tree's stage/.
LAUNCHER = os.environ.get("VELQUINE_LAUNCHER") or os.path.join(os.path.dirname(VELQUINE), "stage", "bin", "velquine")


def held(pid):
    """The signals the process's main thread holds back (its SigBlk)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            mask = int(next(line.split()[1] for line in f if line.startswith("SigBlk:")), 16)
    except (FileNotFoundError, ProcessLookupError, StopIteration):
        return set()
    return {signal.Signals(n) for n in range(1, 32) if mask & (1 << (n - 1))}
from saver_screen import SAVER, ended, start_saver, tinted, wait_for_frames, wait_for_tint


def run_without_a_display(args, display):
    """Runs the program with $DISPLAY set to `display` (None: not set) and no other way to a
    screen; returns the finished process."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("QT_") and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if display is not None:
        env["DISPLAY"] = display
    with tempfile.TemporaryDirectory() as home:
        env.update({"HOME": home, "XDG_RUNTIME_DIR": home})
        return subprocess.run([VELQUINE] + list(args), env=env, cwd=home, capture_output=True,
                              text=True, timeout=30, stdin=subprocess.DEVNULL)


def unused_display():
    """A display number no X server listens on."""
    n = 4242
    while os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
        n += 1
    return ":%d" % n


SETTINGS = "ZUR ScreenSaver"


class NoDisplayTest(unittest.TestCase):
    def test_one_clear_line_and_a_failing_status(self):
        for display in [None, "", unused_display(), "not a display"]:
            for args in [("/S",), ("/c",)]:
                with self.subTest(display=display, args=args):
                    result = run_without_a_display(args, display)
                    self.assertGreater(result.returncode, 0, result.stderr)
                    lines = result.stderr.splitlines()
                    self.assertEqual(len(lines), 1, result.stderr)
                    self.assertTrue(lines[0].startswith("velquine: "), lines[0])
                    self.assertIn("display", lines[0])
                    self.assertEqual(result.stdout, "")

    def test_a_platform_qt_does_not_have_gives_one_line_not_qts_abort(self):
        with Display(320, 200) as d:
            for args in [("/S",), ("/c",)]:
                with self.subTest(args=args):
                    program = d.start(*args, env={"QT_QPA_PLATFORM": "bogus"})
                    self.assertEqual(program.wait(timeout=20), 1)
                    lines = program.stderr().splitlines()
                    self.assertEqual(len(lines), 1, program.stderr())
                    self.assertTrue(lines[0].startswith(
                        "velquine: QT_QPA_PLATFORM names no platform that Qt has here (bogus): it has "), lines[0])
                    self.assertIn("xcb", lines[0])


class RunningSaverFaultTest(unittest.TestCase):
    """Each case on a display of its own, so that a killed server or a lost lock stays there."""

    W, H = 640, 480
    DESKTOP = (255, 255, 255)

    def display(self, width=W, height=H):
        d = Display(width, height)
        self.addCleanup(d.close)
        return d

    def running_saver(self, d):
        d.set_desktop(Picture.filled(d.width, d.height, self.DESKTOP))
        d.move_pointer(d.width // 2, d.height // 2)
        saver = start_saver(d)
        wait_for_tint(d, d.width - 1, d.height - 1, tinted(self.DESKTOP))
        wait_for_frames(d, saver)
        return saver

    def test_ends_by_itself_when_the_x_server_goes(self):
        d = self.display()
        saver = self.running_saver(d)
        d.server.kill()
        d.server.wait(timeout=10)
        status = saver.wait(timeout=10)
        self.assertGreater(status, 0, saver.stderr())

    def test_starts_again_after_a_killed_copy(self):
        d = self.display()
        saver = self.running_saver(d)
        saver.signal(signal.SIGKILL)
        self.assertEqual(saver.wait(), -signal.SIGKILL)
        wait_until(lambda: not d.find_windows(SAVER), what="the killed saver's window gone")
        again = self.running_saver(d)
        self.assertTrue(again.running(), again.stderr())
        again.signal(signal.SIGTERM)
        self.assertEqual(ended(d, again), 0)

    def test_end_signals_end_it_cleanly(self):
        d = self.display()
        for sig in [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]:
            with self.subTest(signal=sig.name):
                saver = self.running_saver(d)
                saver.signal(sig)
                self.assertEqual(ended(d, saver), 0, saver.stderr())
                self.assertEqual(saver.stderr(), "")

    def test_an_end_signal_that_comes_before_main_ends_it_cleanly_too(self):
        """The signal is pending when the program's first instruction runs: its starter sent it
        while it was blocked, and the block and the signal last through exec. It is the end
        signal of a start-up cut short, in the program's first milliseconds or before them."""
        d = self.display()
        d.set_desktop(Picture.filled(self.W, self.H, self.DESKTOP))
        pending = [sys.executable, "-c",
                   "import os, signal, sys\n"
                   "signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})\n"
                   "os.kill(os.getpid(), signal.SIGTERM)\n"
                   "os.execv(sys.argv[1], sys.argv[1:])"]
        for args, caption in [(("/S",), SAVER), (("/c",), SETTINGS)]:
            with self.subTest(args=args):
                program = d.start(*args, prefix=pending)
                self.assertEqual(program.wait(timeout=20), 0, program.stderr())
                self.assertEqual(program.stderr(), "")
                wait_until(lambda: not d.find_windows(caption), what="no window left")

    def test_through_the_launcher_an_end_signal_at_any_moment_of_the_start_ends_it_cleanly(self):
        """bin/velquine holds the end signals back and becomes the saver, whose libraries the
        dynamic loader binds for some 10 ms before the saver can catch a signal. Sent once the
        launcher holds them (its mask says so), and later into the start-up, a signal waits
        and ends the saver with status 0, never by its default."""
        d = self.display()
        d.set_desktop(Picture.filled(self.W, self.H, self.DESKTOP))
        for delay in (0, 0, 0, 0.002, 0.005, 0.010, 0.020, 0.050):
            with self.subTest(delay=delay):
                program = d.start("/S", program=LAUNCHER)
                wait_until(lambda: not program.running() or signal.SIGTERM in held(program.pid), interval=0,
                           what="the end signals held")
                time.sleep(delay)
                program.signal(signal.SIGTERM)
                self.assertEqual(program.wait(timeout=20), 0, program.stderr())
                self.assertEqual(program.stderr(), "")
        wait_until(lambda: not d.find_windows(SAVER), what="no window left")

    def test_the_launcher_without_the_saver_beside_it_says_so(self):
        with tempfile.TemporaryDirectory() as folder:
            alone = os.path.join(folder, "velquine")
            shutil.copy(LAUNCHER, alone)
            result = subprocess.run([alone, "/S"], capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "velquine: cannot start the saver at %s/../libexec/velquine/velquine: "
                         "No such file or directory\n" % os.path.realpath(folder))

    def test_an_end_signal_ends_a_start_up_that_waits_on_a_stuck_display(self):
        """A display whose server takes the connection and never answers: the start-up waits
        on it, and an end signal still ends the program, with status 0."""
        import socket
        display = unused_display()
        stuck = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        stuck.bind("\0/tmp/.X11-unix/X" + display[1:])   # where X clients look first
        stuck.listen(4)
        self.addCleanup(stuck.close)
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_") and k != "WAYLAND_DISPLAY"}
        with tempfile.TemporaryDirectory() as home:
            env.update({"HOME": home, "XDG_RUNTIME_DIR": home, "DISPLAY": display})
            program = subprocess.Popen([VELQUINE, "/S"], env=env, cwd=home, stdin=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, text=True)
            connection, _ = stuck.accept()   # it is waiting on the server now
            self.addCleanup(connection.close)
            program.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(timeout=20), 0)
            self.assertEqual(program.stderr.read(), "")

    def test_twenty_copies_at_once_give_one_saver(self):
        d = self.display()
        d.set_desktop(Picture.filled(self.W, self.H, self.DESKTOP))
        copies = [d.start("/S") for _ in range(20)]
        wait_until(lambda: sum(not c.running() for c in copies) == 19, timeout=60,
                   what="19 copies ended")
        survivors = [c for c in copies if c.running()]
        self.assertEqual(len(survivors), 1)
        self.assertEqual([c.wait() for c in copies if c not in survivors], [0] * 19)
        d.wait_for_window(SAVER)
        self.assertEqual(len(d.find_windows(SAVER)), 1)
        survivors[0].signal(signal.SIGTERM)
        self.assertEqual(ended(d, survivors[0]), 0)

    def test_an_8k_screen_runs_and_stops_cleanly(self):
        w, h = 7680, 4320
        d = self.display(w, h)
        d.move_pointer(7000, 4000)
        saver = start_saver(d)
        self.assertEqual(d.geometry(d.wait_for_window(SAVER)), (0, 0, w, h))
        wait_for_frames(d, saver, timeout=60)
        d.move_pointer(7001, 4000)  # a first sample, far beyond 32,767 twips
        wait_for_frames(d, saver, timeout=60)
        self.assertTrue(saver.running(), saver.stderr())
        d.move_pointer(7004, 4000)
        self.assertEqual(ended(d, saver, timeout=60), 0)
        self.assertEqual(saver.stderr(), "")


if __name__ == "__main__":
    unittest.main()
