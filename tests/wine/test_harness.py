"""The Wine test set-up, checked with the probe program: a full-screen popup shown and ended
by input, a message box answered, the windows listed without Wine's helpers, the prefix's
registry and files read back, and the resources every velquine program carries found at
run time."""

import os
import re
import unittest

from wine_harness import PROBE, WineCase, wait_until

TITLE = "Velquine probe"
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DESKTOP = (40, 40, 40)


def fnv1a(data):
    h = 2166136261
    for byte in data:
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return h


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(velquine VERSION ([0-9.]+)", f.read()).group(1)


@unittest.skipUnless(PROBE, "VELQUINE_WINE_PROBE names no probe program")
class WineHarnessTest(WineCase, unittest.TestCase):
    DESKTOP = DESKTOP

    def tearDown(self):
        # A failed case leaves nothing behind for the next one.
        super().tearDown()
        wait_until(lambda: not self.wine.windows(), what="no window left")

    def test_full_screen_popup_shows_its_colour_and_ends_on_input(self):
        for action, line, status in [(("key", "a"), "key 65", 7),
                                     (("key", "Escape"), "key 27", 0),
                                     (("click", 100, 200), "click 100 200", 9)]:
            with self.subTest(action=action):
                program = self.wine.start(PROBE, "window", "20A040", status)
                window = self.wine.wait_for_window(TITLE, program)
                self.assertEqual((window.x, window.y, window.width, window.height), (0, 0, 640, 480))
                self.assertEqual(window.pid, program.pid)
                shot = self.display.wait_for_screen(
                    lambda s: s.count(0, 0, 640, 480, lambda p: p != (0x20, 0xA0, 0x40)) == 0,
                    what="the popup's colour on every pixel")
                self.assertEqual(shot.pixel(639, 479), (0x20, 0xA0, 0x40))
                self.assertEqual([w.id for w in self.wine.windows()], [window.id])
                if action[0] == "key":
                    self.wine.key(action[1], at=(320, 240))
                else:
                    self.wine.click(*action[1:])
                self.assertEqual(program.wait(), status)
                self.assertIn(line, program.stdout().splitlines())
                self.display.wait_for_screen(lambda s: s.pixel(320, 240) == DESKTOP, what="the desktop back")

    def test_message_box_shows_centred_and_is_answered_from_the_keyboard(self):
        for key, answer in [("Return", 1), ("Escape", 2)]:
            with self.subTest(key=key):
                program = self.wine.start(PROBE, "message", "Continue?")
                box = self.wine.wait_for_window(TITLE, program)
                self.assertAlmostEqual(box.x + box.width / 2, 320, delta=2)
                # Centred as if it had the title bar that no window manager draws here.
                self.assertAlmostEqual(box.y + box.height / 2, 240, delta=20)
                center = (box.x + box.width // 2, box.y + box.height // 2)
                shot = self.display.wait_for_screen(lambda s: s.pixel(box.x + 4, box.y + 4) != DESKTOP,
                                                    what="the message box drawn")
                self.assertEqual(shot.pixel(box.x - 2, box.y - 2), DESKTOP)
                self.wine.key(key, at=center)
                self.assertEqual(program.wait(), answer)
                self.assertIn("answer %d" % answer, program.stdout().splitlines())

    def test_registry_and_files_of_the_prefix_are_read_back(self):
        nt = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion"
        self.assertTrue(self.wine.reg_query(nt, "ProductName"))
        self.assertIn("CurrentBuild", self.wine.reg_query(nt))
        self.assertIsNone(self.wine.reg_query(nt, "NoSuchValue"))
        self.assertIsNone(self.wine.reg_query(r"HKLM\Software\NoSuchKey"))
        self.assertTrue(self.wine.exists(r"C:\Windows\System32\kernel32.dll"))
        self.assertTrue(self.wine.exists(r"c:\windows\SYSTEM32"))
        self.assertFalse(self.wine.exists(r"C:\windows\system32\velquine.scr"))

    def test_resources_are_found_at_run_time(self):
        status, out, err = self.wine.run(PROBE, "resources")
        self.assertEqual(status, 0, err)
        lines = out.splitlines()

        assets = ["picture%d.jpg" % i for i in range(7)] + ["picture7.gif", "picture8.jpg", "tile.jpg"]
        expected = []
        for name in assets:
            with open(os.path.join(SOURCE, "assets", name), "rb") as f:
                data = f.read()
            expected.append("rcdata %s %d %08x" % (name.upper().replace(".", "_"), len(data), fnv1a(data)))
        self.assertEqual(sorted(l for l in lines if l.startswith("rcdata ")), sorted(expected))

        self.assertIn("string 1 8 Velquine", lines)
        # The icon group is the first, id 1, with all six images of velquine.ico.
        self.assertEqual([l for l in lines if l.startswith("icon-group ")], ["icon-group 1 6"])
        for side in (16, 32, 48):
            self.assertIn("icon %d %dx%d" % (side, side, side), lines)
        manifest = next(l for l in lines if l.startswith("manifest "))
        self.assertTrue(manifest.endswith("permonitorv2 1 win10 1"), manifest)
        # Per-monitor aware (2) only because the manifest says so: unaware is 0.
        self.assertTrue(any(l.startswith("dpi-awareness 2") for l in lines), out)
        version = project_version()
        self.assertIn("version %s.0 %s" % (version, version), lines)


if __name__ == "__main__":
    unittest.main()
