# SPDX-License-Identifier: MIT
"""What ends the running saver on a real X screen, and what does not: mouse moves of two
pixels keep it running, three end it; a button, the wheel, a key, a close request (SIGTERM) end
it too, always with status 0 and the pointer shown again; a second copy ends at once. A keyboard
that another client holds when the saver starts is the saver's once let go: no key typed after
that reaches the window under the saver."""

import ctypes
import re
import signal
import subprocess
import tempfile
import time
import unittest

from harness import Display, Picture, wait_until
from saver_screen import (SAVER, ended, pointer_visible, start_saver, tinted, wait_for_frames,
                          wait_for_tint)

GRAB_SUCCESS, ALREADY_GRABBED = 0, 1
POINTER_EVENTS = 0x4 | 0x8 | 0x40   # ButtonPress, ButtonRelease, PointerMotion


def _xlib():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_ulong]
    x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                                 ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_ulong]
    x11.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


class InputHolder:
    """Another client of the display (a menu, a locker, a game) that holds the keyboard or the
    pointer grabbed."""

    def __init__(self, display, device="keyboard"):
        self.x11 = _xlib()
        self.device = device
        self.connection = self.x11.XOpenDisplay(display.name.encode())
        if not self.connection:
            raise RuntimeError("cannot open display " + display.name)

    def grab(self):
        root = self.x11.XDefaultRootWindow(self.connection)
        if self.device == "keyboard":
            status = self.x11.XGrabKeyboard(self.connection, root, 0, 1, 1, 0)
        else:
            status = self.x11.XGrabPointer(self.connection, root, 0, POINTER_EVENTS, 1, 1, 0, 0, 0)
        self.x11.XSync(self.connection, 0)
        return status

    def let_go(self):
        if self.device == "keyboard":
            self.x11.XUngrabKeyboard(self.connection, 0)
        else:
            self.x11.XUngrabPointer(self.connection, 0)
        self.x11.XSync(self.connection, 0)

    def close(self):
        if self.connection:
            self.x11.XCloseDisplay(self.connection)
            self.connection = None


def someone_holds(display, device="keyboard"):
    """True while another client has the device grabbed (a test grab of ours is refused)."""
    probe = InputHolder(display, device)
    try:
        status = probe.grab()
        if status == GRAB_SUCCESS:
            probe.let_go()
        return status == ALREADY_GRABBED
    finally:
        probe.close()

W, H = 800, 600
DESKTOP = (255, 255, 255)


class InputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display(W, H)
        cls.display.set_desktop(Picture.filled(W, H, DESKTOP))

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def running_saver(self):
        d = self.display
        d.move_pointer(400, 300)
        saver = start_saver(d)
        wait_for_tint(d, W - 1, H - 1, tinted(DESKTOP))
        self.addCleanup(saver.stop)
        return saver

    def move(self, saver, x, y):
        """Moves the pointer and waits until the saver has seen the move."""
        self.display.move_pointer(x, y)
        wait_for_frames(self.display, saver)

    def test_two_pixels_keep_it_running_and_three_end_it(self):
        d = self.display
        saver = self.running_saver()
        self.move(saver, 401, 300)   # the first move only takes a sample
        self.move(saver, 403, 300)
        self.move(saver, 403, 302)
        self.move(saver, 401, 300)
        self.move(saver, 403, 302)
        self.assertTrue(saver.running())
        self.assertEqual(len(d.find_windows(SAVER)), 1)
        d.move_pointer(406, 302)
        self.assertEqual(ended(d, saver), 0)
        self.assertEqual(saver.stderr().count("velquine:"), 0, saver.stderr())

    def test_the_pointer_is_hidden_while_it_runs_and_shown_after(self):
        d = self.display
        self.assertTrue(pointer_visible(d))
        saver = self.running_saver()
        self.assertFalse(pointer_visible(d), "the pointer is hidden while the saver runs")
        self.move(saver, 401, 300)
        self.assertFalse(pointer_visible(d), "and stays hidden when it moves")
        d.xdotool("click", "1")
        self.assertEqual(ended(d, saver), 0)
        self.assertTrue(pointer_visible(d), "the pointer is shown again")

    def test_three_pixels_along_y_alone_end_it(self):
        saver = self.running_saver()
        self.move(saver, 400, 301)
        self.display.move_pointer(400, 304)
        self.assertEqual(ended(self.display, saver), 0)

    def test_a_button_ends_it_without_a_move(self):
        saver = self.running_saver()
        self.display.xdotool("click", "1")
        self.assertEqual(ended(self.display, saver), 0)

    def test_the_wheel_ends_it_as_a_button_does(self):
        for button in ("4", "5", "6", "7"):
            with self.subTest(button=button):
                saver = self.running_saver()
                self.display.xdotool("click", button).check_returncode()
                self.assertEqual(ended(self.display, saver), 0)

    def test_a_key_ends_it(self):
        saver = self.running_saver()
        self.display.xdotool("key", "a")
        self.assertEqual(ended(self.display, saver), 0)

    def test_a_close_request_ends_it_cleanly(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                saver = self.running_saver()
                saver.signal(sig)
                self.assertEqual(ended(self.display, saver), 0)
                self.assertEqual(saver.stderr().count("velquine:"), 0, saver.stderr())

    def test_it_holds_the_pointer_so_that_no_other_client_can_take_it(self):
        saver = self.running_saver()
        wait_until(lambda: someone_holds(self.display, "pointer"), what="the saver's pointer grab")
        holder = InputHolder(self.display, "pointer")
        self.addCleanup(holder.close)
        self.assertEqual(holder.grab(), ALREADY_GRABBED)
        self.move(saver, 401, 300)   # the first move only takes a sample
        self.display.move_pointer(800 - 1, 300)   # 400 px: the saver sees it
        self.assertEqual(ended(self.display, saver), 0)

    def test_a_second_copy_ends_at_once_while_the_first_runs(self):
        d = self.display
        first = self.running_saver()
        second = d.start("/S")
        self.assertEqual(second.wait(timeout=20), 0)
        self.assertEqual(len(d.find_windows(SAVER)), 1)
        wait_for_frames(d, first)
        self.assertTrue(first.running())
        d.xdotool("key", "Escape")
        self.assertEqual(ended(d, first), 0)


class InputHeldByAnotherClientTest(unittest.TestCase):
    """The keyboard, or the pointer, is held for 4 s from before the saver starts, longer than
    any wait for it that gives up, then let go; an application that has the focus lies under
    the saver. Once let go it is the saver's: a key, or a move over the application, ends it, and nothing
    reaches the application."""

    def test_the_saver_takes_the_device_once_let_go_and_nothing_reaches_the_window_under_it(self):
        # The pointer's first move only takes a sample; the second goes over the application.
        ends = {"keyboard": [("key", "a")],
                "pointer": [("mousemove", "401", "300"), ("mousemove", "200", "150")]}
        for device, end in ends.items():
            with self.subTest(device):
                self.held_device_case(device, end)
                self.doCleanups()

    def held_device_case(self, device, end):
        d = Display(W, H)
        self.addCleanup(d.close)
        d.set_desktop(Picture.filled(W, H, DESKTOP))
        log = tempfile.NamedTemporaryFile(prefix="velquine-xev-")
        self.addCleanup(log.close)
        app = subprocess.Popen(["xev", "-event", "keyboard", "-event", "button", "-event", "mouse",
                                "-event", "property", "-geometry", "300x200+50+50"], env=d.env,
                               stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(app.kill)

        def app_text():
            with open(log.name, errors="replace") as f:
                return f.read()
        window = wait_until(lambda: re.search(r"Outer window is (0x[0-9a-f]+)", app_text()),
                            what="the xev window").group(1)
        # The application has the focus for good, whatever lies under the pointer.
        d.xdotool("windowfocus", "--sync", window).check_returncode()

        holder = InputHolder(d, device)
        self.addCleanup(holder.close)
        self.assertEqual(holder.grab(), GRAB_SUCCESS)
        d.move_pointer(400, 300)
        saver = d.start("/S")
        self.addCleanup(saver.stop)
        wait_for_tint(d, W - 1, H - 1, tinted(DESKTOP))
        time.sleep(4)
        holder.let_go()
        wait_until(lambda: someone_holds(d, device), timeout=30,
                   what="the saver to take the " + device)
        self.assertTrue(saver.running(), saver.stderr())
        for step in end[:-1]:
            d.xdotool(*step).check_returncode()
            wait_for_frames(d, saver)
        d.xdotool(*end[-1]).check_returncode()
        self.assertEqual(ended(d, saver), 0, saver.stderr())
        for kind in ("KeyPress", "ButtonPress", "MotionNotify"):
            self.assertNotIn(kind, app_text(), "a %s reached the window under the saver" % kind)


if __name__ == "__main__":
    unittest.main()
