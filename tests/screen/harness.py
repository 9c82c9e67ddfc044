# SPDX-License-Identifier: MIT
"""What the screen tests share: an Xvfb display of their own, a desktop picture laid on its
root window, the built program run on it, windows found with xdotool, screenshots read pixel
by pixel.

    with Display(1024, 768) as d:
        d.set_desktop(Picture.filled(1024, 768, (255, 255, 255)))
        saver = d.start("/S")
        d.wait_for_window("Velquine  Screen Saver")
        shot = d.screenshot()
        assert shot.pixel(10, 10) == (170, 210, 250)

Waits are for conditions, with generous time limits: the machines are shared and slow.
"""

import atexit
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

VELQUINE = os.environ.get("VELQUINE", "velquine")
BUILD = os.environ.get("VELQUINE_BUILD", "")


def _tool(name):
    env = os.environ.get("VELQUINE_" + name.upper())
    if env:
        return env
    return os.path.join(BUILD, "tests", "velquine_" + name)


def wait_until(condition, timeout=20.0, interval=0.05, what="condition"):
    """Polls condition() until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(interval)


TEST_USER = "velquine-test"


def ordinary_user():
    """The user that tests run programs as where root would not do: this one, or, when run as
    root, an account of the tests' own. Under ctest the account is made before the tests and
    removed after them (account.py); a test run alone makes it and removes it at its end."""
    if os.getuid() != 0:
        return pwd.getpwuid(os.getuid())
    try:
        return pwd.getpwnam(TEST_USER)
    except KeyError:
        make_test_user()
        atexit.register(remove_test_user)
        return pwd.getpwnam(TEST_USER)


def make_test_user():
    subprocess.run(["useradd", "--create-home", "--shell", "/bin/sh", TEST_USER], check=True,
                   capture_output=True)


def remove_test_user():
    """Removes the account and its home, even while a process of it lingers."""
    subprocess.run(["userdel", "--force", "--remove", TEST_USER], capture_output=True)


def as_user_prefix(user):
    """A command prefix that runs a program as `user`, when root runs the tests."""
    if os.getuid() != 0:
        return []
    return ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--clear-groups",
            "--"]


def end_process(process, timeout=10):
    """Asks a process to end (SIGTERM), kills it if it has not within `timeout` seconds, and
    reaps it."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=timeout)


def process_ended(pid):
    """True once the process is gone or a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        return state == "Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return True


def children(pid):
    """The processes whose parent is `pid`: {pid: (state, [arguments])}, zombies ("Z") too."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                arguments = [a.decode(errors="replace") for a in f.read().split(b"\0") if a]
        except (FileNotFoundError, ProcessLookupError):
            continue
        if int(fields[1]) == pid:
            found[int(entry)] = (fields[0], arguments)
    return found


class ChildCensus:
    """Counts a process's children, zombies too, every 50 ms while the `with` block runs, in a
    thread of its own: `most` is the most there were at once."""

    def __init__(self, pid):
        import threading
        self.pid, self.most = pid, 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        while not self._stop.wait(0.05):
            self.most = max(self.most, len(children(self.pid)))

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(timeout=10)


class Dialogue:
    """A tool that takes one command a line and answers each: started with its words, it says
    `ready`, then `ok` to each command done (the inhibitor, the session manager's stand-in).

        with Dialogue(prefix + [tool], env) as inhibitor:
            inhibitor.send("inhibit")
    """

    def __init__(self, command, env, ready="ready", timeout=30):
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.timeout = timeout
        self._expect(ready)

    def _expect(self, word):
        import select
        ready, _, _ = select.select([self.process.stdout], [], [], self.timeout)
        line = self.process.stdout.readline().strip() if ready else ""
        if line != word:
            end_process(self.process)
            said = self.process.stderr.read()
            self.close()
            raise RuntimeError("%s said %r, not %r: %s" % (self.process.args[-1], line, word, said))

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        self._expect("ok")

    def close(self):
        if self.process.stdin and not self.process.stdin.closed:
            self.process.stdin.close()
        end_process(self.process)
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Picture:
    """An RGB picture: width, height and rows of (r, g, b)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, bytearray(data)

    @classmethod
    def filled(cls, width, height, color):
        return cls(width, height, bytes(color) * (width * height))

    @classmethod
    def read_ppm(cls, path):
        with open(path, "rb") as f:
            raw = f.read()
        parts, pos = [], 0
        while len(parts) < 4:
            while raw[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not raw[pos:pos + 1].isspace():
                pos += 1
            parts.append(raw[start:pos])
        if parts[0] != b"P6" or parts[3] != b"255":
            raise ValueError("not a binary PPM: " + path)
        width, height = int(parts[1]), int(parts[2])
        return cls(width, height, raw[pos + 1:pos + 1 + width * height * 3])

    def write_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.data)

    def save_png(self, path):
        """For a person to look at (needs ImageMagick)."""
        with tempfile.NamedTemporaryFile(suffix=".ppm") as tmp:
            self.write_ppm(tmp.name)
            subprocess.run(["/usr/bin/convert", tmp.name, path], check=True)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def fill(self, x0, y0, x1, y1, color):
        """Fills the box from (x0, y0) up to, not including, (x1, y1)."""
        row = bytes(color) * (x1 - x0)
        for y in range(y0, y1):
            i = (y * self.width + x0) * 3
            self.data[i:i + len(row)] = row

    def count(self, x0, y0, x1, y1, predicate):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if predicate(self.pixel(x, y)))


def written(file):
    """What a child process has written so far to `file`, a file it shares with the harness.
    Read without moving the file's offset, which the child writes at: a seek back to read would
    let its next line overwrite the first."""
    fd = file.fileno()
    return os.pread(fd, os.fstat(fd).st_size, 0).decode(errors="replace")


class Program:
    """The built program, started on a display; its output is kept in files."""

    def __init__(self, display, args, env=None, prefix=None, program=None):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        full_env = dict(display.env)
        for name, value in (env or {}).items():   # None: not set at all
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = value
        command = list(prefix or []) + [program or VELQUINE] + list(args)
        self.process = subprocess.Popen(command, env=full_env, stdin=subprocess.DEVNULL,
                                        stdout=self.out, stderr=self.err)
        self.pid = self.process.pid

    def wait(self, timeout=20.0):
        """The exit status, once the program has ended."""
        return self.process.wait(timeout=timeout)

    def running(self):
        return self.process.poll() is None

    def stderr(self):
        return written(self.err)

    def stdout(self):
        return written(self.out)

    def signal(self, sig):
        self.process.send_signal(sig)

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait(timeout=10)
        self.out.close()
        self.err.close()


# The first display number to try, from $VELQUINE_TEST_DISPLAY_BASE; unset, Xvfb takes the
# first free number from :0. Runs side by side keep apart with bases far enough apart.
DISPLAY_BASE = os.environ.get("VELQUINE_TEST_DISPLAY_BASE", "")
DISPLAY_TRIES = 100


def _start_x_server(command, what):
    """An X server (`command`: the program, then its arguments) and its display's name, once
    it is ready: the first free number from DISPLAY_BASE up, or any the server picks without
    one."""
    base = int(DISPLAY_BASE) if DISPLAY_BASE else None
    numbers = [None] if base is None else range(base, base + DISPLAY_TRIES)
    for number in numbers:
        read_fd, write_fd = os.pipe()
        name = [] if number is None else [":%d" % number]
        server = subprocess.Popen(command[:1] + name + ["-displayfd", str(write_fd)] + command[1:],
                                  pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(write_fd)
        # The server writes the number once it listens; on a number in use it ends without a word.
        said = b""
        with os.fdopen(read_fd, "rb") as f:
            while not said.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    break
                said += chunk
        if said.endswith(b"\n"):
            return server, ":" + said.decode().strip()
        server.wait(timeout=30)
    raise RuntimeError(what + " did not start" +
                       (" on any display from :%s up" % DISPLAY_BASE if DISPLAY_BASE else ""))


class Session:
    """A display server of the tests' own, closed when the `with` block ends: close() stops the
    programs started on it (stop_programs) and then the server."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def stop_programs(self):
        for p in self.programs:
            p.stop()
        self.programs = []


class Display(Session):
    """An Xvfb server of its own, without reset, off the network."""

    def __init__(self, width=1024, height=768, depth=24, dpi=None, extra_screens=(), options=()):
        self.width, self.height = width, height
        self.home = tempfile.mkdtemp(prefix="velquine-screen-")
        screens = ["-screen", "0", "%dx%dx%d" % (width, height, depth)]
        for number, spec in enumerate(extra_screens, start=1):   # "WxHxD" each
            screens += ["-screen", str(number), spec]
        # `options`: more of Xvfb's, such as "-extension NAME" to leave one out.
        self._start_server(["Xvfb"] + screens + ["-nolisten", "tcp", "-noreset"] + list(options), "Xvfb")
        if dpi:
            self.env["QT_FONT_DPI"] = str(dpi)

    def _start_server(self, command, what):
        """Starts the X server `command` on a free display, with a home and a runtime folder in
        self.home for the programs run on it."""
        self.runtime_dir = os.path.join(self.home, "run")
        os.mkdir(self.runtime_dir, 0o700)
        self.server, self.name = _start_x_server(command, what)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        self.env.update({"DISPLAY": self.name, "XDG_RUNTIME_DIR": self.runtime_dir,
                         "HOME": self.home, "QT_QPA_PLATFORM": "xcb"})
        self.programs = []

    def close(self):
        self.stop_programs()
        end_process(self.server)
        shutil.rmtree(self.home, ignore_errors=True)

    def run(self, *args, **kwargs):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                              timeout=kwargs.pop("timeout", 30), **kwargs)

    def start(self, *args, env=None, prefix=None, program=None):
        """Starts the built program (or a copy of it) with these arguments."""
        program = Program(self, args, env=env, prefix=prefix, program=program)
        self.programs.append(program)
        return program

    def set_desktop(self, picture, wallpaper=None, displayed=True):
        """Lays `picture` on the root window; with `wallpaper` (a property name such as
        _XROOTPMAP_ID), the root also names it as the desktop's wallpaper, and with displayed
        false only names it."""
        options = []
        if wallpaper:
            options = ["--wallpaper" if displayed else "--wallpaper-only", wallpaper]
        with tempfile.NamedTemporaryFile(suffix=".ppm") as tmp:
            picture.write_ppm(tmp.name)
            self.run(_tool("xdesk"), *options, tmp.name).check_returncode()

    def screenshot(self):
        with tempfile.NamedTemporaryFile(suffix=".ppm") as tmp:
            self.run(_tool("xshot"), tmp.name).check_returncode()
            return Picture.read_ppm(tmp.name)

    def xdotool(self, *args):
        return self.run("xdotool", *args)

    def find_windows(self, name):
        """Ids of the mapped windows whose name is exactly `name`."""
        result = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % name)
        return [int(w) for w in result.stdout.split()]

    def wait_for_window(self, name, timeout=20.0):
        return wait_until(lambda: self.find_windows(name), timeout, what="window " + name)[0]

    def geometry(self, window):
        """(x, y, width, height) of a window, from xwininfo."""
        out = self.run("xwininfo", "-id", str(window)).stdout
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def move_pointer(self, x, y):
        self.xdotool("mousemove", str(x), str(y)).check_returncode()

    def wait_for_screen(self, predicate, timeout=20.0, what="the screen"):
        """The first screenshot for which predicate(shot) holds."""
        def check():
            shot = self.screenshot()
            return shot if predicate(shot) else None
        return wait_until(check, timeout, interval=0.1, what=what)


# The settings box's web-site button: the program runs in a network namespace of its own, so
# that whether the machine is connected is up to the test.
OFFLINE = ["unshare", "--net", "--"]
# A default route through the namespace's loopback interface: up, and going nowhere.
ONLINE = ["unshare", "--net", "--", "sh", "-c",
          'ip link set lo up && ip route add default dev lo && exec "$0" "$@"']

_BROWSER = """#!/bin/sh
env > "$0.env"
printf '%s\\n' "$@" > "$0.tmp" && mv "$0.tmp" "$0.args"
"""

# xdg-open looks for a desktop environment before it falls back to $BROWSER.
_DESKTOP_VARIABLES = ["XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                      "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG", "DESKTOP"]


class BrowserStandIn:
    """The desktop's web browser, as the real xdg-open finds it with no desktop environment
    to ask: $BROWSER, here a script that records its arguments. `env` holds what a program
    must be started with for its pages to go there.

        with BrowserStandIn() as browser:
            program = display.start("/C", env=browser.env)
            ...
            assert browser.wait_for_arguments() == [URL]
    """

    def __init__(self):
        self._scratch = tempfile.mkdtemp(prefix="velquine-browser-")
        self._script = os.path.join(self._scratch, "browser")
        with open(self._script, "w") as f:
            f.write(_BROWSER)
        os.chmod(self._script, 0o700)
        empty = os.path.join(self._scratch, "empty")
        os.mkdir(empty)
        self.env = {name: "" for name in _DESKTOP_VARIABLES}
        # A bus address that leads nowhere keeps D-Bus from starting a session bus of its own.
        self.env.update({"BROWSER": self._script, "XDG_DATA_DIRS": empty, "XDG_CONFIG_DIRS": empty,
                         "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(empty, "no-bus")})

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        shutil.rmtree(self._scratch, ignore_errors=True)

    def wait_for_arguments(self, timeout=30.0):
        """The arguments the browser was started with, once it has been."""
        recorded = self._script + ".args"
        wait_until(lambda: os.path.exists(recorded), timeout, what="the browser started")
        with open(recorded) as f:
            return f.read().splitlines()

    def environment(self):
        """The environment the browser was started with (once wait_for_arguments returned)."""
        with open(self._script + ".env") as f:
            return dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
