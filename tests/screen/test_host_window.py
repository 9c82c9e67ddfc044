# SPDX-License-Identifier: MIT
"""The saver in a screen-saver host's window (--window-id, --root with $XSCREENSAVER_WINDOW), with
xev standing in for the host: the saver fills the window and follows its size, shows the tinted
window with the first picture, leaves input to the host, and ends on SIGTERM or with the window.
The snapshot here comes from the root, as displayed, or from the desktop's wallpaper where the root
names one: the host's own screenshot is tested with the real host in test_host_xscreensaver.py.
Only the part of a host's window that can be seen is the saver's, however large the window."""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Display, Picture, process_ended, wait_until  # noqa: E402

CAPTION = "Velquine  Screen Saver"
DESKTOP = (192, 192, 192)        # outside the host's window: never touched by the saver
TINTED_WHITE = (170, 210, 250)   # xev's white window, under the mask pen
WALLPAPER = (0, 255, 0)          # the desktop's wallpaper, where the root names one
TINTED_WALLPAPER = (0, 210, 0)


class Host:
    """An xev window: a plain window of another client, that redirects nothing."""

    # xev writes its window's id once an event comes: property events come at once.
    def __init__(self, display, width, height, x=40, y=30, events=("property",)):
        self.display = display
        self.log = tempfile.NamedTemporaryFile(prefix="velquine-xev-")
        selection = [arg for e in events for arg in ("-event", e)]
        self.process = subprocess.Popen(
            ["xev"] + selection + ["-geometry", "%dx%d+%d+%d" % (width, height, x, y)],
            env=display.env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.id = wait_until(self._outer_window, what="the xev window")

    def _outer_window(self):
        match = re.search(r"Outer window is (0x[0-9a-f]+)", self.text())
        return int(match.group(1), 16) if match else None

    def text(self):
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def inner_origin(self):
        """Where the window's inside starts on the screen, within its border."""
        out = self.display.run("xwininfo", "-id", str(self.id)).stdout
        x, y, border = (int(re.search(key + r":\s*(-?\d+)", out).group(1)) for key in
                        ("Absolute upper-left X", "Absolute upper-left Y", "Border width"))
        return x + border, y + border

    def saver_children(self):
        """(width, height, x, y) of the saver's windows inside the host's window."""
        out = self.display.run("xwininfo", "-children", "-id", str(self.id)).stdout
        found = re.findall(r'"%s":.*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)' % CAPTION, out)
        return [tuple(int(v) for v in f) for f in found]

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        if not self.log.closed:
            self.log.close()


def _display(dpi=None):
    d = Display(1024, 768, dpi=dpi)
    d.set_desktop(Picture.filled(1024, 768, DESKTOP))
    return d


class HostWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = _display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def host(self, width=700, height=500, **kwargs):
        host = Host(self.display, width, height, **kwargs)
        self.addCleanup(host.close)
        return host

    def wait_embedded(self, host, size):
        return wait_until(lambda: host.saver_children() == [size + (0, 0)], timeout=30,
                          what="the saver filling the host's window at %dx%d" % size)

    def end_with_sigterm(self, saver, host):
        started = time.monotonic()
        saver.signal(signal.SIGTERM)
        status = saver.wait(timeout=20)
        print("ended %.3f s after SIGTERM" % (time.monotonic() - started), file=sys.stderr)
        self.assertEqual(status, 0, saver.stderr())
        self.assertEqual(saver.stderr(), "")
        self.assertEqual(host.saver_children(), [])
        self.assertIsNone(host.process.poll(), "the host's window is the host's to end")

    def test_every_form_of_the_request_embeds_the_saver_and_sigterm_ends_it(self):
        forms = [
            lambda w: (["--window-id", hex(w)], None),
            lambda w: (["--window-id", str(w)], None),
            lambda w: (["-window-id", hex(w)], None),
            lambda w: (["--root"], {"XSCREENSAVER_WINDOW": hex(w)}),
            lambda w: (["-root"], {"XSCREENSAVER_WINDOW": str(w)}),
            lambda w: ([], {"XSCREENSAVER_WINDOW": hex(w)}),
        ]
        host = self.host(320, 240)
        for form in forms:
            args, env = form(host.id)
            with self.subTest(args=args, env=env):
                saver = self.display.start(*args, env=env)
                self.wait_embedded(host, (320, 240))
                self.assertTrue(saver.running())
                self.end_with_sigterm(saver, host)

    def test_root_outside_a_host_runs_the_saver_on_the_whole_screen(self):
        saver = self.display.start("--root")
        window = self.display.wait_for_window(CAPTION)
        self.assertEqual(self.display.geometry(window), (0, 0, 1024, 768))
        saver.signal(signal.SIGTERM)
        self.assertEqual(saver.wait(timeout=20), 0)

    def test_the_window_shows_the_tinted_snapshot_of_itself_and_the_first_picture(self):
        host = self.host(700, 500)
        ox, oy = host.inner_origin()
        saver = self.display.start("--window-id", hex(host.id))
        self.wait_embedded(host, (700, 500))

        def backdrop_and_picture(shot):
            # The picture starts at the top-left corner and its trail stays: it reaches the
            # window's right-hand edge within seconds, these points of it only after 40 s or more.
            edge = [shot.pixel(ox + 699, oy + y) for y in (0, 15, 490, 499)]
            picture = shot.count(ox + 20, oy + 20, ox + 120, oy + 200,
                                 lambda c: c != TINTED_WHITE)
            return all(c == TINTED_WHITE for c in edge) and picture > 10000

        shot = self.display.wait_for_screen(backdrop_and_picture, timeout=30,
                                            what="tinted window and the picture")
        # Nothing outside the host's window changes.
        for x, y in [(ox - 3, oy + 100), (ox + 703, oy + 100), (ox + 100, oy + 503), (1000, 700)]:
            self.assertEqual(shot.pixel(x, y), DESKTOP, (x, y))
        self.end_with_sigterm(saver, host)

    def test_the_saver_follows_the_host_windows_size(self):
        host = self.host(400, 300)
        saver = self.display.start("--window-id", hex(host.id))
        self.wait_embedded(host, (400, 300))
        for size in [(640, 480), (200, 150), (900, 700)]:
            self.display.xdotool("windowsize", str(host.id), str(size[0]), str(size[1]))
            self.wait_embedded(host, size)
        self.assertTrue(saver.running())
        self.end_with_sigterm(saver, host)

    def test_the_area_a_resize_adds_shows_the_tinted_desktop(self):
        host = self.host(300, 200)
        ox, oy = host.inner_origin()
        saver = self.display.start("--window-id", hex(host.id))
        self.wait_embedded(host, (300, 200))
        # Within a second the picture and its trail cover all of a window this small but the
        # corner of 3 x 3 pixels at its top right.
        self.display.wait_for_screen(lambda s: s.pixel(ox + 299, oy) == TINTED_WHITE,
                                     timeout=30, what="the tinted window")
        self.display.xdotool("windowsize", str(host.id), "640", "480").check_returncode()
        self.wait_embedded(host, (640, 480))
        # The picture goes on moving and its trail stays, so what it has covered depends on when
        # the screenshot comes; wherever it stood at the resize, it reaches every other point of
        # the added area within 12 s, but these two corners of it not in a minute.
        shot = self.display.wait_for_screen(
            lambda s: all(s.pixel(ox + x, oy + y) == TINTED_WHITE for x, y in [(639, 0), (0, 479)]),
            timeout=30, what="the added area tinted")
        # What does not depend on the time: the picture is taller than it can travel here, so in
        # every column it crossed, it covered rows 180 to 199 and one run around them. Anything
        # else in a column is the tinted desktop.
        for x in range(640):
            rows = [y for y in range(480) if shot.pixel(ox + x, oy + y) != TINTED_WHITE]
            if rows:
                self.assertEqual((len(rows), rows[0] <= 180, rows[-1] >= 199),
                                 (rows[-1] - rows[0] + 1, True, True), "column %d" % x)
        self.end_with_sigterm(saver, host)

    def test_a_window_larger_than_the_screen_gets_a_saver_of_its_visible_part(self):
        host = self.host(20000, 20000, x=100, y=50)
        ox, oy = host.inner_origin()
        saver = self.display.start("--window-id", hex(host.id))
        self.wait_embedded(host, (1024 - ox, 768 - oy))
        self.display.wait_for_screen(
            lambda s: s.pixel(1023, 767) == TINTED_WHITE
            and s.count(ox + 20, oy + 20, ox + 120, oy + 200, lambda c: c != TINTED_WHITE) > 10000,
            timeout=30, what="the tinted window and the picture")
        with open("/proc/%d/status" % saver.pid) as f:
            peak = int(re.search(r"VmHWM:\s+(\d+) kB", f.read()).group(1))
        # The whole window's images would take gigabytes; the screen's take tens of megabytes.
        self.assertLess(peak, 500 * 1024, "peak resident memory in kB")
        self.end_with_sigterm(saver, host)

    def test_without_a_screenshot_the_desktops_wallpaper_is_the_backdrop(self):
        for name in ("_XROOTPMAP_ID", "ESETROOT_PMAP_ID"):
            with self.subTest(property=name):
                self.display.set_desktop(Picture.filled(1024, 768, WALLPAPER), wallpaper=name,
                                         displayed=False)
                self.addCleanup(self.display.run, "xprop", "-root", "-remove", name)
                host = self.host(700, 500)
                ox, oy = host.inner_origin()
                saver = self.display.start("--window-id", hex(host.id))
                self.wait_embedded(host, (700, 500))
                # Corners that the picture's trail takes minutes to reach, if ever.
                self.display.wait_for_screen(
                    lambda s: all(s.pixel(ox + x, oy + y) == TINTED_WALLPAPER
                                  for x, y in [(699, 0), (699, 499), (0, 499)]),
                    timeout=30, what="the tinted wallpaper")
                self.end_with_sigterm(saver, host)
                self.display.run("xprop", "-root", "-remove", name).check_returncode()
                host.close()

    def test_input_stays_with_the_host(self):
        host = self.host(400, 300, events=("property", "button"))
        ox, oy = host.inner_origin()
        saver = self.display.start("--window-id", hex(host.id))
        self.wait_embedded(host, (400, 300))
        for x, y in [(100, 100), (300, 250), (120, 90)]:
            self.display.move_pointer(ox + x, oy + y)
        self.display.xdotool("click", "1").check_returncode()
        wait_until(lambda: "ButtonPress" in host.text(), what="the host seeing the click")
        # The saver would have ended on either the movement or the click by now.
        self.display.xdotool("getmouselocation").check_returncode()
        self.assertTrue(saver.running(), saver.stderr())
        self.end_with_sigterm(saver, host)

    def test_the_saver_ends_when_the_host_destroys_its_window(self):
        host = self.host(400, 300)
        saver = self.display.start("--window-id", hex(host.id))
        self.wait_embedded(host, (400, 300))
        host.close()
        self.assertEqual(saver.wait(timeout=20), 0)
        self.assertTrue(process_ended(saver.pid))

    def test_a_window_that_does_not_exist_gives_one_line_and_a_failure(self):
        gone = Host(self.display, 100, 100)
        gone_id = gone.id
        gone.close()
        wait_until(lambda: self.display.run("xwininfo", "-id", str(gone_id)).returncode != 0,
                   what="the window gone")
        cases = [
            ("gone", ["--window-id", hex(gone_id)], None,
             "velquine: no such window: 0x%x\n" % gone_id),
            ("zero", ["--window-id", "0"], None, "velquine: no such window: 0x0\n"),
            ("letters", ["--window-id", "abc"], None,
             "velquine: --window-id: not a window id: abc\n"),
            ("missing", ["--window-id"], None, "velquine: --window-id needs a window id\n"),
            ("junk host", ["--root"], {"XSCREENSAVER_WINDOW": "junk"},
             "velquine: $XSCREENSAVER_WINDOW: not a window id: junk\n"),
            # A value of 10 kB is echoed only in part.
            ("long host", ["--root"], {"XSCREENSAVER_WINDOW": "0x" + "7" * 10240},
             "velquine: $XSCREENSAVER_WINDOW: not a window id: 0x%s...\n" % ("7" * 38)),
            ("long id", ["--window-id", "x" * 10240], None,
             "velquine: --window-id: not a window id: %s...\n" % ("x" * 40)),
        ]
        for label, args, env, line in cases:
            with self.subTest(label):
                saver = self.display.start(*args, env=env)
                self.assertNotEqual(saver.wait(timeout=20), 0)
                self.assertEqual(saver.stderr(), line)
                self.assertEqual(self.display.find_windows(CAPTION), [])

    def test_help_and_version_print_and_succeed_without_a_display(self):
        for args, start in [(["--help"], "Usage: velquine"), (["-h"], "Usage: velquine"),
                            (["--version"], "velquine ")]:
            with self.subTest(args=args):
                saver = self.display.start(*args, env={"DISPLAY": ":nonexistent"})
                self.assertEqual(saver.wait(timeout=20), 0)
                self.assertTrue(saver.stdout().startswith(start), saver.stdout())
                self.assertEqual(saver.stderr(), "")


class HostWindowAt120DpiTest(unittest.TestCase):
    """At 1.25 device pixels a logical pixel, the logical size rounds: the window must not."""

    def test_the_saver_fills_the_window_to_the_last_device_pixel(self):
        display = _display(dpi=120)
        self.addCleanup(display.close)
        # Both sizes round to one device pixel more when they go through logical pixels.
        host = Host(display, 1002, 457, x=5)
        self.addCleanup(host.close)
        ox, oy = host.inner_origin()
        saver = display.start("--window-id", hex(host.id))
        wait_until(lambda: host.saver_children() == [(1002, 457, 0, 0)], timeout=30,
                   what="the saver at 1002x457")
        # The picture starts in the top-left corner and its trail stays: it reaches the last
        # column within seconds, these points of the last column and row only after 25 s or more.
        display.wait_for_screen(
            lambda shot: all(shot.pixel(ox + x, oy + y) == TINTED_WHITE
                             for x, y in [(1001, 0), (1001, 456), (0, 456)]),
            timeout=30, what="the backdrop reaching the last column and row")
        saver.signal(signal.SIGTERM)
        self.assertEqual(saver.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
