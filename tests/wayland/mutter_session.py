# SPDX-License-Identifier: MIT
"""A headless mutter of the tests' own: a session bus, PipeWire and WirePlumber on it, and mutter
with two virtual monitors, all as the ordinary user, with a runtime folder (0700) and a home of
their own. Screenshots come through mutter's ScreenCast and GStreamer's PipeWire source, input
through mutter's RemoteDesktop, each from a helper that runs as that user. The seat has a
pointer from the start, as with a real mouse plugged in (_plug_in_mouse).

    with Mutter() as m, m.input() as i:      # one RemoteDesktop session for the case
        desk = m.start(m.tool("qtdesk"), "ff0000", "00ff00")
        desk.wait_for_line("ready")
        shots = m.screenshot()               # {"Meta-0": Picture, "Meta-1": Picture}
        i.key(1)                             # Escape, by evdev code

Waits are for conditions, with generous limits: the machines are shared and slow.
"""

import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "screen"))
from harness import Picture, as_user_prefix, end_process, ordinary_user, wait_until  # noqa: E402,F401

BUILD = os.environ.get("VELQUINE_BUILD", "")
CONNECTORS = ("Meta-0", "Meta-1")   # mutter's names for its first virtual monitors, in order


def logical_monitor(connector, x, y, transform=0, primary=False):
    """One logical monitor of DisplayConfig's ApplyMonitorsConfig, in GVariant text: a virtual
    monitor of 1280 x 720 at (x, y), turned by `transform`."""
    return "(%d, %d, 1.0, uint32 %d, %s, [('%s', '1280x720@60.000', @a{sv} {})])" % (
        x, y, transform, "true" if primary else "false", connector)


class Mutter:
    def __init__(self, monitors=("1920x1080", "1920x1080"), media=("pipewire", "wireplumber")):
        self.monitors = monitors
        self.media = media
        self.connectors = tuple("Meta-%d" % i for i in range(len(monitors)))
        self.user = ordinary_user()
        self.prefix = as_user_prefix(self.user)
        self.top = tempfile.mkdtemp(prefix="velquine-mutter-")
        os.chmod(self.top, 0o755)
        self.home = os.path.join(self.top, "home")
        self.runtime_dir = os.path.join(self.top, "run")
        for folder in (self.home, self.runtime_dir):
            os.mkdir(folder, 0o700)
            os.chown(folder, self.user.pw_uid, self.user.pw_gid)
        self.display = "wayland-velquine"
        self.env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": self.home,
                    "USER": self.user.pw_name, "XDG_RUNTIME_DIR": self.runtime_dir,
                    "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                    "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
                    "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.runtime_dir, "bus"),
                    "LANG": "C.UTF-8"}
        self.services = []
        self.programs = []
        self.mouse = None

    def __enter__(self):
        try:
            self._start_services()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def spawn(self, name, args):
        """Starts a service of the session as its user, its output in NAME.log; it ends with
        the session."""
        log = open(os.path.join(self.top, name + ".log"), "wb")
        process = subprocess.Popen(self.prefix + list(args), env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT)
        self.services.append((name, process, log))
        return process

    def _start_services(self):
        bus = os.path.join(self.runtime_dir, "bus")
        self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                             "--address=unix:path=" + bus])
        wait_until(lambda: os.path.exists(bus), 30, what="the session bus")
        self.start_media(self.media)
        monitors = []
        for size in self.monitors:
            monitors += ["--virtual-monitor", size]
        self.mutter = self.spawn("mutter", ["mutter", "--headless", "--wayland", "--no-x11",
                                             "--wayland-display=" + self.display] + monitors)
        self.env["WAYLAND_DISPLAY"] = self.display
        wait_until(lambda: self._has_name("org.gnome.Mutter.ScreenCast")
                   and self._has_name("org.gnome.Mutter.RemoteDesktop"), 60, interval=0.2,
                   what="mutter's D-Bus services")
        self._plug_in_mouse()

    def _plug_in_mouse(self):
        """A pointer on the seat for the whole session, as a real mouse: a RemoteDesktop
        session held open, whose pointer has moved once. mutter 48 gives its headless seat a
        pointer only at the first pointer event injected, and a surface mapped before that gets
        no enter until the pointer moves, so a button sent first would reach nobody; with the
        pointer already there, a surface gets its enter when it maps (on mutter 43 too). A
        case's own input() is a second device on the same pointer."""
        self.mouse = _Input(self)
        self.mouse.motion(1, 0)
        self.mouse.motion(-1, 0)

    def start_media(self, names=("pipewire", "wireplumber")):
        """PipeWire and its session manager WirePlumber, those of `names` not yet running: the
        screenshots need both. mutter reaches PipeWire anew for each stream it casts, so they
        may start after it, as a test of a session without them does."""
        running = {name for name, _, _ in self.services}
        if "pipewire" in names and "pipewire" not in running:
            self.spawn("pipewire", ["pipewire"])
            wait_until(lambda: os.path.exists(os.path.join(self.runtime_dir, "pipewire-0")), 30,
                       what="PipeWire")
        if "wireplumber" in names and "wireplumber" not in running:
            self.spawn("wireplumber", ["wireplumber"])

    def _has_name(self, name):
        if self.mutter.poll() is not None:
            raise RuntimeError("mutter ended:\n" + self.log("mutter"))
        result = self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                          "--object-path", "/org/freedesktop/DBus",
                          "--method", "org.freedesktop.DBus.NameHasOwner", name)
        return "true" in result.stdout

    def log(self, name):
        with open(os.path.join(self.top, name + ".log"), "rb") as f:
            return f.read().decode(errors="replace")

    def close(self):
        for client in self.programs:
            client.stop()
        if self.mouse:
            self.mouse.close()
            self.mouse = None
        for _, process, log in reversed(self.services):
            end_process(process)
            log.close()
        self.services = []
        shutil.rmtree(self.top, ignore_errors=True)

    def run(self, *args, timeout=60, env=None):
        """Runs a program as the session's user, to its end; its output as text."""
        return subprocess.run(self.prefix + list(args), env=dict(self.env, **(env or {})),
                              capture_output=True, text=True, timeout=timeout,
                              stdin=subprocess.DEVNULL)

    def start(self, *args, env=None):
        """Starts a Wayland client of this mutter, as its user (a Client); Qt's on its wayland
        platform unless `env` says otherwise (a value of None: not set at all)."""
        full_env = dict(self.env, QT_QPA_PLATFORM="wayland")
        for name, value in (env or {}).items():
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = value
        client = Client(self.prefix + list(args), full_env)
        self.programs.append(client)
        return client

    def tool(self, name):
        """A test tool of the build (qtdesk, muttershot), copied where the user can run it,
        whatever the build tree's permissions."""
        built = os.environ.get("VELQUINE_" + name.upper()) or os.path.join(
            BUILD, "tests", "wayland", "velquine_" + name)
        return self._copy(built)

    def _copy(self, path):
        folder = os.path.join(self.top, "bin")
        os.makedirs(folder, 0o755, exist_ok=True)
        copy = os.path.join(folder, os.path.basename(path))
        if not os.path.exists(copy):
            shutil.copy(path, copy)
            os.chmod(copy, 0o755)
        return copy

    def _helper(self, name):
        return ["/usr/bin/python3", self._copy(os.path.join(HERE, "tools", name))]

    def folder(self):
        """A new folder of the session's user (0700), inside the session's own."""
        folder = tempfile.mkdtemp(dir=self.top)
        os.chown(folder, self.user.pw_uid, self.user.pw_gid)
        return folder

    def screenshot(self, connectors=None):
        """Each monitor's picture, by connector, through ScreenCast and GStreamer. Headless
        mutter draws no pointer into them, even when asked to: the pointer's hiding is seen on
        sway."""
        folder = self.folder()
        paths = {c: os.path.join(folder, c + ".ppm") for c in connectors or self.connectors}
        result = self.run(*self._helper("mutter_shot.py"), *("%s=%s" % item for item in paths.items()))
        if result.returncode != 0:
            raise RuntimeError("mutter_shot failed: " + result.stderr)
        shots = {c: Picture.read_ppm(path) for c, path in paths.items()}
        shutil.rmtree(folder)
        return shots

    def input(self):
        """A RemoteDesktop session, held until the `with` block ends. Open it before the
        program under test starts: its throwaway first key would reach that program."""
        return _Input(self)

    def wait_for_screen(self, predicate, timeout=60, what="the screen"):
        """The first screenshots (by connector) for which predicate(shots) holds: mutter
        animates a window that maps, so its first frames are not yet its own."""
        def check():
            shots = self.screenshot()
            return shots if predicate(shots) else None
        return wait_until(check, timeout, interval=0.2, what=what)

    def wait_for_line(self, client, prefix, timeout=60):
        return client.wait_for_line(prefix, timeout)


class Client:
    """A program started on the session; its output read line by line as it comes, its stderr
    kept."""

    def __init__(self, args, env):
        self.process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.errors = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.error_reader = threading.Thread(target=self._read_errors, daemon=True)
        self.reader.start()
        self.error_reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def _read_errors(self):
        for line in self.process.stderr:
            self.errors.append(line)

    def stderr(self):
        """What the program wrote on stderr so far: all of it once it has ended."""
        if self.process.poll() is not None:
            self.error_reader.join(timeout=10)
        return "".join(self.errors)

    def wait_for_line(self, prefix, timeout=60):
        """The first line not yet read that starts with `prefix`, and the ones passed over."""
        seen, deadline = [], time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(deadline - time.monotonic(), 0))
            except queue.Empty:
                raise TimeoutError("no line %r; had %r" % (prefix, seen)) from None
            if line is None:
                self.lines.put(None)
                raise RuntimeError("ended before %r; had %r; stderr %s" % (prefix, seen, self.stderr()))
            if line.startswith(prefix):
                return line, seen
            seen.append(line)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)
        self.reader.join(timeout=10)
        self.error_reader.join(timeout=10)
        self.process.stdout.close()
        self.process.stderr.close()


class _Input:
    def __init__(self, mutter):
        self.process = subprocess.Popen(
            mutter.prefix + mutter._helper("mutter_input.py"),
            env=mutter.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self._expect("ready")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Ends the session (mutter_input stops it once its input ends)."""
        self.process.stdin.close()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()

    def _expect(self, word):
        line = self.process.stdout.readline().strip()
        if line != word:
            raise RuntimeError("mutter_input said %r, not %r" % (line, word))

    def _send(self, *words):
        self.process.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.process.stdin.flush()
        self._expect("ok")

    def motion(self, dx, dy):
        self._send("motion", dx, dy)

    def button(self, code=272):
        """A click: pressed, then released."""
        self._send("button", code, 1)
        self._send("button", code, 0)

    def wheel(self, steps=1, axis=0):
        self._send("wheel", axis, steps)

    def key(self, code=1):
        """A key pressed, then released."""
        self._send("key", code, 1)
        self._send("key", code, 0)
