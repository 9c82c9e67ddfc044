# SPDX-License-Identifier: MIT
"""The mutter pieces on a real headless mutter, as the ordinary user: the program's own capture
(through muttershot) gives each monitor's stand-in desktop exactly, under the names and places
Qt gives the screens, as the harness' independent screenshot does, and says why in one line
when it cannot; RemoteDesktop input reaches a client, a button first too when the client mapped
before the case's input began (the harness' pointer was there already)."""

import os
import socket
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutter_session import CONNECTORS, Mutter, Picture, wait_until  # noqa: E402

COLORS = {"Meta-0": (0x12, 0x34, 0x56), "Meta-1": (0xc8, 0x64, 0x1e)}
SIZES = {"Meta-0": (1920, 1080), "Meta-1": (1280, 720)}   # unlike, so that one's size cannot serve both
BOX = (100, 200, 164, 264)   # qtdesk's box of the complement colour


def desktop_shown(shots):
    return all(s.pixel(0, 0) == COLORS[c] and s.pixel(s.width - 1, s.height - 1) == COLORS[c]
               for c, s in shots.items())


class MutterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.mutter = Mutter(monitors=["%dx%d" % SIZES[c] for c in CONNECTORS])
        cls.mutter.__enter__()
        cls.addClassCleanup(cls.mutter.close)
        cls.desk = cls.mutter.start(cls.mutter.tool("qtdesk"),
                                    *("%02x%02x%02x" % COLORS[c] for c in CONNECTORS))
        _, cls.screens = cls.mutter.wait_for_line(cls.desk, "ready")
        cls.shots = cls.mutter.wait_for_screen(desktop_shown, what="the stand-in desktop")

    def capture(self, limit_ms=20000, env=None):
        """muttershot's run and its pictures by connector."""
        folder = self.mutter.folder()
        result = self.mutter.run(self.mutter.tool("muttershot"), folder, str(limit_ms),
                                 env=dict({"QT_QPA_PLATFORM": "wayland"}, **(env or {})))
        pictures = {name[:-4]: Picture.read_ppm(os.path.join(folder, name))
                    for name in os.listdir(folder)}
        return result, pictures

    def test_harness_screenshot_is_the_desktop(self):
        for connector, shot in self.shots.items():
            with self.subTest(connector=connector):
                width, height = SIZES[connector]
                self.assertEqual((shot.width, shot.height), (width, height))
                inverse = tuple(255 - v for v in COLORS[connector])
                x0, y0, x1, y1 = BOX
                self.assertEqual(shot.count(x0 - 1, y0 - 1, x1 + 1, y1 + 1,
                                            lambda p: p == inverse), 64 * 64)
                self.assertEqual(shot.count(0, 0, width, height, lambda p: p == COLORS[connector]),
                                 width * height - 64 * 64)

    def test_capture_is_the_harness_screenshot_under_qt_names(self):
        result, pictures = self.capture()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        *lines, loaded = result.stdout.splitlines()
        self.assertEqual(loaded, "libpipewire loaded")
        places = [line.split() for line in lines]
        self.assertEqual(places, [["Meta-0", "0", "0", "1920", "1080"],
                                  ["Meta-1", "1920", "0", "1280", "720"]])
        # qtdesk's screens, as Qt names and places them.
        self.assertEqual([line.split()[1:] for line in self.screens], places)
        for connector in CONNECTORS:
            with self.subTest(connector=connector):
                self.assertEqual(pictures[connector].data, self.shots[connector].data)
        self.assertNotIn("client with active sessions vanished", self.mutter.log("mutter"),
                         "the capture left its session to mutter to clean up")

    def test_one_line_when_there_is_no_capture(self):
        empty = self.mutter.folder()
        other = self.mutter.folder()   # a session bus that mutter is not on, as under sway or KWin
        self.mutter.spawn("other-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                        "--address=unix:path=%s/bus" % other])
        wait_until(lambda: os.path.exists(other + "/bus"), 30, what="the other bus")
        offscreen = {"QT_QPA_PLATFORM": "offscreen"}
        cases = [   # what it says, where, within what limit, whether it loaded libpipewire
            ("no session bus", dict(offscreen, DBUS_SESSION_BUS_ADDRESS="", XDG_RUNTIME_DIR=empty),
             20000, "not loaded"),
            ("the compositor offers no screen cast",
             dict(offscreen, DBUS_SESSION_BUS_ADDRESS="unix:path=%s/bus" % other), 20000, "not loaded"),
            ("no PipeWire", {"PIPEWIRE_REMOTE": "velquine-no-such-daemon"}, 20000, "loaded"),
            ("timed out", {}, 1, "not loaded"),
            # A bus that takes the connection and never answers: the limit ends the wait.
            ("timed out", dict(offscreen, DBUS_SESSION_BUS_ADDRESS="unix:path=%s/silent" % other), 2000,
             "not loaded"),
        ]
        silent = socket.socket(socket.AF_UNIX)
        self.addCleanup(silent.close)
        silent.bind(other + "/silent")
        os.chmod(other + "/silent", 0o777)
        silent.listen(8)
        for why, env, limit, loaded in cases:
            with self.subTest(why=why):
                result, pictures = self.capture(limit, env)
                # Qt's D-Bus module may add a line of its own at random; the program keeps it off
                # stderr (QtBackend's message handler), the tool does not.
                said = "".join(line + "\n" for line in result.stderr.splitlines()
                               if not line.startswith("Trying to construct an instance of an invalid type"))
                self.assertEqual((result.returncode, said, result.stdout, pictures),
                                 (1, why + "\n", "libpipewire %s\n" % loaded, {}))

    def test_capture_finds_the_bus_in_the_runtime_folder(self):
        result, pictures = self.capture(env={"DBUS_SESSION_BUS_ADDRESS": ""})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(pictures), list(CONNECTORS))

    def test_a_button_first_reaches_a_client_that_mapped_before_the_input(self):
        # As under a real mouse: the seat's pointer is there before the client maps, so the
        # client has the pointer's enter, and a case's first event may be a button.
        m = self.mutter
        client = m.start(m.tool("qtdesk"), "808000")
        self.addCleanup(client.stop)
        m.wait_for_line(client, "ready")
        m.wait_for_screen(lambda s: s["Meta-0"].pixel(0, 0) == (0x80, 0x80, 0), what="the client")
        with m.input() as i:
            i.button()
            self.assertEqual(m.wait_for_line(client, "press")[0], "press 1")

    def test_input_reaches_a_client(self):
        m = self.mutter
        with m.input() as i:
            client = m.start(m.tool("qtdesk"), "000000")
            self.addCleanup(client.stop)
            m.wait_for_line(client, "ready")
            m.wait_for_screen(lambda s: s["Meta-0"].pixel(0, 0) == (0, 0, 0), what="the client")
            def moved():   # the client's first move is an enter; another may merge into it
                i.motion(1, 1)
                try:
                    return m.wait_for_line(client, "motion", timeout=1)[0]
                except TimeoutError:
                    return None
            line = wait_until(moved, 60, interval=0, what="a move to reach the client")
            x, y = map(int, line.split()[1:])
            i.motion(3, 0)
            self.assertEqual(m.wait_for_line(client, "motion")[0], "motion %d %d" % (x + 3, y))
            i.button()
            self.assertEqual(m.wait_for_line(client, "press")[0], "press 1")
            self.assertEqual(m.wait_for_line(client, "release")[0], "release 1")
            i.wheel(1)
            self.assertEqual(m.wait_for_line(client, "wheel")[0], "wheel -120")
            i.key(1)   # Escape: evdev 1, XKB 9
            self.assertEqual(m.wait_for_line(client, "key")[0], "key 9")


if __name__ == "__main__":
    unittest.main()
