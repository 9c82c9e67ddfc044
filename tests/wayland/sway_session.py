# SPDX-License-Identifier: MIT
"""What the Wayland tests share: a headless sway of their own, run as an ordinary user (sway
refuses root), with outputs of given sizes, places and colours; programs started on it;
windows found in its tree; screenshots with grim, keys with wtype, the pointer with the
tools' vpointer.

    with Sway([Output("1920x1080", (0, 0), (0x33, 0x66, 0x99))]) as sway:
        probe = sway.start(tool("wlprobe"), ["--title", "probe"], env={"QT_QPA_PLATFORM": "wayland"})
        window = sway.wait_for_window(title="probe")   # its output, fullscreen_mode, rect
        sway.keys("Escape")
        with sway.pointer() as p:
            p.move_to(10, 10)
            p.send("click left")
        shot = sway.screenshot("HEADLESS-1")

Waits are for conditions, with generous time limits: the machines are shared and slow.
sway 1.7 cannot take an output of its headless backend away again (see remove_output).
"""

import collections
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))
from harness import (Picture, Program, Session, as_user_prefix, end_process, ordinary_user,  # noqa: E402,F401
                     process_ended, wait_until)

# The build the tools come from: ctest's, else the one scripts/build makes.
BUILD = os.environ.get("VELQUINE_BUILD") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")


def tool(name):
    """A tool of tests/wayland/tools, from $VELQUINE_<NAME> or the build."""
    return os.environ.get("VELQUINE_" + name.upper()) or os.path.join(
        BUILD, "tests", "wayland", "velquine_" + name)


# resolution "WxH", position (x, y) in the layout, background colour (r, g, b), scale; its
# transform as sway names it ("normal", "90", "flipped-180", …).
Output = collections.namedtuple("Output", "resolution position colour scale transform",
                                defaults=(1, "normal"))

Window = collections.namedtuple("Window", "id app_id title pid output fullscreen_mode rect")


def _output_lines(name, output):
    x, y = output.position
    line = "output %s resolution %s position %d %d scale %g bg #%02x%02x%02x solid_color" % (
        (name, output.resolution, x, y, output.scale) + tuple(output.colour))
    if output.transform != "normal":
        line += " transform " + output.transform
    return line + "\n"


def logical_size(output):
    """The output's size in the layout: its mode turned as the output is, at its scale."""
    width, height = (int(v) for v in output.resolution.split("x"))
    if output.transform.endswith(("90", "270")):
        width, height = height, width
    return int(width / output.scale), int(height / output.scale)


class Sway(Session):
    """sway on its headless backend, Xwayland off, with the outputs given (HEADLESS-1, -2, …,
    in that order), each showing its colour once the context is entered; `config` is added to
    its configuration."""

    def __init__(self, outputs=(Output("1920x1080", (0, 0), (0x33, 0x66, 0x99)),), config=""):
        self.user = ordinary_user()
        self.prefix = as_user_prefix(self.user)
        self.programs = []
        self.server = None
        self.base = tempfile.mkdtemp(prefix="velquine-sway-")
        try:
            self._start(list(outputs), config)
        except BaseException:
            self.close()
            raise

    def _own(self, path, mode):
        os.chmod(path, mode)
        if os.getuid() == 0:
            os.chown(path, self.user.pw_uid, self.user.pw_gid)

    def _start(self, outputs, config):
        # The user reaches its own folders through the temporary folder's base.
        os.chmod(self.base, 0o755)
        self.home = os.path.join(self.base, "home")
        self.runtime_dir = os.path.join(self.base, "run")
        os.mkdir(self.home)
        os.mkdir(self.runtime_dir)
        self._own(self.home, 0o755)
        self._own(self.runtime_dir, 0o700)
        conf = os.path.join(self.base, "sway.conf")
        with open(conf, "w") as f:
            f.write("xwayland disable\ndefault_border normal\n")
            for number, output in enumerate(outputs, start=1):
                f.write(_output_lines("HEADLESS-%d" % number, output))
            f.write(config)
        os.chmod(conf, 0o644)
        self.log_path = os.path.join(self.base, "sway.log")
        self.env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": self.home,
                    "XDG_RUNTIME_DIR": self.runtime_dir, "LANG": "C.UTF-8"}
        server_env = dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                          WLR_RENDERER="pixman")
        with open(self.log_path, "wb") as log:
            self.server = subprocess.Popen(self.prefix + ["sway", "-c", conf], env=server_env,
                                           stdin=subprocess.DEVNULL, stdout=log, stderr=log)

        def sockets():
            if self.server.poll() is not None:
                raise RuntimeError("sway ended at start:\n" + self.log())
            names = os.listdir(self.runtime_dir)
            wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (wayland[0], ipc[0]) if wayland and ipc else None
        # sway picks the socket's name itself (wayland-1 in a fresh folder).
        wayland, ipc = wait_until(sockets, 30, what="sway's sockets")
        self.env["WAYLAND_DISPLAY"] = wayland
        self.env["SWAYSOCK"] = os.path.join(self.runtime_dir, ipc)
        wait_until(lambda: self.swaymsg("-t", "get_version", check=False).returncode == 0, 30,
                   what="sway's IPC")
        self.output_specs = {"HEADLESS-1": outputs[0]}
        for output in outputs[1:]:
            self._add_output(output, configured=True)
        for name in self.output_specs:
            self.wait_for_colour(name)

    def close(self):
        self.stop_programs()
        if self.server:
            end_process(self.server)
        # swaybg and whatever else sway started end with its socket; remove what remains.
        shutil.rmtree(self.base, ignore_errors=True)

    def log(self):
        """What sway wrote so far."""
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def run(self, *args, timeout=30, check=True):
        """A program run to its end as the user, on this sway; its output as text."""
        result = subprocess.run(self.prefix + list(args), env=self.env, capture_output=True,
                                text=True, timeout=timeout, stdin=subprocess.DEVNULL)
        if check and result.returncode != 0:
            raise RuntimeError("%s failed (%d): %s%s" % (args[0], result.returncode, result.stdout,
                                                        result.stderr))
        return result

    def swaymsg(self, *args, check=True):
        return self.run("swaymsg", *args, check=check)

    def start(self, program, args=(), env=None):
        """Starts a program as the user with WAYLAND_DISPLAY set and DISPLAY not; its output
        is kept (Program.stdout(), stderr()). `env` adds to the environment; None removes."""
        full = {"DISPLAY": None}
        full.update(env or {})
        started = Program(self, list(args), env=full, prefix=self.prefix, program=program)
        self.programs.append(started)
        return started

    # Outputs

    def outputs(self):
        """sway's outputs, by name: {"rect": …, "active": …, …} as get_outputs gives them."""
        return {o["name"]: o for o in json.loads(self.swaymsg("-t", "get_outputs").stdout)}

    def layout(self):
        """The box (x0, y0, x1, y1) around the active outputs, which absolute moves span."""
        rects = [o["rect"] for o in self.outputs().values() if o["active"]]
        return (min(r["x"] for r in rects), min(r["y"] for r in rects),
                max(r["x"] + r["width"] for r in rects), max(r["y"] + r["height"] for r in rects))

    def _add_output(self, output, configured=False):
        before = set(self.outputs())
        self.swaymsg("create_output")
        name = wait_until(lambda: sorted(set(self.outputs()) - before), what="a new output")[0]
        if not configured:
            self.swaymsg(_output_lines(name, output).strip())
        # sway's rectangles are logical: the mode, turned, divided by the scale.
        width, height = logical_size(output)
        want = {"x": output.position[0], "y": output.position[1], "width": width, "height": height}
        wait_until(lambda: self.outputs()[name]["rect"] == want, what="output %s placed" % name)
        self.output_specs[name] = output
        return name

    def create_output(self, resolution, position, colour, scale=1):
        """Adds a headless output; its name once it is placed and shows its colour."""
        name = self._add_output(Output(resolution, tuple(position), tuple(colour), scale))
        self.wait_for_colour(name)
        return name

    def remove_output(self, name):
        """Takes an output away. sway 1.7 has no `output NAME unplug`, and on its headless
        backend `output NAME disable` fails ("Failed to commit output" in its log): this
        raises then, rather than let a test believe the output is gone."""
        self.swaymsg("output", name, "disable")
        try:
            wait_until(lambda: not self.outputs()[name]["active"], 5, what="output %s off" % name)
        except TimeoutError:
            raise RuntimeError("sway cannot take output %s away on its headless backend" % name)

    def wait_for_colour(self, name, timeout=30):
        """Waits until the output's corners show the colour it was given (swaybg draws it)."""
        colour = tuple(self.output_specs[name].colour)

        def shown():
            shot = self.screenshot(name)
            corners = [(0, 0), (shot.width - 1, 0), (0, shot.height - 1),
                       (shot.width - 1, shot.height - 1)]
            return all(shot.pixel(x, y) == colour for x, y in corners)
        wait_until(shown, timeout, interval=0.1, what="output %s in its colour" % name)

    # The tree

    def tree(self):
        return json.loads(self.swaymsg("-t", "get_tree").stdout)

    def windows(self, app_id=None, title=None):
        """The clients' windows (tiled, floating, full screen) matching app_id and title."""
        found = []

        def walk(node, output):
            if node.get("type") == "output":
                output = node["name"]
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                window = Window(node["id"], node.get("app_id"), node.get("name"), node["pid"],
                                output, node.get("fullscreen_mode", 0), node["rect"])
                if (app_id is None or window.app_id == app_id) and (
                        title is None or window.title == title):
                    found.append(window)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, output)
        walk(self.tree(), None)
        return found

    def wait_for_window(self, app_id=None, title=None, timeout=30):
        return wait_until(lambda: self.windows(app_id, title), timeout,
                          what="window app_id=%s title=%s" % (app_id, title))[0]

    # Pictures and input

    def screenshot(self, output=None):
        """grim's picture of one output, or of the whole layout; the cursor is in it."""
        path = os.path.join(self.home, "shot.ppm")
        self.run("grim", "-t", "ppm", *(["-o", output] if output else []), path)
        try:
            return Picture.read_ppm(path)
        finally:
            os.unlink(path)

    def wait_for_screen(self, predicate, output=None, timeout=30, what="the screen"):
        """The first screenshot for which predicate(shot) holds."""
        def check():
            shot = self.screenshot(output)
            return shot if predicate(shot) else None
        return wait_until(check, timeout, interval=0.1, what=what)

    def keys(self, *names):
        """Presses and releases each key (xkb names: Escape, a, Return) in turn. wtype's pause
        first: its keyboard is new, and a press sent at once can reach a client before the
        keyboard does, so that only the release arrives."""
        command = ["wtype"]
        for name in names:
            command += ["-s", "200", "-k", name]
        self.run(*command)

    def pointer(self):
        """A virtual pointer held for a case: `with sway.pointer() as p: p.send("move 5 0")`."""
        return Pointer(self)


class Pointer:
    """vpointer, connected: each command is executed and answered before send returns."""

    def __init__(self, sway):
        self.sway = sway
        self.process = subprocess.Popen(sway.prefix + [tool("vpointer")], env=sway.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self._expect("ready")

    def _expect(self, word, timeout=30):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        line = self.process.stdout.readline().decode().strip() if ready else ""
        if line != word:
            self.process.kill()
            raise RuntimeError("vpointer: %s" % (self.process.stderr.read().decode() or
                                                 "no answer"))

    def send(self, *commands):
        for command in commands:
            self.process.stdin.write((command + "\n").encode())
            self.process.stdin.flush()
            self._expect("ok")

    def move_to(self, x, y):
        """An absolute move to (x, y) of the layout."""
        x0, y0, x1, y1 = self.sway.layout()
        self.send("abs %d %d %d %d" % (x - x0, y - y0, x1 - x0, y1 - y0))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
