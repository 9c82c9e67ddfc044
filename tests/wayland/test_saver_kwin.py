# SPDX-License-Identifier: MIT
"""The built program as a Wayland saver on headless KWin: a surface over each output with that
output's desktop under the tint, taken through KWin's ScreenShot2, which KWin grants the program
through its installed .desktop file; where KWin refuses, the saver runs over a plain backdrop
and says why in one line. Fake input ends it as on X11. A KWin that offers no ScreenShot2 (KWin
6 without a DRM device: see kwin_session) cannot grant it: there the saver runs over the plain
backdrop with that line."""

import os
import select
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import trail  # noqa: E402
from kwin_session import KWin, NO_SCREENSHOT2, OUTPUTS, SCREENSHOT2  # noqa: E402
from harness import wait_until  # noqa: E402

VELQUINE = os.path.realpath(os.environ.get("VELQUINE", "velquine"))
TINT = (170, 210, 250)
WIDTH, HEIGHT = 1280, 720
COLORS = dict(zip(OUTPUTS, ((200, 200, 200), (0, 128, 128))))
# A point of each output away from the stand-in desktop's frame and the picture's path.
AWAY = (WIDTH - 40, HEIGHT - 40)


def tinted(rgb):
    return tuple(c & t for c, t in zip(rgb, TINT))


def start_saver(kwin, expected):
    """The saver, once each output shows what `expected` says at AWAY."""
    saver = kwin.start(VELQUINE, "/S", env={"QT_QPA_PLATFORM": None})

    def shows():
        shots = kwin.screenshots()
        return all(shots[name].pixel(*AWAY) == expected[name] for name in OUTPUTS) and shots
    return saver, wait_until(shows, timeout=60, interval=0.3, what="the saver's backdrop on each output")


def ended(saver, timeout=20):
    wait_until(lambda: not saver.running(), timeout, what="the saver's end")
    return saver.wait()


class AuthorisedSnapshot(unittest.TestCase):
    """KWin with its checks on: the snapshot through the .desktop file that names the program."""

    @unittest.skipUnless(SCREENSHOT2, NO_SCREENSHOT2)
    def test_each_output_shows_its_own_desktop_tinted(self):
        with KWin(width=WIDTH, height=HEIGHT, checks=True, authorised=[VELQUINE]) as kwin:
            kwin.desk(COLORS)
            saver, shots = start_saver(kwin, {n: tinted(c) for n, c in COLORS.items()})
            self.assertNotEqual(shots[OUTPUTS[0]].pixel(10, 10), tinted(COLORS[OUTPUTS[0]]), "the picture starts there")
            saver.signal(signal.SIGTERM)
            self.assertEqual(ended(saver), 0)
            self.assertEqual(saver.stderr(), "")

    def test_a_refused_snapshot_gives_the_plain_backdrop_and_one_line(self):
        with KWin(width=WIDTH, height=HEIGHT, checks=True) as kwin:
            kwin.desk(COLORS)
            saver, _ = start_saver(kwin, {n: TINT for n in OUTPUTS})

            # Over the plain backdrop, the trail shows whether every frame reached KWin.
            def trail_shown():
                shot = kwin.screenshot(OUTPUTS[0])
                return trail.reached(shot, TINT) and shot
            shot = wait_until(trail_shown, timeout=60, interval=0.1, what="30 frames")
            trail.check_every_frame_shows(self, shot, TINT)

            # Each output covered to its edges: KWin may still be scaling a window it maps.
            def covered():
                shots = kwin.screenshots()
                return all(shots[name].count(0, 0, WIDTH, HEIGHT, lambda p: p != TINT) == 0
                           for name in OUTPUTS[1:]) and shots
            shots = wait_until(covered, timeout=60, interval=0.3, what="the second output all backdrop")
            for x, y in ((WIDTH - 1, 0), (0, HEIGHT - 1), (WIDTH - 1, HEIGHT - 1)):
                self.assertEqual(shots[OUTPUTS[0]].pixel(x, y), TINT, "the first output at %d, %d" % (x, y))
            saver.signal(signal.SIGTERM)
            self.assertEqual(ended(saver), 0)
            lines = saver.stderr().splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn("no snapshot of the desktop", lines[0])
            # KWin refuses the program; a KWin without ScreenShot2 has nothing to refuse with.
            self.assertIn("not authorised" if SCREENSHOT2 else "KWin's ScreenShot2 is not on the session bus", lines[0])


class InputOnKWin(unittest.TestCase):
    """KWin in its test mode, for fake input: the saver ends on the inputs that end it."""

    def test_a_move_of_three_pixels_a_button_and_a_key_end_it(self):
        with KWin(width=WIDTH, height=HEIGHT) as kwin:
            kwin.desk(COLORS)
            # The tinted desktop where KWin gives the snapshot, the plain backdrop where it cannot.
            expected = {n: tinted(c) if SCREENSHOT2 else TINT for n, c in COLORS.items()}
            for what, keep, end in (("one-pixel moves, then three", ["move 1 0", "move 0 1", "move 1 1"], ["move 3 0"]),
                                    ("a button", [], ["button left press", "button left release"]),
                                    ("a key", [], ["key 30 press", "key 30 release"])):
                with self.subTest(what):
                    saver, _ = start_saver(kwin, expected)
                    with kwin.input() as device:
                        # A new device's first event is an enter, which only samples.
                        device.send("sleep 300", "abs 600 400", "sleep 200", *keep)
                        if keep:
                            # Once KWin has taken the moves, two new frames: the saver reads its
                            # input between two, so it has had them.
                            device.send("say moved")
                            ready, _, _ = select.select([device.process.stdout], [], [], 30)
                            self.assertEqual(device.process.stdout.readline().strip() if ready else "", "moved")
                            for _ in range(2):
                                last = kwin.screenshot(OUTPUTS[0]).data
                                wait_until(lambda: not saver.running() or kwin.screenshot(OUTPUTS[0]).data != last,
                                           30, interval=0.05, what="a new frame")
                            self.assertTrue(saver.running(), "moves of a pixel keep it")

                        # On a busy machine an event can come late: the ending input is sent
                        # again until the saver ends.
                        def ends():
                            device.send(*end)
                            try:
                                return wait_until(lambda: not saver.running(), 2, what="the end") or True
                            except TimeoutError:
                                return False
                        wait_until(ends, 60, interval=0, what="the saver's end on " + what)
                        self.assertEqual(saver.wait(), 0, what)


if __name__ == "__main__":
    unittest.main()
