# SPDX-License-Identifier: MIT
"""The saver while outputs change under it: moved, given a larger mode, turned, swapped with the
primary, taken away (the primary too). The saver goes on; every output other than the primary
shows its own desktop under the tint where it still fits, and the plain backdrop (the tint over
white) where it does not, since its desktop cannot be taken again under the saver: never its
desktop untinted, never black, never the saver's picture. The picture goes on moving on the
primary, which is the one it was while it exists, else the output at the layout's origin.
On sway through its output commands (an output taken away only from sway 1.10 on: sway 1.7's
headless backend cannot), on mutter through DisplayConfig."""

import os
import re
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutter_session import Mutter, logical_monitor as monitor  # noqa: E402
from sway_session import Output, Sway, wait_until  # noqa: E402

VELQUINE = os.environ.get("VELQUINE", "velquine")
TINT = (170, 210, 250)
WHITE, GREY, TEAL = (255, 255, 255), (200, 200, 200), (0, 160, 160)
STEP = 37   # the grid of points checked, in device pixels


def tinted(rgb):
    return tuple(c & t for c, t in zip(rgb, TINT))


def strays(shot, allowed):
    """The points of a grid over the shot that show none of the colours allowed."""
    return [((x, y), shot.pixel(x, y)) for y in range(2, shot.height, STEP) for x in range(2, shot.width, STEP)
            if shot.pixel(x, y) not in allowed]


def settled(take, check, what, timeout=30):
    """Waits until check(take()) finds nothing wrong; fails with what it found last."""
    found = []

    def right():
        found[:] = check(take())
        return not found
    try:
        wait_until(right, timeout, interval=0.2, what=what)
    except TimeoutError:
        raise AssertionError("%s: %s" % (what, found[:8])) from None


def moving(take, what, timeout=30):
    """Waits until the picture on the primary has moved: a later shot differs."""
    first = take().data
    wait_until(lambda: take().data != first, timeout, interval=0.1, what=what)


def sway_version():
    found = re.search(r"(\d+)\.(\d+)", subprocess.run(["sway", "--version"], capture_output=True, text=True).stdout)
    return tuple(int(v) for v in found.groups()) if found else (0, 0)


PRIMARY = Output("1024x768", (0, 0), WHITE)
SECOND = Output("800x600", (1024, 0), GREY)
# (what changes, sway's commands, the outputs then, the primary then, the sway it needs)
SWAY_CHANGES = (
    ("the second moved below", ["output HEADLESS-2 position 0 768"], ["HEADLESS-2"], "HEADLESS-1", (1, 7)),
    ("the second given a larger mode", ["output HEADLESS-2 resolution 1280x1024"], ["HEADLESS-2"], "HEADLESS-1",
     (1, 7)),
    ("the second turned a quarter", ["output HEADLESS-2 transform 90"], ["HEADLESS-2"], "HEADLESS-1", (1, 7)),
    ("the two swapped", ["output HEADLESS-2 position 0 0", "output HEADLESS-1 position 800 0"], ["HEADLESS-2"],
     "HEADLESS-1", (1, 7)),
    ("the primary given a larger mode", ["output HEADLESS-2 position 1280 0", "output HEADLESS-1 resolution 1280x1024"],
     ["HEADLESS-2"], "HEADLESS-1", (1, 7)),
    ("the primary turned a quarter", ["output HEADLESS-1 transform 90"], ["HEADLESS-2"], "HEADLESS-1", (1, 7)),
    ("the second taken away", ["output HEADLESS-2 unplug"], [], "HEADLESS-1", (1, 10)),
    ("the primary taken away", ["output HEADLESS-1 unplug"], [], "HEADLESS-2", (1, 10)),
)


class ChangesOnSway(unittest.TestCase):
    def test_the_saver_goes_on_each_output_its_desktop_or_the_plain_backdrop_and_the_picture_moving(self):
        version = sway_version()
        for what, commands, others, primary, needs in SWAY_CHANGES:
            with self.subTest(what):
                if version < needs:
                    self.skipTest("sway %d.%d cannot take a headless output away" % version)
                with Sway([PRIMARY, SECOND]) as sway, sway.pointer() as pointer:
                    pointer.move_to(1000, 740)
                    saver = sway.start(VELQUINE, ["/S"], env={"QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": None})
                    sway.wait_for_screen(lambda s: s.pixel(400, 300) == tinted(GREY), "HEADLESS-2",
                                         what="the second output covered")
                    for command in commands:
                        sway.swaymsg(*command.split())
                    for name in others:
                        colours = {tinted(GREY), TINT}
                        settled(lambda: sway.screenshot(name), lambda s: strays(s, colours),
                                "%s after %s: its desktop or the plain backdrop under the tint" % (name, what))
                    moving(lambda: sway.screenshot(primary), "the picture moving on %s after %s" % (primary, what))
                    self.assertTrue(saver.running(), what)
                    saver.signal(signal.SIGTERM)
                    self.assertEqual(saver.wait(20), 0)
                    self.assertEqual(saver.stderr(), "")


# (what changes, the logical monitors then, the others then, the primary then)
MUTTER_CHANGES = (
    ("the second taken away", [monitor("Meta-0", 0, 0, primary=True)], [], "Meta-0"),
    ("the primary taken away", [monitor("Meta-1", 0, 0, primary=True)], [], "Meta-1"),
    ("the two swapped", [monitor("Meta-1", 0, 0, primary=True), monitor("Meta-0", 1280, 0)], ["Meta-1"], "Meta-0"),
    ("the second turned a quarter", [monitor("Meta-0", 0, 0, primary=True), monitor("Meta-1", 1280, 0, transform=1)],
     ["Meta-1"], "Meta-0"),
    ("the second moved below", [monitor("Meta-0", 0, 0, primary=True), monitor("Meta-1", 0, 720)], ["Meta-1"],
     "Meta-0"),
)
MUTTER_COLOURS = {"Meta-0": GREY, "Meta-1": TEAL}


def display_config(m, method, *args):
    return m.run("gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                 "/org/gnome/Mutter/DisplayConfig", "--method", "org.gnome.Mutter.DisplayConfig." + method, *args)


class ChangesOnMutter(unittest.TestCase):
    def test_the_saver_goes_on_each_monitor_its_desktop_or_the_plain_backdrop_and_the_picture_moving(self):
        for what, monitors, others, primary in MUTTER_CHANGES:
            with self.subTest(what), Mutter(monitors=["1280x720"] * 2) as m:
                desk = m.start(m.tool("qtdesk"), *("%02x%02x%02x" % MUTTER_COLOURS[c] for c in m.connectors))
                m.wait_for_line(desk, "ready")
                # mutter shows a window that maps after an animation: its snapshot is the desktop then.
                m.wait_for_screen(lambda s: all(s[c].pixel(1240, 680) == MUTTER_COLOURS[c] for c in m.connectors),
                                  what="the stand-in desktop")
                with m.input():
                    saver = m.start(m._copy(VELQUINE), "/S", env={"QT_QPA_PLATFORM": None})
                    self.addCleanup(saver.stop)
                    m.wait_for_screen(lambda s: s["Meta-1"].pixel(1240, 680) == tinted(TEAL),
                                      what="the second monitor covered")
                    serial = display_config(m, "GetCurrentState").stdout.split(",")[0].split()[-1]
                    applied = display_config(m, "ApplyMonitorsConfig", serial, "1", "[%s]" % ", ".join(monitors), "{}")
                    self.assertEqual(applied.returncode, 0, applied.stderr)
                    for name in others:
                        own = MUTTER_COLOURS[name]
                        colours = {tinted(own), tinted(tuple(255 - c for c in own)), TINT}   # its box too
                        settled(lambda: m.screenshot([name])[name], lambda s: strays(s, colours),
                                "%s after %s: its desktop or the plain backdrop under the tint" % (name, what))
                    moving(lambda: m.screenshot([primary])[primary], "the picture moving on %s after %s" % (primary, what))
                    self.assertIsNone(saver.process.poll(), what)
                    saver.process.send_signal(signal.SIGTERM)
                    wait_until(lambda: saver.process.poll() is not None, 20, what="the saver's end")
                    self.assertEqual(saver.process.returncode, 0)
                    self.assertEqual(saver.stderr(), "")


if __name__ == "__main__":
    unittest.main()
