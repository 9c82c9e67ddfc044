# SPDX-License-Identifier: MIT
"""velquine as a hack of the real xscreensaver 6: activated, it runs in xscreensaver's window and
shows the tinted desktop that was there before the screen went black, with the first picture;
deactivated, it is gone at once, with no process left. `velquine --add-to-xscreensaver` puts it
into a list that xscreensaver-settings wrote, and xscreensaver then runs it from there.

xscreensaver starts no hacks for root, so the daemon runs as an ordinary user, made if missing,
with a home of its own whose ~/.xscreensaver lists velquine."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (VELQUINE, Display, Picture, ordinary_user, process_ended,  # noqa: E402
                     wait_until, written)

WIDTH, HEIGHT = 1024, 768

# The desktop: white on the left, light grey on the right, a teal band along the bottom.
WHITE, GREY, TEAL = (255, 255, 255), (192, 192, 192), (0, 128, 128)
TINTED = {WHITE: (170, 210, 250), GREY: (128, 192, 192), TEAL: (0, 128, 128)}


def desktop():
    picture = Picture.filled(WIDTH, HEIGHT, WHITE)
    picture.fill(WIDTH // 2, 0, WIDTH, HEIGHT, GREY)
    picture.fill(0, HEIGHT - 100, WIDTH, HEIGHT, TEAL)
    return picture


def tinted_desktop_and_picture(shot):
    # The picture starts at the top-left corner and its trail stays: it reaches these places
    # only after 20 s or more. All round it is the desktop of before, tinted.
    backdrop = [((1000, 40), GREY), ((900, 20), GREY), ((1000, 720), TEAL), ((400, 740), TEAL),
                ((10, 370), WHITE)]
    if any(shot.pixel(x, y) != TINTED[c] for (x, y), c in backdrop):
        return False
    picture = shot.count(20, 20, 120, 250, lambda c: c != TINTED[WHITE])
    return picture > 20000


def velquine_processes(path):
    """Pids of the live processes running the program at `path`."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink("/proc/%s/exe" % entry)
        except OSError:
            continue
        if exe == path and not process_ended(int(entry)):
            pids.append(int(entry))
    return pids


@unittest.skipUnless(shutil.which("xscreensaver") and shutil.which("xscreensaver-command"),
                     "xscreensaver is not installed")
class XScreenSaverTest(unittest.TestCase):
    def setUp(self):
        self.user = ordinary_user()
        self.display = Display(WIDTH, HEIGHT)
        self.addCleanup(self.display.close)
        self.display.set_desktop(desktop())
        # Let the user's clients in: the server runs as root, with the local user list only.
        self.display.run("xhost", "+si:localuser:" + self.user.pw_name).check_returncode()

        # The user's own home and a copy of the program it can run, whatever the build tree's
        # permissions.
        self.home = tempfile.mkdtemp(prefix="velquine-xss-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        os.chmod(self.home, 0o755)
        self.program = os.path.join(self.home, "bin", "velquine")
        os.mkdir(os.path.dirname(self.program))
        shutil.copy(VELQUINE, self.program)
        os.chmod(self.program, 0o755)
        runtime_dir = os.path.join(self.home, "run")
        os.mkdir(runtime_dir, 0o700)
        for path in (self.home, runtime_dir):
            os.chown(path, self.user.pw_uid, self.user.pw_gid)

        self.env = {"DISPLAY": self.display.name, "HOME": self.home, "USER": self.user.pw_name,
                    "LOGNAME": self.user.pw_name, "XDG_RUNTIME_DIR": runtime_dir,
                    "PATH": "/usr/bin:/bin", "QT_QPA_PLATFORM": "xcb"}
        self.log = open(os.path.join(self.home, "xscreensaver.log"), "w+")
        self.addCleanup(self.log.close)

    def write_settings(self, text):
        path = os.path.join(self.home, ".xscreensaver")
        with open(path, "w") as f:
            f.write(text)
        os.chown(path, self.user.pw_uid, self.user.pw_gid)

    def start_daemon(self):
        self.daemon = self.as_user(["xscreensaver", "--no-splash", "--verbose"], stdout=self.log)
        self.addCleanup(self.stop_daemon)
        wait_until(lambda: self.command("-version").returncode == 0, timeout=30,
                   what="xscreensaver to answer")

    def as_user(self, args, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.STDOUT)
        kwargs = dict(kwargs, env=self.env, cwd=self.home, stdin=subprocess.DEVNULL)
        if os.getuid() == 0:
            kwargs.update(user=self.user.pw_uid, group=self.user.pw_gid, extra_groups=[])
        return subprocess.Popen(args, **kwargs)

    def command(self, option):
        p = self.as_user(["xscreensaver-command", option], stdout=subprocess.PIPE)
        p.communicate(timeout=30)
        return p

    def stop_daemon(self):
        if self.daemon.poll() is None:
            self.command("-exit")
            try:
                self.daemon.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait(timeout=10)
        for pid in velquine_processes(self.program):
            os.kill(pid, 9)

    def daemon_log(self):
        self.log.flush()
        return written(self.log)

    def activate(self):
        """Blanks the screen; the pids of velquine once it runs, over the tinted desktop."""
        self.assertEqual(self.command("-activate").returncode, 0)
        pids = wait_until(lambda: velquine_processes(self.program), timeout=30,
                          what="xscreensaver to start velquine\n" + self.daemon_log())
        return pids, self.display.wait_for_screen(tinted_desktop_and_picture, timeout=60,
                                                  what="the tinted desktop and the first picture")

    def test_activate_runs_the_saver_over_the_tinted_desktop_and_deactivate_ends_it(self):
        self.write_settings("mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\n"
                            "splash: False\ntimeout: 0:30:00\n"
                            "programs: %s --root\n" % self.program)
        self.start_daemon()
        pids, shot = self.activate()
        self.assertNotIn(shot.pixel(5, 300), (WHITE, GREY, TEAL), "the desktop untinted")

        started = time.monotonic()
        self.assertEqual(self.command("-deactivate").returncode, 0)
        wait_until(lambda: all(process_ended(pid) for pid in pids), timeout=30,
                   what="velquine to end")
        print("velquine ended %.3f s after -deactivate" % (time.monotonic() - started),
              file=sys.stderr)
        self.assertEqual(velquine_processes(self.program), [])
        # The screen is back: the untinted desktop, no window of the saver left over it.
        self.display.wait_for_screen(
            lambda shot: shot.pixel(700, 100) == GREY and shot.pixel(300, 500) == WHITE,
            timeout=30, what="the desktop back")

    def test_added_to_a_list_that_xscreensaver_settings_wrote_it_is_the_hack_that_runs(self):
        # The file as xscreensaver-settings writes it, in small: one program, continued, then a
        # blank line; `selected: 1` is the place the entry takes after it.
        before = ("# XScreenSaver Preferences File\n\n"
                  "timeout:\t0:30:00\nlock:\t\tFalse\nsplash:\t\tFalse\nfade:\t\tFalse\n"
                  "unfade:\t\tFalse\n\nmode:\t\tone\nselected:\t1\n\n"
                  "programs:\t\t\t\t\t\t\t\t      \\\n"
                  "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                  "\n\n"
                  "pointerHysteresis:  10\n")
        self.write_settings(before)
        adder = self.as_user([self.program, "--add-to-xscreensaver"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        out, err = adder.communicate(timeout=30)
        self.assertEqual((adder.returncode, err), (0, ""))
        # Not on xscreensaver's $PATH, so the entry names the program by its path.
        entry = "%s --root" % self.program
        path = os.path.join(self.home, ".xscreensaver")
        self.assertEqual(out, 'velquine: added "%s" to the list of programs in %s\n' % (entry, path))
        with open(path) as f:
            after = f.read()
        # One line more, the entry, continued as the list's other lines are.
        lines = after.split("\n")
        added = [line for line in lines if entry in line]
        self.assertEqual(len(added), 1, after)
        self.assertRegex(added[0], r"^\t{4}%s\t*    \\n\\$" % re.escape(entry))
        lines.remove(added[0])
        self.assertEqual("\n".join(lines), before)

        self.start_daemon()
        pids, _ = self.activate()
        self.assertEqual(self.command("-deactivate").returncode, 0)
        wait_until(lambda: all(process_ended(pid) for pid in pids), timeout=30,
                   what="velquine to end")


if __name__ == "__main__":
    unittest.main()
