# SPDX-License-Identifier: MIT
"""The systemd user unit that starts the watcher (velquine-idle.service), as `cmake --install`
puts it: systemd takes it as it is, and its command, with the time it is given where the docs
say to set it (an Environment= line of a drop-in), starts the watcher with that time."""

import configparser
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BUILD, Display, wait_until  # noqa: E402

UNIT = "velquine-idle.service"


def read_unit(text):
    unit = configparser.ConfigParser(interpolation=None, strict=False)
    unit.optionxform = str
    unit.read_string(text)
    return unit


def environment(unit_text, dropin_text=""):
    """What the unit's Environment= lines set, a drop-in's after the unit's own, as systemd reads them."""
    values = {}
    for text in (unit_text, dropin_text):
        for line in re.findall(r"^Environment=(.*)$", text, re.M):
            for item in line.split():
                name, _, value = item.partition("=")
                values[name] = value
    return values


class IdleUnit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="velquine-unit-")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True, capture_output=True)
        cls.path = os.path.join(cls.prefix, "lib", "systemd", "user", UNIT)
        with open(cls.path) as f:
            cls.text = f.read()
        cls.unit = read_unit(cls.text)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    @unittest.skipUnless(shutil.which("systemd-analyze"), "systemd-analyze is not installed")
    def test_systemd_takes_the_unit_as_it_is(self):
        runtime = tempfile.mkdtemp(prefix="velquine-unit-run-")
        self.addCleanup(shutil.rmtree, runtime, ignore_errors=True)
        os.chmod(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, MANPATH=os.path.join(self.prefix, "share", "man"))
        result = subprocess.run(["systemd-analyze", "--user", "verify", self.path], env=env, capture_output=True,
                                text=True, timeout=60)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_its_command_starts_the_watcher_with_the_time_set_for_it(self):
        command = self.unit["Service"]["ExecStart"].split()
        self.assertEqual(command[0], os.path.join(self.prefix, "bin", "velquine"))
        for dropin, seconds in (("", 300), ("[Service]\nEnvironment=VELQUINE_IDLE_SECONDS=600\n", 600)):
            with self.subTest(seconds=seconds), Display(640, 480) as display:
                values = environment(self.text, dropin)
                argv = [re.sub(r"\$\{(\w+)\}", lambda m: values[m.group(1)], word) for word in command]
                watcher = display.start(*argv[1:], program=argv[0], env={
                    "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus", "WAYLAND_DISPLAY": None,
                    "XDG_SESSION_TYPE": None})
                wait_until(lambda: "comes on after" in watcher.stderr() or not watcher.running(), 30,
                           what="the watcher's start")
                self.assertIn("after %d s without input" % seconds, watcher.stderr())
                watcher.signal(signal.SIGTERM)
                self.assertEqual(watcher.wait(20), 0)


if __name__ == "__main__":
    unittest.main()
