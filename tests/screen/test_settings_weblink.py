# SPDX-License-Identifier: MIT
"""The settings box's web-site button on a real X screen. The program runs in a network
namespace of its own, so that whether it is connected is up to the test: with no default route
the button shows a message; with one, the real xdg-open hands the page to $BROWSER, here a
script that records its argument. Needs root (for the namespaces)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import OFFLINE, ONLINE, BrowserStandIn, Display, wait_until  # noqa: E402

TITLE = "ZUR ScreenSaver"
MESSAGE = "Visiting Brivantel web page"
URL = "http://www.brivantel.example/"
COMMAND2 = (120, 1560, 3735, 315)  # twips


@unittest.skipUnless(os.geteuid() == 0, "network namespaces need root")
class WebSiteButton(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display(1024, 768)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def open_box(self, prefix, env=None):
        program = self.display.start("/C", prefix=prefix, env=env)
        self.addCleanup(program.stop)
        window = self.display.wait_for_window(TITLE)
        return program, window

    def click_web_site(self, window):
        x, y, _, _ = self.display.geometry(window)
        left, top, width, height = COMMAND2
        self.display.move_pointer(x + round((left + width / 2) / 15), y + round((top + height / 2) / 15))
        self.display.xdotool("click", "1").check_returncode()

    def test_offline_it_asks_for_a_connection_and_the_box_stays(self):
        program, window = self.open_box(OFFLINE)
        self.click_web_site(window)
        message = self.display.wait_for_window(MESSAGE)
        self.assertTrue(program.running())
        self.assertEqual(self.display.find_windows(TITLE), [window])

        # Its one button takes Enter.
        x, y, w, h = self.display.geometry(message)
        self.display.move_pointer(x + w // 2, y + 4)
        self.display.xdotool("windowfocus", "--sync", str(message)).check_returncode()
        self.display.xdotool("key", "Return").check_returncode()
        wait_until(lambda: not self.display.find_windows(MESSAGE), what="the message gone")
        self.assertTrue(program.running())
        self.assertEqual(self.display.find_windows(TITLE), [window])

        # Each click asks again.
        self.click_web_site(window)
        self.display.wait_for_window(MESSAGE)

    def test_online_xdg_open_hands_the_page_to_the_browser_and_the_box_stays(self):
        with BrowserStandIn() as browser:
            # A C locale, under which the program chooses UTF-8 characters for Qt.
            env = dict(browser.env, LANG=None, LC_ALL=None, LC_CTYPE=None)
            program, window = self.open_box(ONLINE, env)
            self.click_web_site(window)
            self.assertEqual(browser.wait_for_arguments(), [URL])
            # The browser gets the user's environment, not what the program set for Qt.
            seen = browser.environment()
            for name in ("LC_CTYPE", "LC_ALL", "QT_NO_GLIB", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"):
                self.assertNotIn(name, seen)
            self.assertEqual(seen["QT_QPA_PLATFORM"], "xcb")
            self.assertTrue(program.running())
            self.assertEqual(self.display.find_windows(TITLE), [window])
            self.assertEqual(self.display.find_windows(MESSAGE), [])


if __name__ == "__main__":
    unittest.main()
