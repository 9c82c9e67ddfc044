# SPDX-License-Identifier: MIT
"""The lines the saver says on Wayland when it cannot go on, each one line of its own and
status 1, never a wait without end: the compositor's end while the saver runs (Qt's wayland
platform, on its own connection, would say it in its words and end the program first), a
compositor that stopped before the saver started, a socket that takes the connection and never
answers, a mutter with no monitor (the saver says so before Qt starts, so Qt makes no screen of
its own)."""

import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_compositor import FakeCompositor  # noqa: E402
from mutter_session import Mutter  # noqa: E402
from sway_session import Output, Sway, wait_until  # noqa: E402

VELQUINE = os.environ.get("VELQUINE", "velquine")
TINT = (170, 210, 250)
ENV = {"QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": None}


class CompositorsThatEnd(unittest.TestCase):
    def test_the_compositors_end_during_the_run_is_one_line_of_the_saver(self):
        # A race of two threads, run a few times: the line must be the saver's every time.
        for attempt in range(3):
            with self.subTest(attempt=attempt), Sway([Output("1024x768", (0, 0), (255, 255, 255))]) as sway:
                saver = sway.start(VELQUINE, ["/S"], env=ENV)
                sway.wait_for_screen(lambda s: s.pixel(1000, 40) == TINT, "HEADLESS-1", what="the saver")
                sway.server.send_signal(signal.SIGKILL)
                self.assertEqual(saver.wait(30), 1)
                self.assertEqual(saver.stderr(), "velquine: the Wayland compositor at %s went away\n"
                                 % sway.env["WAYLAND_DISPLAY"])

    def test_mutters_end_during_the_run_is_the_same_line(self):
        with Mutter(monitors=["1280x720"]) as m, m.input():
            desk = m.start(m.tool("qtdesk"), "ffffff")
            m.wait_for_line(desk, "ready")
            m.wait_for_screen(lambda s: s["Meta-0"].pixel(60, 680) == (255, 255, 255), what="the stand-in desktop")
            saver = m.start(m._copy(VELQUINE), "/S", env={"QT_QPA_PLATFORM": None})
            m.wait_for_screen(lambda s: s["Meta-0"].pixel(60, 680) == TINT, what="the saver")
            m.mutter.send_signal(signal.SIGKILL)
            wait_until(lambda: saver.process.poll() is not None, 30, what="the saver's end")
            self.assertEqual(saver.process.returncode, 1)
            self.assertEqual(saver.stderr(), "velquine: the Wayland compositor at %s went away\n" % m.display)


class CompositorsThatDoNotAnswer(unittest.TestCase):
    def test_a_stopped_compositor_and_a_silent_socket_give_one_line(self):
        with Sway([Output("1024x768", (0, 0), (255, 255, 255))]) as sway:
            sway.server.send_signal(signal.SIGSTOP)
            try:
                saver = sway.start(VELQUINE, ["/S"], env=ENV)
                self.assertEqual(saver.wait(60), 1)
            finally:
                sway.server.send_signal(signal.SIGCONT)
            self.assertEqual(saver.stderr(), "velquine: the Wayland compositor at %s does not answer (timed out "
                             "waiting for the compositor)\n" % sway.env["WAYLAND_DISPLAY"])
        with FakeCompositor("silent") as fake:
            result = subprocess.run([VELQUINE, "/S"], env={"WAYLAND_DISPLAY": fake.path, "PATH": "/usr/bin:/bin"},
                                    capture_output=True, text=True, timeout=60)
            # The one-copy lock's files lie beside the socket, as beside any compositor's.
            for name in os.listdir(fake.folder):
                if name.startswith("velquine-"):
                    os.unlink(os.path.join(fake.folder, name))
            self.assertEqual((result.returncode, result.stderr),
                             (1, "velquine: the Wayland compositor at %s does not answer (timed out waiting for the "
                                 "compositor)\n" % fake.path))

    def test_no_monitor_on_mutter_is_one_line_before_qt_starts(self):
        with Mutter(monitors=[]) as m:
            for switch in ("/S", "/C"):
                with self.subTest(switch):
                    program = m.start(m._copy(VELQUINE), switch, env={"QT_QPA_PLATFORM": None})
                    wait_until(lambda: program.process.poll() is not None, 30, what="the program's end")
                    self.assertEqual(program.process.returncode, 1)
                    self.assertEqual(program.stderr(), "velquine: no monitor is active: the Wayland compositor at "
                                     "%s has no output\n" % m.display)


if __name__ == "__main__":
    unittest.main()
