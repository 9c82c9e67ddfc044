# SPDX-License-Identifier: MIT
"""The KWin harness and the saver's snapshot on KWin, on a real headless KWin with two outputs:
the stand-in desktop comes back exactly, pixel for pixel, from the harness's screenshots and
from the saver's own capture (KWinCapture, through kwinshot); fake input reaches a client;
with KWin's checks on, the saver's .desktop file is what authorises its snapshot, and without
it, or without a session bus, or with a KWin or a bus that never answers, the capture ends
with its one line. Where KWin offers no ScreenShot2 (KWin 6 without a DRM device: see
kwin_session), the capture's cases that need it are skipped, and a KWin without it is one of
the cases that end with the line."""

import os
import shutil
import signal
import tempfile
import unittest

from kwin_session import KWin, NO_SCREENSHOT2, OUTPUTS, SCREENSHOT2, framed, kwinshot, tool
from harness import wait_until

WIDTH, HEIGHT = 1920, 1080
COLORS = dict(zip(OUTPUTS, ((200, 40, 40), (40, 160, 220))))
# Each output where the harness and Qt place it, in logical pixels.
LAYOUT = dict(zip(OUTPUTS, ((0, 0, WIDTH, HEIGHT), (WIDTH, 0, WIDTH, HEIGHT))))


def said(err):
    """The tool's lines on stderr. Qt's D-Bus module may add one of its own at random, about an
    invalid type; the program keeps it off stderr (QtBackend's message handler), the tool does
    not."""
    return [line for line in err.splitlines()
            if not line.startswith("Trying to construct an instance of an invalid type")]


def assert_capture_gives(test, kwin, expected, layout):
    """kwinshot's pictures are `expected` ({name: Picture}), at `layout`."""
    status, found, pictures, err = kwinshot(kwin)
    test.assertEqual(status, 0, err)
    test.assertEqual(found, layout)
    for name in OUTPUTS:
        with test.subTest(kwincapture=name):
            test.assertEqual((pictures[name].width, pictures[name].height),
                             (expected[name].width, expected[name].height))
            test.assertTrue(pictures[name].data == expected[name].data, "not the desktop of " + name)


class TestModeTest(unittest.TestCase):
    """KWin in its test mode, where any client may take screenshots and fake input."""

    @classmethod
    def setUpClass(cls):
        cls.kwin = KWin(width=WIDTH, height=HEIGHT)
        cls.desk = cls.kwin.desk(COLORS)

    @classmethod
    def tearDownClass(cls):
        cls.kwin.close()

    def expected(self):
        """The stand-in desktop of each output, once the harness's screenshots show it."""
        expected = {name: framed(WIDTH, HEIGHT, COLORS[name]) for name in OUTPUTS}
        for name in OUTPUTS:
            self.kwin.wait_for_screen(name, lambda shot: shot.data == expected[name].data,
                                      what="the stand-in desktop on " + name)
        return expected

    def test_the_stand_in_desktop_comes_back_exactly_from_the_harness(self):
        expected = self.expected()
        self.assertEqual(self.kwin.screenshots().keys(), expected.keys())
        for name, shot in self.kwin.screenshots().items():
            with self.subTest(screenshots=name):
                self.assertTrue(shot.data == expected[name].data, "not the desktop of " + name)
        workspace = self.kwin.screenshot()
        self.assertEqual((workspace.width, workspace.height), (2 * WIDTH, HEIGHT))
        for name, (x, _, _, _) in LAYOUT.items():
            with self.subTest(workspace=name):
                for px, py in ((0, 0), (1, 1), (WIDTH - 2, HEIGHT - 2), (WIDTH - 1, HEIGHT - 1)):
                    self.assertEqual(workspace.pixel(x + px, py), expected[name].pixel(px, py))

    @unittest.skipUnless(SCREENSHOT2, NO_SCREENSHOT2)
    def test_the_stand_in_desktop_comes_back_exactly_from_the_saver_s_capture(self):
        assert_capture_gives(self, self.kwin, self.expected(), LAYOUT)

    def test_fake_input_reaches_the_client_under_the_pointer_and_the_one_with_the_focus(self):
        def said(line):
            return line in self.desk.stdout().splitlines()
        # Each step's echo is awaited, so a case's inputs come in order on one device.
        steps = [
            ("abs 2100 300", "motion %s 180 300" % OUTPUTS[1]),
            ("move 7 -5", "motion %s 187 295" % OUTPUTS[1]),
            ("abs 40 50", "motion %s 40 50" % OUTPUTS[0]),
            ("button left press", "button 1"),
            ("button left release", None),
            ("wheel 1", "wheel -120"),
            ("key 30 press", "key 30"),      # KEY_A
            ("key 30 release", None),
        ]
        with self.kwin.input() as device:
            for command, echo in steps:
                device.send(command)
                if echo:
                    wait_until(lambda: said(echo), timeout=30,
                               what="%r after %r, in %r" % (echo, command, self.desk.stdout()))


@unittest.skipUnless(SCREENSHOT2, NO_SCREENSHOT2 + "; and its nested outputs keep scale 1")
class ScaledTest(unittest.TestCase):
    def test_the_pictures_are_at_the_outputs_device_pixels(self):
        # Outputs of 960 × 540 logical pixels at scale 2, so 1,920 × 1,080 device pixels, with
        # the stand-in desktop's frame two pixels wide in them.
        with KWin(width=WIDTH // 2, height=HEIGHT // 2, scale=2) as kwin:
            kwin.desk(COLORS)
            expected = {name: framed(WIDTH, HEIGHT, COLORS[name], scale=2) for name in OUTPUTS}
            for name in OUTPUTS:
                kwin.wait_for_screen(name, lambda shot: shot.data == expected[name].data,
                                     what="the stand-in desktop on " + name)
            assert_capture_gives(self, kwin, expected, dict(zip(OUTPUTS, (
                (0, 0, WIDTH // 2, HEIGHT // 2), (WIDTH // 2, 0, WIDTH // 2, HEIGHT // 2)))))


class ChecksTest(unittest.TestCase):
    """KWin with its checks on: only kwinshot, through a .desktop file made from the one
    velquine installs, may take screenshots."""

    @classmethod
    def setUpClass(cls):
        cls.kwin = KWin(width=WIDTH, height=HEIGHT, checks=True, authorised=[tool("kwinshot")])
        cls.kwin.desk(COLORS)

    @classmethod
    def tearDownClass(cls):
        cls.kwin.close()

    @unittest.skipUnless(SCREENSHOT2, NO_SCREENSHOT2)
    def test_the_desktop_file_authorises_the_capture_and_the_pictures_are_the_desktop(self):
        expected = {name: framed(WIDTH, HEIGHT, COLORS[name]) for name in OUTPUTS}

        def shot():
            status, layout, pictures, err = kwinshot(self.kwin)
            self.assertEqual(status, 0, err)
            return all(pictures[n].data == expected[n].data for n in OUTPUTS) and (layout, pictures)
        layout, pictures = wait_until(shot, timeout=60, interval=0.5, what="the desktop in kwinshot's pictures")
        self.assertEqual(layout, LAYOUT)

    def test_a_capture_that_cannot_be_had_ends_with_one_line_saying_why(self):
        unlisted = os.path.join(self.kwin.home, "bin", "kwinshot")
        shutil.copy(tool("kwinshot"), unlisted)
        stalled_bus = self.kwin.session_bus("stalled-bus")
        # Without an address the bus of the runtime folder is the user's: a runtime folder with
        # none, the compositor's socket named by its path.
        no_bus = {"XDG_RUNTIME_DIR": tempfile.mkdtemp(dir=self.kwin.home),
                  "WAYLAND_DISPLAY": os.path.join(self.kwin.runtime_dir, self.kwin.env["WAYLAND_DISPLAY"])}
        os.chown(no_bus["XDG_RUNTIME_DIR"], self.kwin.user.pw_uid, self.kwin.user.pw_gid)
        os.chmod(no_bus["XDG_RUNTIME_DIR"], 0o700)
        # What each case says, and whether it needs KWin's ScreenShot2 there (True), not there
        # (False), or either (None).
        cases = [
            ("a program no .desktop file names", unlisted, {},
             "KWin refused the snapshot (not authorised): velquine's .desktop file is not installed, "
             "or not yet in KDE's service cache", True),
            ("KWin without ScreenShot2", None, {}, "KWin's ScreenShot2 is not on the session bus", False),
            ("no session bus", None, dict(no_bus, DBUS_SESSION_BUS_ADDRESS=None),
             "no session bus: DBUS_SESSION_BUS_ADDRESS is not set", None),
            ("a bus D-Bus would start", None, dict(no_bus, DBUS_SESSION_BUS_ADDRESS="autolaunch:"),
             "no session bus: DBUS_SESSION_BUS_ADDRESS names none running (autolaunch)", None),
            ("no KWin on the bus", None, {"DBUS_SESSION_BUS_ADDRESS": stalled_bus},
             "KWin's ScreenShot2 is not on the session bus", None),
            ("outputs that are not KWin's", None, {"QT_QPA_PLATFORM": "offscreen"},
             "KWin has no output named \"\": the program is not on KWin's Wayland display", True),
        ]
        for what, program, env, line, needs in cases:
            with self.subTest(what):
                if needs is not None and needs != SCREENSHOT2:
                    self.skipTest(NO_SCREENSHOT2 if needs else "KWin offers ScreenShot2 here")
                status, layout, _, err = kwinshot(self.kwin, program, env=env)
                self.assertEqual(status, 1)
                self.assertEqual(layout, {})
                self.assertEqual(said(err), ["kwinshot: " + line])

        # A KWin that never answers, or answers and never writes: the limit ends the wait.
        for mode in ("silent", "no-data"):
            with self.subTest(stalled=mode):
                stand_in = self.kwin.start("/usr/bin/python3", os.path.join(os.path.dirname(
                    os.path.abspath(__file__)), "stalled_kwin.py"), mode,
                    env={"DBUS_SESSION_BUS_ADDRESS": stalled_bus})
                wait_until(lambda: "ready" in stand_in.stdout() or not stand_in.running(),
                           timeout=30, what="the stalled stand-in")
                status, _, _, err = kwinshot(self.kwin, limit_ms=2000,
                                             env={"DBUS_SESSION_BUS_ADDRESS": stalled_bus})
                stand_in.stop()
                self.assertEqual(status, 1)
                self.assertEqual(said(err), ["kwinshot: KWin gave no snapshot of %s in time" % OUTPUTS[0]])

        # A bus that takes the connection and never answers: connecting would wait for ever.
        # Qt 6.8 itself connects to the session bus as its Wayland platform starts, to ask the
        # desktop portal's version, and would wait for ever there: this case is the capture's
        # own wait, so Qt is kept from the portal.
        stuck_bus = self.kwin.session_bus("stuck-bus")
        stuck = self.kwin.buses[-1]
        os.kill(stuck.pid, signal.SIGSTOP)
        try:
            status, _, _, err = kwinshot(self.kwin, limit_ms=2000, env={"DBUS_SESSION_BUS_ADDRESS": stuck_bus,
                                                                          "QT_NO_XDG_DESKTOP_PORTAL": "1"})
        finally:
            os.kill(stuck.pid, signal.SIGCONT)
        self.assertEqual(status, 1)
        self.assertEqual(said(err), ["kwinshot: the session bus at %s does not answer" % stuck_bus])


if __name__ == "__main__":
    unittest.main()
