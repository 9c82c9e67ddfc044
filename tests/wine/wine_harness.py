"""What the Wine tests share: a Wine prefix of its own, Windows programs run in it on the
screen harness's Xvfb display, their windows listed without Wine's helpers, keys sent with the
X focus where Wine needs it, and the prefix's registry and files read back.

    with Display(800, 600) as display, WinePrefix(display) as wine:
        program = wine.start(PROBE, "window", "20A040", "7")
        window = wine.wait_for_window("Velquine probe", program)
        wine.key("a")
        assert program.wait() == 7

Costs, measured on a 15-core machine: a fresh prefix (wineboot -i, then wineserver -w for the
services it starts) takes 9.5-12 s and 700 MB of disk, so a test class makes one and its tests
share it. The first program in a prefix starts in about 0.6 s (a first window shows within a
second); later ones, with the server still up, in about 0.05 s. Once the last program has
ended, the server lingers about 3 s (wait_for_server). Closing (wineserver -k, then -w) takes
well under a second.

Programs run with WINEDEBUG=-all: Wine's own messages would bury the program's. Every process
of the prefix is ended at close, and the prefix is removed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))

from harness import Display, Picture, Program, _tool, process_ended, wait_until  # noqa: E402,F401

# The probe program the harness's own test drives (tests/wine/probe), when built.
PROBE = os.environ.get("VELQUINE_WINE_PROBE", "")

_REG_LINE = re.compile(r"^ {4}(.+?) {4}(REG_[A-Z_]+)(?: {4}(.*))?$")

# Wine's hidden helper windows: at most this size, partly off the screen.
_HELPER_SIDE = 10


class WineProgram(Program):
    """A Windows program started under wine; its output is kept in files."""

    def __init__(self, prefix, program, args, env=None, command_prefix=None):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        full_env = dict(prefix.env)
        if env:
            full_env.update(env)
        # wine execs the program in its own process: the pid is the Windows program's, the
        # one Wine writes into its windows' _NET_WM_PID. A command prefix (unshare) execs too.
        self.process = subprocess.Popen(list(command_prefix or []) + ["wine", program] + [str(a) for a in args],
                                        env=full_env, stdin=subprocess.DEVNULL, stdout=self.out, stderr=self.err)
        self.pid = self.process.pid

    def wait(self, timeout=30.0):
        """The exit status, once the program has ended (a zombie counts as ended)."""
        wait_until(lambda: self.process.poll() is not None or process_ended(self.pid), timeout,
                   what="the end of " + " ".join(self.process.args))
        return self.process.wait(timeout=10)

    def wait_for_output(self, text, timeout=30.0):
        """Standard output so far, once it holds `text`."""
        return wait_until(lambda: text in self.stdout() and self.stdout(), timeout,
                          what=repr(text) + " from the program")


class Window:
    """An X window of a Windows program, as the X server has it."""

    def __init__(self, id, name, x, y, width, height, pid):
        self.id, self.name, self.pid = id, name, pid
        self.x, self.y, self.width, self.height = x, y, width, height

    def __repr__(self):
        return "Window(0x%x %r %dx%d%+d%+d pid %s)" % (self.id, self.name, self.width, self.height,
                                                       self.x, self.y, self.pid)


class WinePrefix:
    """A fresh 64-bit Wine prefix in a temporary directory, for programs shown on `display`
    (a harness Display; None for programs that show nothing)."""

    def __init__(self, display=None, timeout=180.0):
        self.display = display
        self.root = tempfile.mkdtemp(prefix="velquine-wine-")
        self.path = os.path.join(self.root, "prefix")
        self.programs = []
        base = dict(display.env) if display else dict(os.environ, HOME=self.root)
        base.update({"WINEPREFIX": self.path, "WINEARCH": "win64", "WINEDEBUG": "-all",
                     # Neither Mono nor Gecko: nothing here runs .NET or HTML.
                     "WINEDLLOVERRIDES": "mscoree,mshtml="})
        self.env = base
        started = time.monotonic()
        try:
            # Made without a display, so that no "updating the configuration" box shows on the
            # tests' screen.
            boot_env = {k: v for k, v in base.items() if k != "DISPLAY"}
            self._run(["wineboot", "-i"], boot_env, timeout)
            self._run(["wineserver", "-w"], boot_env, timeout)
        except BaseException:
            self.close()
            raise
        self.boot_seconds = time.monotonic() - started

    def _run(self, command, env=None, timeout=60.0):
        return subprocess.run(command, env=env or self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, errors="replace", timeout=timeout)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Ends every process of the prefix, Wine's server last, and removes the prefix."""
        self.stop_programs()
        shutil.rmtree(self.root, ignore_errors=True)

    def stop_programs(self):
        """Ends the programs started here, whatever they started in turn (an uninstaller's
        copy of itself, Wine's services) and Wine's server."""
        for program in self.programs:
            program.stop()
        self.programs = []
        if os.path.isdir(self.path):
            for command in (["wineserver", "-k"], ["wineserver", "-w"]):
                try:
                    self._run(command, timeout=30)
                except subprocess.TimeoutExpired:
                    pass

    # Programs.

    def start(self, program, *args, env=None, command_prefix=None):
        """Starts a Windows program (a Unix path, or one inside the prefix) with arguments,
        behind a command that execs it (such as unshare) when given one."""
        started = WineProgram(self, program, args, env, command_prefix)
        self.programs.append(started)
        return started

    def run(self, program, *args, timeout=60.0):
        """Runs a Windows program to its end, and then waits for every process it started
        (an NSIS uninstaller ends at once and leaves the work to a copy of itself): Wine's
        server ends once they all have. (status, stdout, stderr)."""
        started = self.start(program, *args)
        status = started.wait(timeout)
        out, err = started.stdout(), started.stderr()
        self.programs.remove(started)
        started.stop()
        self.wait_for_server(timeout)
        return status, out, err

    def wait_for_server(self, timeout=60.0):
        """Waits until Wine's server has ended: every process of the prefix has."""
        self._run(["wineserver", "-w"], timeout=timeout)

    # Windows on the display.

    def windows(self, program=None):
        """The mapped X windows of one program (or of all), Wine's helpers left out."""
        if program is not None:
            found = self.display.xdotool("search", "--onlyvisible", "--pid", str(program.pid))
        else:
            found = self.display.xdotool("search", "--onlyvisible", "--name", "")
        root = self._root_window()
        result = []
        for id in (int(w) for w in found.stdout.split()):
            if id == root:
                continue
            try:
                x, y, width, height = self.display.geometry(id)
            except (KeyError, ValueError):
                continue  # gone meanwhile
            if width <= _HELPER_SIDE and height <= _HELPER_SIDE and (x < 0 or y < 0):
                continue
            name = self.display.xdotool("getwindowname", str(id)).stdout.rstrip("\n")
            pid = self.display.xdotool("getwindowpid", str(id)).stdout.strip()
            result.append(Window(id, name, x, y, width, height, int(pid) if pid.isdigit() else None))
        return result

    def _root_window(self):
        out = self.display.run("xwininfo", "-root").stdout
        for word in out.split():
            if word.startswith("0x"):
                return int(word, 16)
        return None

    def wait_for_window(self, name, program=None, timeout=30.0):
        """The program's window of that name, once it is mapped."""
        def find():
            return next((w for w in self.windows(program) if w.name == name), None)
        return wait_until(find, timeout, interval=0.1, what="window " + repr(name))

    # Input.

    def focus_pointer_root(self):
        """Lets keys go to the window under the pointer: with no window manager, Wine never
        sets the X focus."""
        self.display.run(_tool("xfocus")).check_returncode()

    def key(self, *keys, at=None):
        """Sends xdotool key names, with the pointer at `at` (x, y) if given."""
        if at is not None:
            self.display.move_pointer(*at)
        self.focus_pointer_root()
        self.display.xdotool("key", *keys).check_returncode()

    def click(self, x, y, button=1):
        self.display.move_pointer(x, y)
        self.display.xdotool("click", str(button)).check_returncode()

    # The prefix's registry and files.

    def reg_query(self, key, value=None):
        """A registry value's data as text (REG_DWORD as its 0x... form), or None when the
        key or the value is missing. Without `value`, a dict of the key's values, or None."""
        args = ["wine", "reg", "query", key] + (["/v", value] if value is not None else [])
        result = self._run(args)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            # "    name    REG_SZ    data": the fields are four spaces apart; the key's own
            # line and the blank ones do not match.
            match = _REG_LINE.match(line.rstrip("\r"))
            if match:
                values[match.group(1)] = match.group(3)
        if value is not None:
            return next((data or "" for name, data in values.items() if name.lower() == value.lower()), None)
        return values

    def reg_add(self, key, value, data, type="REG_SZ"):
        self._run(["wine", "reg", "add", key, "/v", value, "/t", type, "/d", data, "/f"]).check_returncode()

    def reg_delete(self, key, value):
        """Deletes a value; a missing one is no error."""
        self._run(["wine", "reg", "delete", key, "/v", value, "/f"])

    def unix_path(self, windows_path):
        """Where a C:\\ path of the prefix is on this machine, matched without regard to case
        as Windows does; the missing tail is kept as written."""
        drive, _, rest = windows_path.replace("/", "\\").partition(":")
        path = os.path.join(self.path, "dosdevices", drive.lower() + ":")
        path = os.path.realpath(path)
        for part in [p for p in rest.split("\\") if p]:
            try:
                match = next((e for e in os.listdir(path) if e.lower() == part.lower()), part)
            except (FileNotFoundError, NotADirectoryError):
                match = part
            path = os.path.join(path, match)
        return path

    def exists(self, windows_path):
        return os.path.exists(self.unix_path(windows_path))


_XORG_CONFIG = """Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 131072
%(device)sEndSection
%(monitors)sSection "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "m0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual %(virtual_width)d %(height)d
  EndSubSection
EndSection
"""

_XORG_MONITOR = """Section "Monitor"
  Identifier "m%(i)d"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Option "Enable" "true"
  Option "PreferredMode" "%(width)dx%(height)d"
  Option "Position" "%(x)d 0"
  Option "Primary" "%(primary)s"
EndSection
"""


class XorgDisplay(Display):
    """An Xorg server of its own over the dummy driver, off the network and away from the
    consoles, with `outputs` monitors of width x height side by side from DUMMY0, the primary,
    on the left. Each output has a CRTC of its own, and Wine sees each output that has a mode
    as a monitor, where Xvfb's one CRTC gives it one. The driver reports an output connected
    only when the configuration enables it, so every one starts on; xrandr then lays them out
    or turns them off (place, turn_off)."""

    def __init__(self, width=640, height=480, outputs=2):
        self.width, self.height = width, height
        self.home = tempfile.mkdtemp(prefix="velquine-xorg-")
        config = os.path.join(self.home, "xorg.conf")
        with open(config, "w") as f:
            f.write(_XORG_CONFIG % {
                "device": "".join('  Option "monitor-DUMMY%d" "m%d"\n' % (i, i) for i in range(outputs)),
                "monitors": "".join(_XORG_MONITOR % {"i": i, "width": width, "height": height, "x": i * width,
                                                     "primary": "true" if i == 0 else "false"}
                                    for i in range(outputs)),
                "virtual_width": width * outputs, "height": height})
        configdir = os.path.join(self.home, "xorg.conf.d")  # none of the system's
        os.mkdir(configdir)
        self._start_server(["/usr/lib/xorg/Xorg", "-config", config, "-configdir", configdir, "-noreset",
                            "-nolisten", "tcp", "-novtswitch", "-sharevts",
                            "-logfile", os.path.join(self.home, "Xorg.log")], "Xorg")

    def xrandr(self, *args):
        self.run("xrandr", *args).check_returncode()

    def place(self, output, where, other="DUMMY0"):
        """Turns `output` on, `where` ("--left-of", "--right-of", "--above", "--below") of
        `other`; the X screen grows to hold it."""
        self.xrandr("--output", output, "--mode", "%dx%d" % (self.width, self.height), where, other)

    def turn_off(self, output):
        self.xrandr("--output", output, "--off")

    def monitors(self):
        """(x, y, width, height) of each monitor on, in X's coordinates, by output name."""
        found = {}
        for line in self.run("xrandr", "--listmonitors").stdout.splitlines()[1:]:
            words = line.split()
            width, rest = words[2].split("/", 1)
            height, x, y = re.match(r"\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+)", rest).groups()
            found[words[-1]] = (int(x), int(y), int(width), int(height))
        return found


class WineCase:
    """A mix-in for a unittest.TestCase class: one display of SIZE for the class (an Xvfb
    server, or what make_display gives), filled with DESKTOP unless that is None, and a fresh
    Wine prefix on it that prepare_prefix may set up further; after each case the programs it
    started are stopped."""

    SIZE = (640, 480)
    DESKTOP = None

    @classmethod
    def make_display(cls):
        return Display(*cls.SIZE)

    @classmethod
    def prepare_prefix(cls, wine):
        pass

    @classmethod
    def setUpClass(cls):
        cls.display = cls.make_display()
        cls.wine = None
        try:
            if cls.DESKTOP is not None:
                cls.display.set_desktop(Picture.filled(*cls.SIZE, cls.DESKTOP))
            cls.wine = WinePrefix(cls.display)
            cls.prepare_prefix(cls.wine)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.wine:
            cls.wine.close()
        cls.display.close()

    def tearDown(self):
        self.wine.stop_programs()
