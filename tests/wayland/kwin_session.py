# SPDX-License-Identifier: MIT
"""A headless KWin of the tests' own: two outputs, a session bus of its own, run as an ordinary
user with a runtime folder and a home of its own; screenshots of an output or of the whole
workspace, a stand-in desktop (KWin's own is black) and fake input through
org_kde_kwin_fake_input.

    with KWin() as kwin:
        desk = kwin.desk({OUTPUTS[0]: (200, 40, 40), OUTPUTS[1]: (40, 200, 40)})
        shot = kwin.screenshot(OUTPUTS[0])
        with kwin.input() as keys:
            keys.send("key 1 press", "key 1 release")

KWin 5 runs on its virtual backend (outputs Virtual-0, Virtual-1, …), composites with OpenGL
through Mesa's software rasteriser, and offers ScreenShot2, which gives the screenshots.
KWin 6 composites with OpenGL only over a DRM device (its EGL is GBM's), and these machines have
none: on each of its backends it falls back to QPainter, its screenshot effect needs OpenGL and
does not load, and there is no ScreenShot2 (SCREENSHOT2, NO_SCREENSHOT2). It runs on its nested
X11 backend then, on an Xvfb of the harness' own, one X window per output (X11-0, X11-1, …)
laid side by side, and the screenshots are that X server's pixels: what KWin painted, without
the pointer.

Its outputs are `width` × `height` logical pixels each, at `scale` device pixels to one (KWin 5
only: KWin 6's nested outputs keep scale 1). By default KWin lets every client take screenshots
and fake input (its test mode). With `checks=True` it keeps its checks, and only the programs in
`authorised` (real paths) may take screenshots, each through a .desktop file like the one
velquine installs, in a data folder that KDE's service cache was built from before KWin
started; the harness' own screenshots then come through kwinshot, authorised the same way.

Run as a program, `kwin_session.py shot OUTPUT|- FILE` writes one screenshot through ScreenShot2
as a PPM: the harness runs it as the session's user, on the session's bus.
"""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))
from harness import (Display, Picture, Program, Session, as_user_prefix, end_process, ordinary_user, written,  # noqa: E402
                     wait_until)

SOURCE = os.environ.get("VELQUINE_SOURCE",
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = os.environ.get("VELQUINE_BUILD", os.path.join(SOURCE, "build"))
SOCKET = "velquine-kwin"


def _kwin_major():
    """The installed KWin's major version, from its package (the installed binary itself will not
    run here: see KWin); 0 without one."""
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "kwin-wayland"],
                            capture_output=True, text=True)
    version = result.stdout.rpartition(":")[2]   # "4:6.3.6-1": the epoch, then KWin's own
    return int(version.split(".")[0]) if result.returncode == 0 and version[:1].isdigit() else 0


KWIN_MAJOR = _kwin_major()
NESTED = KWIN_MAJOR >= 6   # on its nested X11 backend, which has no OpenGL here either
SCREENSHOT2 = not NESTED
NO_SCREENSHOT2 = ("KWin %d offers no ScreenShot2 here: without a DRM device it composites with QPainter, and "
                  "its screenshot effect needs OpenGL" % KWIN_MAJOR)
OUTPUT_NAME = "X11-%d" if NESTED else "Virtual-%d"   # KWin's names for its outputs, left to right
OUTPUTS = (OUTPUT_NAME % 0, OUTPUT_NAME % 1)
# KWin reads the authorisations from KDE's service cache, which its own Frameworks' builder
# makes: KF5's for KWin 5, KF6's for KWin 6.
SERVICE_CACHE = "kbuildsycoca%d" % KWIN_MAJOR
# KWin 6 holds the pointer at the edge between two outputs until it has pushed 100 pixels on,
# absolute moves too: without the barrier a test's moves go where they say. KWin 5 has none.
KWINRC = """[EdgeBarrier]
EdgeBarrier=0
CornerBarrier=false
"""


def tool(name):
    """A test tool of the build: $VELQUINE_<NAME>, else the build tree's."""
    return os.environ.get("VELQUINE_" + name.upper()) or os.path.join(BUILD, "tests", "wayland", "velquine_" + name)


def desktop_entry(program):
    """velquine's .desktop file for KWin, naming `program` where the installed one names
    velquine."""
    with open(os.path.join(SOURCE, "data", "velquine-kwin.desktop.in")) as f:
        return f.read().replace("@VELQUINE_PROGRAM@", program)


class FakeInput:
    """A kwin_input run: one input device for a whole case."""

    def __init__(self, kwin):
        self.process = subprocess.Popen(kwin.prefix + [tool("kwin_input")], env=kwin.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], 30)
        line = self.process.stdout.readline() if ready else ""
        if line.strip() != "ready":
            self.close()
            raise RuntimeError("kwin_input did not start: %r" % line)

    def send(self, *commands):
        """Sends the commands; kwin_input runs each in turn."""
        self.process.stdin.write("".join(c + "\n" for c in commands))
        self.process.stdin.flush()

    def close(self):
        if self.process.stdin and not self.process.stdin.closed:
            self.process.stdin.close()
        try:
            return self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()
        finally:
            self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class KWin(Session):
    """The session: KWin, its bus and its folders, all gone at close()."""

    def __init__(self, outputs=2, width=1920, height=1080, scale=1, checks=False, authorised=()):
        if not KWIN_MAJOR:
            raise RuntimeError("KWin is not installed (package kwin-wayland)")
        if NESTED and scale != 1:
            raise ValueError("KWin %d's nested outputs keep scale 1, whatever --scale says" % KWIN_MAJOR)
        self.checks = checks
        self.outputs = tuple(OUTPUT_NAME % i for i in range(outputs))
        if checks and SCREENSHOT2:
            # KWin grants ScreenShot2 to a Python caller only now and then, to kwinshot always.
            authorised = list(authorised) + [tool("kwinshot")]
        self.user = ordinary_user()
        self.prefix = as_user_prefix(self.user)
        self.home = tempfile.mkdtemp(prefix="velquine-kwin-")
        self.runtime_dir = os.path.join(self.home, "run")
        os.mkdir(self.runtime_dir, 0o700)
        data = os.path.join(self.home, "share")
        os.makedirs(os.path.join(data, "applications"))
        for number, program in enumerate(dict.fromkeys(os.path.realpath(p) for p in authorised)):
            with open(os.path.join(data, "applications", "velquine-kwin-%d.desktop" % number), "w") as f:
                f.write(desktop_entry(program))
        os.makedirs(os.path.join(self.home, ".config"))
        with open(os.path.join(self.home, ".config", "kwinrc"), "w") as f:
            f.write(KWINRC)
        # The installed binary carries a file capability that this sandbox will not exec.
        os.mkdir(os.path.join(self.home, "bin"))
        self.kwin_binary = os.path.join(self.home, "bin", "kwin_wayland")
        shutil.copy("/usr/bin/kwin_wayland", self.kwin_binary)
        for root, dirs, files in os.walk(self.home):
            for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                os.chown(name, self.user.pw_uid, self.user.pw_gid)
        self.env = {
            "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_DATA_DIRS": data + ":/usr/share",
        }
        # A sanitised build's options reach the programs of the session.
        self.env.update({k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")})
        self.log = tempfile.TemporaryFile()
        self.programs = []
        self.buses, self.server, self.host, self.places = [], None, None, {}
        try:
            self._start(outputs, width, height, scale, checks)
        except BaseException:
            self.close()
            raise

    def _start(self, outputs, width, height, scale, checks):
        self.session_bus("bus")
        if checks:
            # The service cache must be whole before KWin starts.
            if not shutil.which(SERVICE_CACHE):
                raise RuntimeError("KWin %d reads KF%d's service cache: %s (package libkf%dservice-bin) is "
                                   "not installed" % (KWIN_MAJOR, KWIN_MAJOR, SERVICE_CACHE, KWIN_MAJOR))
            self.run(SERVICE_CACHE, "--noincremental", timeout=120).check_returncode()
        kwin_env = dict(self.env)
        if not checks:
            kwin_env.update({"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1",
                             "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"})
        if NESTED:
            # One spare row below the outputs' windows, for the X pointer (see _lay_out).
            self.host = Display(outputs * width, height + 1)
            backend = ["--x11-display", self.host.name]
        else:
            backend = ["--virtual"]
        self.server = subprocess.Popen(
            self.prefix + [self.kwin_binary] + backend +
            ["--output-count", str(outputs), "--width", str(width), "--height", str(height),
             "--scale", str(scale), "--socket", SOCKET, "--no-lockscreen"],
            env=kwin_env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)

        def up():
            if self.server.poll() is not None:
                raise RuntimeError("KWin ended: " + self.kwin_log())
            if not os.path.exists(os.path.join(self.runtime_dir, SOCKET)):
                return False
            if NESTED:
                return len(self._output_windows()) == outputs and self._on_bus("/KWin", "org.kde.KWin")
            return self._on_bus("/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2")
        wait_until(up, timeout=60, interval=0.2, what="KWin")
        if NESTED:
            self._lay_out(width, height)
        self.env.update({"WAYLAND_DISPLAY": SOCKET, "QT_QPA_PLATFORM": "wayland"})

    def _on_bus(self, path, interface):
        found = self.run("gdbus", "introspect", "--session", "--dest", "org.kde.KWin", "--object-path", path)
        return interface in found.stdout

    def _output_windows(self):
        """KWin's X windows, one for each output, in the order it made them: its outputs'."""
        tree = self.host.run("xwininfo", "-root", "-children").stdout
        return sorted(re.findall(r"^\s*(0x[0-9a-f]+) \"KDE Wayland Compositor", tree, re.MULTILINE),
                      key=lambda window: int(window, 16))

    def _lay_out(self, width, height):
        """KWin's X windows side by side, as its outputs lie; the X pointer on the spare row
        below, where KWin sees none of it."""
        self.host.move_pointer(0, height)
        for number, window in enumerate(self._output_windows()):
            self.host.xdotool("windowmove", window, str(number * width), "0").check_returncode()
            self.places[self.outputs[number]] = (number * width, 0, width, height)

    def kwin_log(self):
        return written(self.log)

    def close(self):
        self.stop_programs()
        if self.server:
            end_process(self.server, 15)
        if self.host:
            self.host.close()
        for bus in self.buses:
            end_process(bus, 15)
            bus.stdout.close()
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def session_bus(self, name):
        """Starts a session bus of the tests' own in the runtime folder, as the session's user;
        its address. The first is the session's (in self.env)."""
        address = "unix:path=" + os.path.join(self.runtime_dir, name)
        bus = subprocess.Popen(
            self.prefix + ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                           "--address=" + address],
            env=self.env, stdout=subprocess.PIPE, stderr=self.log)
        self.buses.append(bus)
        ready, _, _ = select.select([bus.stdout], [], [], 60)
        if not ready or not bus.stdout.readline():
            raise RuntimeError("the session bus did not start")
        self.env.setdefault("DBUS_SESSION_BUS_ADDRESS", address)
        return address

    def run(self, *args, env=None, timeout=60):
        """Runs a program as the session's user, in the session, and waits for it; `env`
        changes the session's environment (None: a variable not set)."""
        return subprocess.run(self.prefix + list(args), env=_changed(self.env, env or {}),
                              capture_output=True, text=True, timeout=timeout)

    def start(self, program, *args, env=None):
        """Starts a program as the session's user; a harness Program."""
        started = Program(self, args, env=env, prefix=self.prefix, program=program)
        self.programs.append(started)
        return started

    def screenshots(self):
        """A Picture of each output, by KWin's name: its device pixels, without the pointer."""
        if NESTED:
            root = self.host.screenshot()
            return {name: _cut(root, place) for name, place in self.places.items()}
        if self.checks:
            status, _, pictures, err = kwinshot(self)
            if status != 0:
                raise RuntimeError("no screenshot: " + err)
            return pictures
        return {name: self._screenshot2(name) for name in self.outputs}

    def screenshot(self, output=None):
        """A Picture of one output (by KWin's name), or of the whole workspace."""
        if NESTED:
            root = self.host.screenshot()
            if output:
                return _cut(root, self.places[output])
            right = max(x + w for x, _, w, _ in self.places.values())
            bottom = max(y + h for _, y, _, h in self.places.values())
            return _cut(root, (0, 0, right, bottom))
        if output and self.checks:
            return self.screenshots()[output]
        return self._screenshot2(output)

    def _screenshot2(self, output):
        path = os.path.join(self.home, "shot.ppm")
        # The system's Python, which python3-dbus is for, as the session's user.
        result = self.run("/usr/bin/python3", os.path.abspath(__file__), "shot", output or "-", path)
        if result.returncode != 0:
            raise RuntimeError("no screenshot: " + result.stderr)
        picture = Picture.read_ppm(path)
        os.unlink(path)
        return picture

    def wait_for_screen(self, output, predicate, timeout=30.0, what="the screen"):
        """The first screenshot of `output` for which predicate(shot) holds."""
        def check():
            shot = self.screenshot(output)
            return shot if predicate(shot) else None
        return wait_until(check, timeout, interval=0.2, what=what)

    def desk(self, colors):
        """The stand-in desktop: on each output named, a full-screen window of its colour in a
        one-pixel frame of the inverse colour (see framed()); returned once all are drawn."""
        desk = self.start(tool("kwindesk"), *("%s=%02x%02x%02x" % ((name,) + tuple(color))
                                              for name, color in colors.items()))
        wait_until(lambda: all("shown " + name in desk.stdout().splitlines() for name in colors)
                   or not desk.running(), timeout=60, what="the stand-in desktop")
        if not desk.running():
            raise RuntimeError("kwindesk ended: " + desk.stderr())
        return desk

    def input(self):
        """A fake input device, for one case."""
        return FakeInput(self)


def kwinshot(kwin, program=None, limit_ms=20000, env=None):
    """kwinshot's run in the session: (status, {name: (x, y, w, h)}, {name: Picture}, stderr)."""
    folder = tempfile.mkdtemp(dir=kwin.home)
    os.chown(folder, kwin.user.pw_uid, kwin.user.pw_gid)
    result = kwin.run(program or tool("kwinshot"), folder, str(limit_ms), env=env, timeout=120)
    layout, pictures = {}, {}
    for line in result.stdout.splitlines():
        name, *place = line.split()
        layout[name] = tuple(int(v) for v in place)
        pictures[name] = Picture.read_ppm(os.path.join(folder, name + ".ppm"))
    shutil.rmtree(folder)
    return result.returncode, layout, pictures, result.stderr


def _cut(picture, place):
    """The part (x, y, width, height) of a Picture."""
    x, y, width, height = place
    rows = b"".join(picture.data[((y + row) * picture.width + x) * 3:((y + row) * picture.width + x + width) * 3]
                    for row in range(height))
    return Picture(width, height, rows)


def _changed(env, changes):
    changed = dict(env)
    for name, value in changes.items():
        if value is None:
            changed.pop(name, None)
        else:
            changed[name] = value
    return changed


def framed(width, height, color, scale=1):
    """What the stand-in desktop shows on an output of this size in device pixels, at this
    scale."""
    picture = Picture.filled(width, height, tuple(255 - c for c in color))
    picture.fill(scale, scale, width - scale, height - scale, color)
    return picture


def _shot(output, path):
    """One screenshot through ScreenShot2, on the session bus of the environment."""
    import dbus

    bus = dbus.SessionBus()
    screenshot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                                "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    chunks = []

    def read():
        with os.fdopen(read_end, "rb") as f:
            while True:
                chunk = f.read(1 << 20)
                if not chunk:
                    return
                chunks.append(chunk)
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    options = dbus.Dictionary({"native-resolution": True, "include-cursor": False}, signature="sv")
    fd = dbus.types.UnixFd(write_end)
    os.close(write_end)
    try:
        if output == "-":
            meta = screenshot.CaptureWorkspace(options, fd, timeout=30)
        else:
            meta = screenshot.CaptureScreen(output, options, fd, timeout=30)
    finally:
        del fd
    reader.join(timeout=30)
    width, height, stride = int(meta["width"]), int(meta["height"]), int(meta["stride"])
    # ARGB32, premultiplied or not, and RGB32: blue, green, red, alpha in memory, opaque.
    if str(meta["type"]) != "raw" or int(meta["format"]) not in (4, 5, 6):
        raise SystemExit("not a raw 32-bit image: %r" % dict(meta))
    raw = b"".join(chunks)
    rows = b"".join(raw[y * stride:y * stride + width * 4] for y in range(height))
    if len(rows) != width * height * 4:
        raise SystemExit("the image came incomplete")
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = rows[2::4], rows[1::4], rows[0::4]
    Picture(width, height, rgb).write_ppm(path)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] != "shot":
        raise SystemExit("usage: kwin_session.py shot OUTPUT|- FILE")
    _shot(sys.argv[2], sys.argv[3])
