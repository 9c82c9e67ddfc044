# SPDX-License-Identifier: MIT
"""The saver over layouts of every kind: outputs at scales 1, 1.5 and 2, turned and flipped,
left of and above the primary, far from it. Each output shows its own desktop under the tint,
the right way up and at its own pixels, and the picture bounces on the primary (the output at
the layout's origin). On sway each desktop is a picture of quadrants in a frame of the output's
colour (quadrants.py); on mutter, whose headless monitors take no scale, the layouts are made
through its DisplayConfig and the desktop is the stand-in's window with its box; on KWin 5,
whose headless outputs take one scale for all, both outputs at scale 2."""

import math
import os
import shutil
import signal
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quadrants  # noqa: E402
from kwin_session import KWin, NESTED, OUTPUTS, framed  # noqa: E402
from mutter_session import Mutter, logical_monitor as monitor  # noqa: E402
from sway_session import Output, Sway, wait_until  # noqa: E402

VELQUINE = os.environ.get("VELQUINE", "velquine")
TINT = (170, 210, 250)
WHITE, GREY, TEAL, ORANGE, VIOLET = (255, 255, 255), (200, 200, 200), (0, 160, 160), (255, 128, 0), (128, 0, 255)


def tinted(rgb):
    return tuple(c & t for c, t in zip(rgb, TINT))


def device_size(output):
    """An output's size in device pixels as it shows: its mode, turned as the output is."""
    width, height = (int(v) for v in output.resolution.split("x"))
    return (height, width) if output.transform.endswith(("90", "270")) else (width, height)


# Each layout: the outputs, the primary first at the origin, 1920 x 1080 logical pixels, so
# that the picture (from its top-left corner down and right) reaches the points checked there
# only after some seconds, if ever.
PRIMARY = Output("1920x1080", (0, 0), WHITE)
SWAY_LAYOUTS = (
    ("scales 1, 1.5 and 2", [PRIMARY, Output("1800x1200", (1920, 0), GREY, scale=1.5),
                             Output("2400x1600", (3120, 0), TEAL, scale=2)]),
    ("turned a quarter, a half, flipped", [PRIMARY, Output("800x600", (1920, 0), GREY, transform="90"),
                                           Output("800x600", (0, 1080), TEAL, transform="180"),
                                           Output("640x480", (2520, 0), ORANGE, transform="flipped-270")]),
    ("left of and above the primary", [PRIMARY, Output("1280x720", (-1280, 0), GREY),
                                       Output("1280x720", (0, -720), TEAL)]),
    ("far apart", [PRIMARY, Output("1280x720", (20000, 20000), GREY)]),
    ("the primary at scale 2 beside scale 1", [Output("3840x2160", (0, 0), WHITE, scale=2),
                                               Output("1280x720", (1920, 0), VIOLET)]),
)
# Points of the primary that the picture's path reaches first (at once, after some 6 s).
PICTURE_PATH = ("top left", "bottom edge")


class LayoutsOnSway(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="velquine-layouts-")
        os.chmod(self.folder, 0o755)
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def lay_desktops(self, sway, names, outputs):
        """Each output's quadrants as its background, once they show."""
        for name, output in zip(names, outputs):
            sway.swaymsg("output", name, "bg", quadrants.picture(self.folder, *device_size(output), output.colour),
                         "stretch")
        for name, output in zip(names, outputs):
            width, height = device_size(output)
            sway.wait_for_screen(lambda s: all(s.pixel(*p) == c for _, p, c in quadrants.points(width, height,
                                                                                                  output.colour)),
                                 name, what="%s's quadrants" % name)

    def scale(self, sway, names, outputs):
        """The scales of a fraction, set once the harness has seen each output in its colour at
        the whole scale above: sway 1.10 blurs the corners of an output at a fraction of a scale,
        where the harness looks."""
        for name, output in zip(names, outputs):
            if output.scale != math.ceil(output.scale):
                sway.swaymsg("output", name, "scale", "%g" % output.scale)
                width, height = device_size(output)
                want = {"x": output.position[0], "y": output.position[1],
                        "width": int(width / output.scale), "height": int(height / output.scale)}
                wait_until(lambda: sway.outputs()[name]["rect"] == want, 30, what="%s at its scale" % name)

    def test_each_output_shows_its_own_desktop_the_right_way_up_and_the_picture_the_primary(self):
        for layout, outputs in SWAY_LAYOUTS:
            with self.subTest(layout), Sway([o._replace(scale=math.ceil(o.scale)) for o in outputs]) as sway, sway.pointer() as pointer:
                names = ["HEADLESS-%d" % n for n in range(1, len(outputs) + 1)]
                self.scale(sway, names, outputs)
                self.lay_desktops(sway, names, outputs)
                # The pointer waits away from every point checked: the snapshot has it.
                pointer.move_to(1700, 700)
                saver = sway.start(VELQUINE, ["/S"], env={"QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": None})
                for name, output in zip(names, outputs):
                    # The left edge's middle, which no turn moves and the picture never reaches.
                    (_, edge, colour), = [p for p in quadrants.points(*device_size(output), output.colour)
                                          if p[0] == "left edge"]
                    sway.wait_for_screen(lambda s: s.pixel(*edge) == tinted(colour), name,
                                         what="%s of %s covered" % (name, layout))
                shots = {name: sway.screenshot(name) for name in names}
                for name, output in zip(names, outputs):
                    shot = shots[name]
                    self.assertEqual((shot.width, shot.height), device_size(output), name)
                    for what, (x, y), colour in quadrants.points(shot.width, shot.height, output.colour):
                        if name == names[0] and what in PICTURE_PATH:
                            continue
                        self.assertEqual(shot.pixel(x, y), tinted(colour), "%s: %s at %d, %d" % (name, what, x, y))
                scale = outputs[0].scale
                self.assertNotEqual(shots[names[0]].pixel(int(10 * scale), int(10 * scale)), tinted(WHITE),
                                    "the picture starts at the primary's top-left corner")
                saver.signal(signal.SIGTERM)
                self.assertEqual(saver.wait(20), 0)
                self.assertEqual(saver.stderr(), "")


# mutter's layouts, made before the saver starts: (name, logical monitors, the monitor at the
# origin, the monitors turned a quarter).
MUTTER_LAYOUTS = (
    ("turned a quarter and a half", [monitor("Meta-0", 0, 0, primary=True), monitor("Meta-1", 1280, 0, transform=1),
                                     monitor("Meta-2", 0, 720, transform=2)], "Meta-0", {"Meta-1"}),
    ("left of mutter's primary", [monitor("Meta-0", 1280, 0, primary=True), monitor("Meta-1", 0, 0),
                                  monitor("Meta-2", 1280, 720)], "Meta-1", set()),
    ("below and swapped", [monitor("Meta-2", 0, 0, primary=True), monitor("Meta-0", 0, 720),
                           monitor("Meta-1", 1280, 720)], "Meta-2", set()),
)
MUTTER_COLOURS = {"Meta-0": GREY, "Meta-1": TEAL, "Meta-2": ORANGE}
BOX = (130, 230)   # inside the stand-in desktop's box of the complement colour, at (100, 200)


class LayoutsOnMutter(unittest.TestCase):
    def apply(self, m, monitors):
        state = m.run("gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                      "/org/gnome/Mutter/DisplayConfig", "--method", "org.gnome.Mutter.DisplayConfig.GetCurrentState")
        serial = state.stdout.split(",")[0].split()[-1]
        applied = m.run("gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                        "/org/gnome/Mutter/DisplayConfig", "--method",
                        "org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig", serial, "1",
                        "[%s]" % ", ".join(monitors), "{}")
        self.assertEqual(applied.returncode, 0, applied.stderr)

    def test_each_monitor_shows_its_own_desktop_the_right_way_up_and_the_picture_the_origins(self):
        for layout, monitors, origin, turned in MUTTER_LAYOUTS:
            with self.subTest(layout), Mutter(monitors=["1280x720"] * 3) as m:
                self.apply(m, monitors)
                desk = m.start(m.tool("qtdesk"), *("%02x%02x%02x" % MUTTER_COLOURS[c] for c in m.connectors))
                m.wait_for_line(desk, "ready")
                # mutter shows a window that maps after an animation: its snapshot is the desktop then.
                m.wait_for_screen(lambda s: all(s[c].pixel(s[c].width - 40, s[c].height - 40) == MUTTER_COLOURS[c]
                                                for c in m.connectors), what="the stand-in desktop")
                with m.input():
                    saver = m.start(m._copy(VELQUINE), "/S", env={"QT_QPA_PLATFORM": None})
                    self.addCleanup(saver.stop)

                    def clear(connector, shot):
                        """A point of the monitor away from its box, and on the origin's away from
                        the picture's path (which starts at its top-left corner, and stays)."""
                        return (60, shot.height - 40) if connector == origin else (shot.width - 40, shot.height - 40)
                    shots = m.wait_for_screen(
                        lambda s: all(s[c].pixel(*clear(c, s[c])) == tinted(MUTTER_COLOURS[c]) for c in m.connectors),
                        what="each monitor covered in " + layout)
                    for connector in m.connectors:
                        shot, colour = shots[connector], MUTTER_COLOURS[connector]
                        self.assertEqual((shot.width, shot.height), (720, 1280) if connector in turned else (1280, 720),
                                         connector)
                        if connector != origin:
                            self.assertEqual(shot.pixel(*BOX), tinted(tuple(255 - c for c in colour)),
                                             connector + ": its box, where it was")
                            self.assertEqual(shot.pixel(10, 10), tinted(colour), connector + ": no picture")
                    self.assertNotEqual(shots[origin].pixel(10, 10), tinted(MUTTER_COLOURS[origin]),
                                        "the picture starts at the origin's monitor")
                    saver.process.send_signal(signal.SIGTERM)
                    wait_until(lambda: saver.process.poll() is not None, 20, what="the saver's end")
                    self.assertEqual(saver.process.returncode, 0)
                    self.assertEqual(saver.stderr(), "")


class LayoutsOnKWin(unittest.TestCase):
    @unittest.skipIf(NESTED, "KWin 6's nested outputs keep scale 1")
    def test_outputs_at_scale_2_each_show_their_own_desktop_at_their_device_pixels(self):
        colours = {OUTPUTS[0]: GREY, OUTPUTS[1]: TEAL}
        with KWin(width=1280, height=720, scale=2) as kwin:
            kwin.desk(colours)
            saver = kwin.start(os.path.realpath(VELQUINE), "/S", env={"QT_QPA_PLATFORM": None})

            def covered():
                shots = kwin.screenshots()
                return all(shots[n].pixel(2520, 1400) == tinted(c) for n, c in colours.items()) and shots
            shots = wait_until(covered, 60, interval=0.3, what="both outputs covered at scale 2")
            # The stand-in's frame is a logical pixel wide: two device pixels, each one shown.
            second = framed(2560, 1440, colours[OUTPUTS[1]], scale=2)
            expected = bytes(c & t for c, t in zip(second.data, TINT * (len(second.data) // 3)))
            self.assertEqual((shots[OUTPUTS[1]].width, shots[OUTPUTS[1]].height), (2560, 1440))
            self.assertTrue(shots[OUTPUTS[1]].data == expected, "the second output: its desktop, tinted, pixel for pixel")
            first = shots[OUTPUTS[0]]
            inverse = tinted(tuple(255 - c for c in GREY))
            for x, y in ((2559, 700), (1, 1439), (2559, 1439), (1, 1000)):
                self.assertEqual(first.pixel(x, y), inverse, "the primary's frame at %d, %d" % (x, y))
            self.assertNotEqual(first.pixel(20, 20), tinted(GREY), "the picture starts at the primary's corner")
            saver.signal(signal.SIGTERM)
            self.assertEqual(saver.wait(20), 0)
            self.assertEqual(saver.stderr(), "")


if __name__ == "__main__":
    unittest.main()
