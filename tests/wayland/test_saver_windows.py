# SPDX-License-Identifier: MIT
"""What comes over the saver once it runs: another client's ordinary window (500 x 300), its
full-screen window, its layer surface on the overlay layer with the keyboard to itself, and on
sway a window rule that would move the saver away. Each compositor does its own:

- sway keeps the saver's overlay surfaces above every window that comes, full-screen ones
  too, and the keyboard with the saver: a key still ends the saver and never reaches the
  newcomer; its window rules apply to windows, which the saver has none of. Another client's
  overlay surface with the keyboard stays under the saver's on sway 1.7; sway 1.10 lays it
  over them and tells the saver its surface no longer shows on that output, and the saver ends.
- KWin and mutter give the keyboard to what comes (mutter also raises it over the saver's
  full-screen windows): the saver then is no longer what the user's keys reach, and it ends
  as it would on a key, by the cover's rule that the keyboard or pointer lost to another
  client ends it.
"""

import os
import select
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kwin_session import KWin, OUTPUTS  # noqa: E402
from kwin_session import tool as kwin_tool  # noqa: E402
from mutter_session import Mutter  # noqa: E402
from sway_session import Output, Sway, tool, wait_until  # noqa: E402
from test_saver_changes import sway_version  # noqa: E402

VELQUINE = os.environ.get("VELQUINE", "velquine")
TINT = (170, 210, 250)
WHITE, GREY, RED = (255, 255, 255), (200, 200, 200), (255, 0, 0)
PROBE = "velquine-wlprobe"
# Each newcomer: its tool and arguments; a layer surface is only where layer-shell is.
NEWCOMERS = (
    ("an ordinary window", "wlprobe", ["--size", "500x300", "--colour", "ff0000"]),
    ("a full-screen window", "wlprobe", ["--colour", "ff0000"]),
    ("an overlay layer surface with the keyboard", "wllayer", ["--colour", "ff0000"]),
)


def tinted(rgb):
    return tuple(c & t for c, t in zip(rgb, TINT))


def red_points(shot, step=23):
    return sum(1 for y in range(0, shot.height, step) for x in range(0, shot.width, step) if shot.pixel(x, y) == RED)


def wait_for_frames(take, running, count=2, timeout=30):
    """Two new frames of the primary: what came before them has been handled."""
    last = take().data
    for _ in range(count):
        def changed():
            nonlocal last
            if not running():
                raise AssertionError("the saver ended while frames were awaited")
            shot = take().data
            if shot != last:
                last = shot
                return True
            return False
        wait_until(changed, timeout, interval=0.02, what="a new frame")


def line(program, word, timeout=30):
    """Waits for a line of the harness Program's standard output."""
    wait_until(lambda: word in program.stdout().splitlines() or not program.running(), timeout,
               what="%r from the newcomer" % word)
    return word in program.stdout().splitlines()


class WindowsThatComeOnSway(unittest.TestCase):
    def run_saver(self, sway):
        saver = sway.start(VELQUINE, ["/S"], env={"QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": None})
        for name, colour in (("HEADLESS-1", WHITE), ("HEADLESS-2", GREY)):
            sway.wait_for_screen(lambda s: s.pixel(s.width - 20, s.height - 20) == tinted(colour), name,
                                 what="%s covered" % name)
        return saver

    def test_the_saver_stays_above_what_comes_and_keeps_the_keyboard(self):
        for what, name, args in NEWCOMERS:
            with self.subTest(what), Sway([Output("1024x768", (0, 0), WHITE), Output("800x600", (1024, 0), GREY)]) \
                    as sway, sway.pointer() as pointer:
                pointer.move_to(500, 400)
                saver = self.run_saver(sway)
                newcomer = sway.start(tool(name), args, env={"QT_QPA_PLATFORM": "wayland"})
                if name == "wlprobe":
                    sway.wait_for_window(app_id=PROBE)
                else:
                    self.assertTrue(line(newcomer, "shown"), newcomer.stderr())
                if name == "wllayer" and sway_version() >= (1, 10):
                    wait_until(lambda: not saver.running(), 30, what="the saver's end under the overlay")
                    self.assertEqual((saver.wait(), saver.stderr()), (0, ""))
                    continue
                wait_for_frames(lambda: sway.screenshot("HEADLESS-1"), saver.running)
                for output in ("HEADLESS-1", "HEADLESS-2"):
                    self.assertEqual(red_points(sway.screenshot(output)), 0, "%s: nothing over the saver" % output)
                sway.keys("a")
                wait_until(lambda: not saver.running(), 20, what="the saver's end on a key")
                self.assertEqual(saver.wait(), 0)
                self.assertFalse([w for w in newcomer.stdout().splitlines() if w.startswith("key ")],
                                 "the key reached the saver, not the newcomer")

    def test_a_window_rule_does_not_reach_the_saver(self):
        # The rule would move a window of the saver's app_id away: its surfaces are no windows.
        rule = 'for_window [app_id="velquine"] move container to workspace 9\n'
        with Sway([Output("1024x768", (0, 0), WHITE), Output("800x600", (1024, 0), GREY)], config=rule) as sway:
            saver = self.run_saver(sway)
            self.assertEqual(sway.windows(), [])
            saver.signal(signal.SIGTERM)
            self.assertEqual(saver.wait(20), 0)


class WindowsThatComeOnKWin(unittest.TestCase):
    def test_what_comes_takes_the_keyboard_and_the_saver_ends(self):
        colours = {OUTPUTS[0]: GREY, OUTPUTS[1]: (0, 160, 160)}
        with KWin(width=1280, height=720) as kwin:
            kwin.desk(colours)
            for what, name, args in NEWCOMERS:
                with self.subTest(what), kwin.input() as device:
                    device.send("sleep 300", "abs 600 400", "say in")
                    ready, _, _ = select.select([device.process.stdout], [], [], 30)
                    self.assertTrue(ready)
                    device.process.stdout.readline()
                    saver = kwin.start(os.path.realpath(VELQUINE), "/S", env={"QT_QPA_PLATFORM": None})
                    wait_until(lambda: kwin.screenshots()[OUTPUTS[1]].pixel(1240, 680) != colours[OUTPUTS[1]]
                               or not saver.running(), 60, interval=0.3, what="the saver's cover")
                    self.assertTrue(saver.running(), saver.stderr())
                    newcomer = kwin.start(kwin_tool(name), *args)
                    wait_until(lambda: not saver.running(), 30, what="the saver's end as %s comes" % what)
                    self.assertEqual(saver.wait(), 0)
                    # Where KWin offers no ScreenShot2, the saver said so when it started.
                    self.assertEqual([w for w in saver.stderr().splitlines() if "no snapshot" not in w], [])
                    newcomer.stop()


class WindowsThatComeOnMutter(unittest.TestCase):
    def test_what_comes_takes_the_keyboard_and_the_saver_ends(self):
        colours = {"Meta-0": GREY, "Meta-1": (0, 160, 160)}
        with Mutter(monitors=["1280x720"] * 2) as m:
            desk = m.start(m.tool("qtdesk"), *("%02x%02x%02x" % colours[c] for c in m.connectors))
            m.wait_for_line(desk, "ready")
            m.wait_for_screen(lambda s: all(s[c].pixel(1240, 680) == colours[c] for c in m.connectors),
                              what="the stand-in desktop")
            for what, name, args in NEWCOMERS[:2]:   # mutter offers no layer-shell
                with self.subTest(what), m.input():
                    saver = m.start(m._copy(VELQUINE), "/S", env={"QT_QPA_PLATFORM": None})
                    self.addCleanup(saver.stop)
                    m.wait_for_screen(lambda s: all(s[c].pixel(1240, 680) == tinted(colours[c]) for c in m.connectors),
                                      what="the saver's cover")
                    newcomer = m.start(m.tool(name), *args)
                    self.addCleanup(newcomer.stop)
                    wait_until(lambda: saver.process.poll() is not None, 30, what="the saver's end as %s comes" % what)
                    self.assertEqual(saver.process.returncode, 0)
                    self.assertEqual(saver.stderr(), "")
                    newcomer.stop()


if __name__ == "__main__":
    unittest.main()
