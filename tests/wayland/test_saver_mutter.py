# SPDX-License-Identifier: MIT
"""The built program as a Wayland saver on headless mutter: a full-screen window on each
monitor with that monitor's desktop under the tint, taken through mutter's ScreenCast and
PipeWire; RemoteDesktop's input ending it as on X11; one copy per compositor."""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutter_session import CONNECTORS, Mutter  # noqa: E402
from harness import wait_until  # noqa: E402

VELQUINE = os.environ.get("VELQUINE", "velquine")
TINT = (170, 210, 250)
SIZE = (1280, 720)
COLORS = {"Meta-0": (200, 200, 200), "Meta-1": (0, 128, 128)}
AWAY = (SIZE[0] - 40, SIZE[1] - 40)   # away from the picture's path and the stand-in's box


def tinted(rgb):
    return tuple(c & t for c, t in zip(rgb, TINT))


class SaverOnMutter(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.mutter = Mutter(monitors=["%dx%d" % SIZE] * 2)
        cls.mutter.__enter__()
        cls.addClassCleanup(cls.mutter.close)
        cls.desk = cls.mutter.start(cls.mutter.tool("qtdesk"), *("%02x%02x%02x" % COLORS[c] for c in CONNECTORS))
        cls.mutter.wait_for_line(cls.desk, "ready")
        cls.mutter.wait_for_screen(lambda s: all(s[c].pixel(*AWAY) == COLORS[c] for c in CONNECTORS),
                                   what="the stand-in desktop")
        cls.program = cls.mutter._copy(VELQUINE)

    def start_saver(self):
        saver = self.mutter.start(self.program, "/S", env={"QT_QPA_PLATFORM": None})
        self.addCleanup(saver.stop)
        self.mutter.wait_for_screen(lambda s: all(s[c].pixel(*AWAY) == tinted(COLORS[c]) for c in CONNECTORS),
                                    what="each monitor's desktop under the tint")
        return saver

    def ended(self, saver):
        wait_until(lambda: saver.process.poll() is not None, 20, what="the saver's end")
        return saver.process.returncode

    def test_each_monitor_shows_its_own_desktop_tinted_and_the_picture_on_the_first(self):
        with self.mutter.input():
            saver = self.start_saver()
            shots = self.mutter.screenshot()
            self.assertNotEqual(shots["Meta-0"].pixel(10, 10), tinted(COLORS["Meta-0"]), "the picture starts there")
            self.assertEqual(shots["Meta-1"].pixel(10, 10), tinted(COLORS["Meta-1"]))
            saver.process.send_signal(signal.SIGTERM)
            self.assertEqual(self.ended(saver), 0)
            self.assertEqual(saver.stderr(), "", "the snapshot came from the screen cast: no line")

    def test_moves_of_a_pixel_keep_it_and_a_move_of_three_a_button_the_wheel_and_a_key_end_it(self):
        for what, end in (("a move of three pixels", lambda i: i.motion(3, 0)), ("a button", lambda i: i.button()),
                          ("the wheel", lambda i: i.wheel(1)), ("a key", lambda i: i.key(30))):
            with self.subTest(what), self.mutter.input() as device:
                saver = self.start_saver()
                for _ in range(4):   # the first move is an enter, which only samples
                    device.motion(1, 1)
                # Two new frames: the saver reads its input between two, so it has had the moves.
                for _ in range(2):
                    last = self.mutter.screenshot(["Meta-0"])["Meta-0"].data
                    wait_until(lambda: saver.process.poll() is not None or
                               self.mutter.screenshot(["Meta-0"])["Meta-0"].data != last, 30, what="a new frame")
                self.assertIsNone(saver.process.poll(), "moves of a pixel keep it")

                # mutter may merge a move into the enter that comes before it, or take an event
                # late on a busy machine: the ending input is sent again until the saver ends.
                def ends():
                    end(device)
                    try:
                        return wait_until(lambda: saver.process.poll() is not None, 2, what="the end") or True
                    except TimeoutError:
                        return False
                wait_until(ends, 60, interval=0, what="the saver's end on " + what)
                self.assertEqual(saver.process.returncode, 0, what)

    def test_a_second_copy_ends_at_once(self):
        saver = self.start_saver()
        second = self.mutter.start(self.program, "/S", env={"QT_QPA_PLATFORM": None})
        self.addCleanup(second.stop)
        self.assertEqual(self.ended(second), 0)
        self.assertEqual(second.stderr(), "")
        self.assertIsNone(saver.process.poll(), "the first copy runs on")
        shots = self.mutter.screenshot()
        self.assertEqual([shots[c].pixel(*AWAY) for c in CONNECTORS], [tinted(COLORS[c]) for c in CONNECTORS])
        saver.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.ended(saver), 0)


if __name__ == "__main__":
    unittest.main()
