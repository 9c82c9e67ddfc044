# SPDX-License-Identifier: MIT
"""velquine.scr's settings box under Wine, at 96 and at 120 DPI: the same checks as on Linux
(its place and size without frame or task-bar entry, the tiles, the colours, the texts, the
focus and the keys that end it), run against the Windows program; and the web-site button,
which asks for a connection when the machine has no default route and hands the page to the
Unix side's browser when it has one. A Wine prefix serves each class."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))

import test_settings_box as linux  # noqa: E402
from harness import OFFLINE, ONLINE, BrowserStandIn  # noqa: E402
from wine_harness import PROBE, WineCase, wait_until  # noqa: E402

SCR = os.environ.get("VELQUINE_SCR", "")
TITLE = linux.TITLE
MESSAGE = "Visiting Brivantel web page"
URL = "http://www.brivantel.example/"
WS_CAPTION, WS_THICKFRAME, WS_POPUP = 0x00C00000, 0x00040000, 0x80000000
WS_EX_TOOLWINDOW, WS_EX_APPWINDOW = 0x00000080, 0x00040000


def wine_major():
    version = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout
    match = re.match(r"wine-(\d+)", version)
    return int(match.group(1)) if match else 0


# Wine before 10 writes a managed window's _NET_WM_STATE onto it before mapping it, window
# manager or none. Wine 10 keeps what it asks of a window manager in step with one that
# answers: once the box is mapped it asks for WM_STATE (WINEDEBUG=+x11drv: "requesting WM_STATE
# 0 -> 0x1") and, with no window manager to answer, neither writes nor requests a _NET_WM_STATE
# after that (the same trace shows none). On these displays, which have none, the box carries no
# _NET_WM_STATE at all, and a _NET_SUPPORTED on the root changes nothing.
STATE_WITHOUT_WINDOW_MANAGER = wine_major() < 10


class WineBox(WineCase, linux.SettingsBoxAt):
    """The Linux checks, with the box opened by velquine.scr in a prefix whose DPI is DPI."""

    SIZE = (1024, 768)
    DESKTOP = linux.DESKTOP

    @classmethod
    def prepare_prefix(cls, wine):
        if cls.DPI:
            wine.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", str(cls.DPI), "REG_DWORD")
            wine.wait_for_server()

    def open_box(self, *args):
        program = self.wine.start(SCR, *(args or ("/c",)))
        window = self.wine.wait_for_window(TITLE, program)
        return program, window.id

    def give_focus(self, window):
        # Without a window manager Wine leaves the X focus alone: keys go where the pointer is.
        x, y, _, _ = self.display.geometry(window)
        self.display.move_pointer(x + 4, y + 4)
        self.wine.focus_pointer_root()

    def test_opens_at_its_place_without_frame_or_task_bar_entry(self):
        if STATE_WITHOUT_WINDOW_MANAGER:
            return super().test_opens_at_its_place_without_frame_or_task_bar_entry()
        # Everything the Linux test checks but the task bar's X property, which Wine 10 never
        # writes here (above): what keeps the box off the task bar is checked on the Windows
        # side instead, in test_its_styles_keep_it_off_the_task_bar.
        self.check_place_and_no_frame()

    @unittest.skipUnless(PROBE, "VELQUINE_WINE_PROBE names no probe program")
    def test_its_styles_keep_it_off_the_task_bar(self):
        # Windows shows no task-bar button for a tool window that is not an application window,
        # and no frame for a popup without a caption or a sizing border: the program's part of
        # what Wine then tells X, read from another program as Windows' own shell would.
        program, _ = self.open_box()
        probe = self.wine.start(PROBE, "styles", TITLE)
        self.assertEqual(probe.wait(), 0, probe.stdout())
        style, ex_style = (int(v, 16) for v in probe.stdout().split()[1:3])
        self.assertTrue(style & WS_POPUP)
        self.assertEqual(style & (WS_CAPTION | WS_THICKFRAME), 0)
        self.assertTrue(ex_style & WS_EX_TOOLWINDOW)
        self.assertFalse(ex_style & WS_EX_APPWINDOW)
        self.assertTrue(program.running())

    def test_the_window_number_after_the_switch_is_ignored(self):
        program, _ = self.open_box("/c:1234")
        self.assertTrue(program.running())


@unittest.skipUnless(SCR, "VELQUINE_SCR names no screen saver")
class WineSettingsBoxAt96Dpi(WineBox, unittest.TestCase):
    DPI = None
    TWIPS = 15


@unittest.skipUnless(SCR, "VELQUINE_SCR names no screen saver")
class WineSettingsBoxAt120Dpi(WineBox, unittest.TestCase):
    DPI = 120
    TWIPS = 12


@unittest.skipUnless(SCR, "VELQUINE_SCR names no screen saver")
@unittest.skipUnless(os.geteuid() == 0, "network namespaces need root")
class WineWebSiteButton(WineCase, unittest.TestCase):
    """Wine's server and services answer the program's questions about the network, so each
    case starts them anew inside the program's namespace."""

    SIZE = (1024, 768)

    def open_box(self, namespace, env=None):
        self.wine.stop_programs()  # no server outside the namespace
        program = self.wine.start(SCR, "/c", env=env, command_prefix=namespace)
        window = self.wine.wait_for_window(TITLE, program, timeout=60)
        return program, window

    def click_web_site(self, window):
        left, top, width, height = linux.COMMAND2
        self.wine.click(window.x + round((left + width / 2) / 15), window.y + round((top + height / 2) / 15))

    def test_offline_it_asks_for_a_connection_and_the_box_stays(self):
        program, window = self.open_box(OFFLINE)
        self.click_web_site(window)
        message = self.wine.wait_for_window(MESSAGE, program)
        self.assertTrue(program.running())
        # Its one button takes Return, and the box stays.
        self.wine.key("Return", at=(message.x + message.width // 2, message.y + message.height // 2))
        wait_until(lambda: not [w for w in self.wine.windows(program) if w.name == MESSAGE],
                   what="the message gone")
        self.assertTrue(program.running())
        self.assertEqual([w.name for w in self.wine.windows(program)], [TITLE])

    def test_online_the_unix_browser_gets_the_page_and_the_box_stays(self):
        with BrowserStandIn() as browser:
            program, window = self.open_box(ONLINE, browser.env)
            self.click_web_site(window)
            self.assertEqual(browser.wait_for_arguments(timeout=60), [URL])
            self.assertTrue(program.running())
            self.assertEqual([w.name for w in self.wine.windows(program)], [TITLE])


if __name__ == "__main__":
    unittest.main()
