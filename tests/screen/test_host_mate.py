# SPDX-License-Identifier: MIT
"""velquine under the real mate-screensaver, inside dbus-run-session, found through the theme
file that the installation ships (share/applications/screensavers/velquine.desktop):
--activate starts velquine in the host's window, over the desktop's wallpaper tinted (the host
leaves no screenshot), and --deactivate ends it with no process left.

mate-screensaver runs only hacks from its own folders, /usr/libexec/xscreensaver among them, as
the package installs velquine. The test installs the build tree under a folder of its own, and
runs the host in a mount namespace whose /usr/libexec/xscreensaver holds the program under test
alone: nothing of the machine's own is changed."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BUILD, VELQUINE, Display, process_ended, wait_until, written  # noqa: E402
from test_host_xsecurelock import tinted_wallpaper_and_picture, wallpaper  # noqa: E402

HACK = "/usr/libexec/xscreensaver/velquine"
SAVER = "Velquine  Screen Saver"


def hack_processes():
    """Pids of the live processes that run the hack as the host starts it."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv[0] == HACK.encode() and not process_ended(int(entry)):
            pids.append(int(entry))
    return pids


@unittest.skipUnless(all(shutil.which(p) for p in ("mate-screensaver", "mate-screensaver-command",
                                                   "dbus-run-session", "gsettings", "unshare")),
                     "mate-screensaver or D-Bus is not installed")
@unittest.skipUnless(os.getuid() == 0, "a mount namespace needs root")
class MateScreensaverTest(unittest.TestCase):
    def setUp(self):
        self.display = Display(1024, 768)
        self.addCleanup(self.display.close)
        self.display.set_desktop(wallpaper(), wallpaper="_XROOTPMAP_ID")
        self.work = tempfile.mkdtemp(prefix="velquine-mate-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        stage = os.path.join(self.work, "stage")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", "/usr"], check=True,
                       env=dict(os.environ, DESTDIR=stage), capture_output=True, timeout=120)
        home = os.path.join(self.work, "home")
        os.makedirs(os.path.join(home, "run"), mode=0o700)
        self.address_file = os.path.join(self.work, "bus")
        self.env = {"DISPLAY": self.display.name, "HOME": home, "PATH": "/usr/bin:/bin",
                    "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_RUNTIME_DIR": os.path.join(home, "run"),
                    "XDG_DATA_DIRS": os.path.join(stage, "usr/share") + ":/usr/share",
                    "XDG_CURRENT_DESKTOP": "MATE", "VELQUINE": VELQUINE,
                    "BUS_FILE": self.address_file}
        host = r"""
            gsettings set org.mate.screensaver mode single
            gsettings set org.mate.screensaver themes "['screensavers-velquine']"
            gsettings set org.mate.screensaver lock-enabled false
            gsettings set org.mate.screensaver idle-activation-enabled false
            echo "$DBUS_SESSION_BUS_ADDRESS" > "$BUS_FILE.new" && mv "$BUS_FILE.new" "$BUS_FILE"
            exec unshare --mount --propagation private sh -c '
                mount -t tmpfs -o mode=755 velquine-hacks /usr/libexec/xscreensaver &&
                cp "$VELQUINE" /usr/libexec/xscreensaver/velquine &&
                exec mate-screensaver --no-daemon'
        """
        self.log = tempfile.TemporaryFile(mode="w+")
        self.addCleanup(self.log.close)
        self.session = subprocess.Popen(["dbus-run-session", "--", "sh", "-c", host],
                                        env=self.env, cwd=home, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        self.addCleanup(self.end_session)
        wait_until(lambda: os.path.exists(self.address_file), timeout=30, what="the session bus")
        with open(self.address_file) as f:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = f.read().strip()
        wait_until(lambda: self.command("--query").returncode == 0, timeout=30,
                   what="mate-screensaver to answer")

    def end_session(self):
        if self.session.poll() is None:
            self.command("--exit")
            try:
                self.session.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(self.session.pid, signal.SIGKILL)
                self.session.wait(timeout=10)
        for pid in hack_processes():
            os.kill(pid, signal.SIGKILL)

    def command(self, option):
        return subprocess.run(["mate-screensaver-command", option], env=self.env,
                              capture_output=True, text=True, timeout=30)

    def host_log(self):
        return written(self.log)

    def test_activate_starts_velquine_in_the_hosts_window_and_deactivate_ends_it(self):
        self.assertEqual(self.command("--activate").returncode, 0)
        pids = wait_until(hack_processes, timeout=30,
                          what="mate-screensaver to start velquine\n" + self.host_log())
        window = self.display.wait_for_window(SAVER, timeout=30)
        tree = self.display.run("xwininfo", "-tree", "-id", str(window)).stdout
        parent = [line for line in tree.splitlines() if "Parent window id:" in line][0]
        self.assertNotIn("(the root window)", parent, "velquine in the host's window")

        self.display.wait_for_screen(tinted_wallpaper_and_picture, timeout=60,
                                     what="the tinted wallpaper and the first picture")
        self.assertEqual(self.command("--deactivate").returncode, 0)
        wait_until(lambda: all(process_ended(pid) for pid in pids), timeout=30,
                   what="velquine to end")
        self.assertEqual(hack_processes(), [])
        self.assertIsNone(self.session.poll(), "the host goes on")


if __name__ == "__main__":
    unittest.main()
