# SPDX-License-Identifier: MIT
"""`bench/run --wayland`: velquine's costs on headless sway, KWin and mutter, each beside the
least that does its work, measured in the same run: its CPU, the compositor's meanwhile and
its wake-ups beside the Wayland floor program's (bench/wl_floor.cpp), its peak RSS on one
output and on layouts of several, the pixels each frame damages (from a short run of each
under WAYLAND_DEBUG=client), what a frame runs (callgrind), and the time from its exec to
every output covered beside a minimal Qt full-screen window's (bench/minimal_qt.cpp
--full-screen), watched by bench/wl_cover.cpp.

The harnesses are the Wayland tests' own (tests/wayland/sway_session.py, kwin_session.py,
mutter_session.py); the process measures are bench/run's, passed in as `kernel` (Sample, usage,
peak_rss_kb)."""

import contextlib
import os
import re
import statistics
import subprocess
import sys
import time

from frame_touch import frame_touch

WIDTH, HEIGHT = 1920, 1080
# The desktop laid under every run, plain: the saver's tint changes each of its channels, and
# neither the floor's backdrop nor the minimal Qt window's colour is it, so that an output
# still showing it is one not yet covered.
DESKTOP = (0x66, 0x66, 0x66)

# Budgets, as ratios to what runs beside velquine in the same run.
CPU_TO_FLOOR = 1.3
COMPOSITOR_TO_FLOOR = 1.1
WAKEUPS_TO_FLOOR = 1.2
RSS_ONE_OUTPUT_MB = 40
RSS_SEVERAL_MB = 35          # plus one full-screen buffer per output
COVER_TO_QT = {"sway": 1.3, "kwin": 1.6, "mutter": 1.6}
# The saver's picture: the least a frame must damage.
PICTURE = 213 * 307
SETTLE_S = 3
DEBUG_S = 3
# Headless mutter 43 grows by some 400 MB a second under any client that commits frames, and
# keeps it: each of its runs gets a mutter of its own, started afresh, and at most this long.
MUTTER_S = 5

NAMES = {"sway": "sway", "kwin": "KWin", "mutter": "mutter"}
PACKAGES = {"sway": "sway", "kwin": "kwin-wayland", "mutter": "mutter"}
# Layouts of several outputs, (width, height, scale) each in device pixels, left to right.
# KWin's virtual backend gives all its outputs one scale and mutter's virtual monitors have
# none, so a mixed layout is sway's alone.
ONE = [(WIDTH, HEIGHT, 1)]
SEVERAL = {
    "sway": [[(1920, 1080, 1), (1920, 1080, 1)], [(1920, 1080, 1), (3840, 2160, 2)]],
    "kwin": [[(1920, 1080, 1), (1920, 1080, 1)]],
    "mutter": [[(1920, 1080, 1), (1920, 1080, 1)]],
}


def layout_name(layout):
    """"2 × 1,920 × 1,080", "1,920 × 1,080 + 3,840 × 2,160 at scale 2"."""
    one = lambda o: "%s × %s%s" % (format(o[0], ","), format(o[1], ","),
                                   " at scale %g" % o[2] if o[2] != 1 else "")
    if len(set(layout)) == 1:
        return "%d × %s" % (len(layout), one(layout[0]))
    return " + ".join(one(o) for o in layout)


def buffers_mb(layout):
    return sum(w * h * 4 for w, h, _ in layout) / 2**20


def version(compositor):
    """The compositor's version as its package gives it ("1.7", "5.27.5", "43.8")."""
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", PACKAGES[compositor]],
                         capture_output=True, text=True).stdout
    m = re.match(r"(?:\d+:)?([\d.]+?)(?:[-+~]|$)", out)
    return m.group(1) if m else "?"


# Sessions ---------------------------------------------------------------------------------------

def _modules(repo):
    sys.path.insert(0, os.path.join(repo, "tests", "wayland"))
    import kwin_session
    import mutter_session
    import sway_session
    return sway_session, kwin_session, mutter_session


class Session:
    """A compositor on its headless backend with `layout`, the plain desktop laid, and what the
    measures ask of it, alike on the three: start a program, run one to its end, the
    compositor's process, the way to watch the outputs."""

    def __init__(self, repo, build, compositor, layout):
        self.compositor, self.build = compositor, build
        sway_session, kwin_session, mutter_session = _modules(repo)
        self.wait_until = sway_session.wait_until
        self.stack = contextlib.ExitStack()
        try:
            self._open(sway_session, kwin_session, mutter_session, layout)
        except BaseException:
            self.stack.close()
            raise

    def _open(self, sway_session, kwin_session, mutter_session, layout):
        hexa = "%02x%02x%02x" % DESKTOP
        if self.compositor == "sway":
            outputs, x = [], 0
            for w, h, scale in layout:
                outputs.append(sway_session.Output("%dx%d" % (w, h), (x, 0), DESKTOP, scale))
                x += w // scale
            self.session = self.stack.enter_context(sway_session.Sway(outputs))
            self.server, self.watch = self.session.server, "screencopy"
        elif self.compositor == "kwin":
            w, h, scale = layout[0]
            self.session = self.stack.enter_context(
                _kwin_class(kwin_session)(outputs=len(layout), width=w // scale, height=h // scale, scale=scale))
            self.server, self.watch = self.session.server, "kwin"
            desk = self.session.start(self.tool("qtdesk"), hexa, env={"QT_QPA_PLATFORM": "wayland"})
            self.wait_until(lambda: "ready" in desk.stdout() or not desk.running(), 60, what="the desktop")
        else:
            self.session = self.stack.enter_context(
                mutter_session.Mutter(monitors=["%dx%d" % (w, h) for w, h, _ in layout]))
            self.server, self.watch = self.session.mutter, "mutter"
            self.session.start(self.tool("qtdesk"), hexa).wait_for_line("ready")

    def close(self):
        self.stack.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def tool(self, name):
        path = os.path.join(self.build, "tests", "wayland", "velquine_" + name)
        return self.session._copy(path) if self.compositor == "mutter" else path

    def program(self, path):
        """The path the session's user runs `path` by (mutter's harness copies it)."""
        return self.session._copy(path) if self.compositor == "mutter" else path

    def env(self):
        return self.session.env

    def start(self, command, env):
        program, args = self.program(command[0]), command[1:]
        if self.compositor == "sway":
            return self.session.start(program, list(args), env=env)
        if self.compositor == "mutter":
            return _MutterProgram(self.session.start(program, *args, env=env))
        return self.session.start(program, *args, env=env)

    def run(self, *command, timeout=120):
        result = self.session.run(*command, timeout=timeout)
        if result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (os.path.basename(command[0]), result.stderr[-2000:]))
        return result.stdout


def _kwin_class(kwin_session):
    """The harness's KWin; while the harness still waits for ScreenShot2, which KWin 6 without
    a GPU (QPainter compositing) never offers, one that waits for KWin's Scripting interface
    instead, all the bench asks of KWin's D-Bus."""
    if hasattr(kwin_session, "_kwin_major"):
        return kwin_session.KWin

    class KWin(kwin_session.KWin):
        def _start(self, outputs, width, height, scale, checks):
            self.session_bus("bus")
            env = dict(self.env, KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1", KWIN_WAYLAND_NO_PERMISSION_CHECKS="1")
            self.server = subprocess.Popen(
                self.prefix + [self.kwin_binary, "--virtual", "--output-count", str(outputs), "--width", str(width),
                               "--height", str(height), "--scale", str(scale), "--socket", kwin_session.SOCKET,
                               "--no-lockscreen"],
                env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)

            def up():
                if self.server.poll() is not None:
                    raise RuntimeError("KWin ended: " + self.kwin_log())
                scripting = self.run("gdbus", "introspect", "--session", "--dest", "org.kde.KWin",
                                     "--object-path", "/Scripting")
                return os.path.exists(os.path.join(self.runtime_dir, kwin_session.SOCKET)) and \
                    "org.kde.kwin.Scripting" in scripting.stdout
            kwin_session.wait_until(up, timeout=60, interval=0.2, what="KWin")
            self.env.update({"WAYLAND_DISPLAY": kwin_session.SOCKET, "QT_QPA_PLATFORM": "wayland"})
    return KWin


class _MutterProgram:
    """A client of the mutter harness, seen as the other harnesses' programs are."""

    def __init__(self, client):
        self.client, self.pid = client, client.process.pid

    def stderr(self):
        return self.client.stderr()

    def running(self):
        return self.client.process.poll() is None

    def signal(self, number):
        self.client.process.send_signal(number)

    def wait(self, timeout):
        return self.client.process.wait(timeout)


@contextlib.contextmanager
def _fresh_or(session, factory):
    """`session` itself; on mutter (session None) one of its own, closed after the run."""
    if session is not None:
        yield session
    else:
        with factory() as fresh:
            yield fresh


# Measures ---------------------------------------------------------------------------------------

ENV = {"QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": None, "VELQUINE_TRACE_STARTUP": "1"}


def _rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))


def _started(s, process, saver):
    """Once the program is past its start-up: the saver's first frame is on the window (its
    own trace says so), the others a moment after their exec."""
    if saver:
        s.wait_until(lambda: "velquine-trace: paint" in process.stderr() or not process.running(),
                     60, what="the saver's first frame")
    if not process.running():
        raise RuntimeError("the program ended early: " + process.stderr()[-2000:])
    time.sleep(SETTLE_S)


def _stop(process):
    process.signal(15)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        pass


FLOOR_COUNTS = re.compile(r"(\d+) frames, (\d+) into another buffer than the last, (\d+) of them with "
                          r"two held, (\d+) ticks with all held")


def running_cost(kernel, s, command, saver, seconds):
    process = s.start(command, ENV)
    try:
        _started(s, process, saver)
        a, c = kernel.Sample(process.pid), kernel.Sample(s.server.pid)
        rss, server_rss = _rss_kb(process.pid), _rss_kb(s.server.pid)
        time.sleep(seconds)
        b, d = kernel.Sample(process.pid), kernel.Sample(s.server.pid)
        growth = (_rss_kb(process.pid) - rss) / 1024 * 60 / seconds
        server_growth = (_rss_kb(s.server.pid) - server_rss) / 1024 / seconds
        peak = kernel.peak_rss_kb(process.pid) / 1024
    finally:
        _stop(process)
    cpu, wakeups, involuntary, by_thread, _ = kernel.usage(a, b)
    result = {"cpu": cpu, "server": kernel.usage(c, d)[0], "wakeups": wakeups,
              "involuntary": involuntary, "threads": by_thread, "rss": peak, "growth": growth,
              "server_growth": server_growth}
    counts = FLOOR_COUNTS.search(process.stderr())
    if counts:
        frames, other, two, none = (int(v) for v in counts.groups())
        result.update({"other": other / max(frames, 1), "two": two / max(frames, 1),
                       "none": none / max(frames + none, 1)})
    return result


# libwayland 1.21 names an object wl_surface@N, 1.23 wl_surface#N.
REQUEST = re.compile(r"-> (wl_surface[@#]\d+)\.(damage|damage_buffer|commit|attach)\(([^)]*)\)")


def damage_of(log, seconds):
    """From WAYLAND_DEBUG's log of the requests: over the commits, the median pixels damaged
    per commit (rectangles summed, overlaps counted twice), commits per second, and the share
    of commits that attach a buffer."""
    areas, attached, pending = [], 0, {}
    for line in log.splitlines():
        m = REQUEST.search(line)
        if not m:
            continue
        surface, request, values = m.groups()
        frame = pending.setdefault(surface, [0, False])
        if request == "attach":
            frame[1] = True
        elif request == "commit":
            if frame[0] or frame[1]:
                areas.append(frame[0])
                attached += frame[1]
            pending[surface] = [0, False]
        else:
            w, h = (int(v) for v in values.split(",")[2:4])
            frame[0] += max(0, w) * max(0, h)
    if not areas:
        return {"damage": 0.0, "commits": 0.0, "attached": 0.0}
    return {"damage": statistics.median(areas), "commits": len(areas) / seconds,
            "attached": attached / len(areas)}


def damage_per_frame(s, command, saver):
    process = s.start(command, dict(ENV, WAYLAND_DEBUG="client"))
    try:
        _started(s, process, saver)
        mark = len(process.stderr())
        time.sleep(DEBUG_S)
        log = process.stderr()[mark:]
    finally:
        _stop(process)
    return damage_of(log, DEBUG_S)


def _stripped(path):
    """A copy of the program at `path` without its symbols and debug sections, as installed."""
    copy = path + "-stripped"
    if not os.path.exists(copy) or os.path.getmtime(copy) < os.path.getmtime(path):
        subprocess.run(["strip", "-o", copy, path], check=True)
    return copy


def time_to_cover(s, command, env):
    """Milliseconds from the exec of `command` (with `env` added) to every output covered, and
    the watcher's uncertainty (how long the capture that saw it took)."""
    assignments = ["%s=%s" % item for item in env.items()]
    out = s.run(s.program(os.path.join(s.build, "bench", "velquine_bench_wl_cover")), s.watch,
                "/usr/bin/env", *assignments, s.program(command[0]), *command[1:])
    values = dict(line.split(None, 1) for line in out.splitlines())
    if values.get("cover-ms", "none") == "none":
        raise RuntimeError("%s never covered every output" % os.path.basename(command[0]))
    return float(values["cover-ms"]), float(values["capture-ms"])


def peak_rss(kernel, s, command, saver, env=None):
    process = s.start(command, dict(ENV, **(env or {})))
    try:
        _started(s, process, saver)
        return kernel.peak_rss_kb(process.pid) / 1024
    finally:
        _stop(process)


def touched(s, command, mutter):
    """What a frame of `command` runs, counted under callgrind as the session's user."""
    settle, seconds = (6.0, 4.0) if mutter else (8.0, 10.0)
    return frame_touch(s.env(), [s.program(command[0])] + command[1:], settle=settle, seconds=seconds,
                       prefix=s.session.prefix)


def _medians(runs_of):
    m = {k: statistics.median(r[k] for r in runs_of) for k in runs_of[0] if k != "threads"}
    names = set().union(*(r["threads"] for r in runs_of))
    m["threads"] = {n: statistics.median(r["threads"].get(n, 0) for r in runs_of) for n in names}
    return m


def measure(kernel, repo, build, compositor, seconds, runs, log):
    """Every measure on one compositor: {"velquine": …, "floor": …, "qt": …, "several": …}."""
    velquine = [os.path.join(build, "velquine"), "/S"]
    # Started as users start it: the package's copy is stripped, and a compositor that reads a
    # client's executable when it connects (KWin) reads the debug sections of a build's too.
    installed = [_stripped(os.path.join(build, "velquine")), "/S"]
    floor = [os.path.join(build, "bench", "velquine_bench_wl_floor")]
    qt = [os.path.join(build, "bench", "velquine_bench_minimal_qt"), "--full-screen"]
    qt_env = {"QT_QPA_PLATFORM": "wayland"}  # velquine chooses it itself
    mutter = compositor == "mutter"
    session = lambda layout=ONE: Session(repo, build, compositor, layout)
    if mutter:
        seconds = min(seconds, MUTTER_S)
    programs = {"velquine": (velquine, True), "floor": (floor, False)}
    results = {key: [] for key in programs}
    shared = None if mutter else session()
    try:
        for run in range(runs):
            for key, (command, saver) in programs.items():
                log("%s: running cost of %s, run %d" % (compositor, key, run + 1))
                with _fresh_or(shared, session) as s:
                    results[key].append(running_cost(kernel, s, command, saver, seconds))
        medians = {key: dict(_medians(r), rounds=r) for key, r in results.items()}
        for key, (command, saver) in programs.items():
            log("%s: damage per frame of %s" % (compositor, key))
            with _fresh_or(shared, session) as s:
                medians[key].update(damage_per_frame(s, command, saver))
            log("%s: what a frame of %s runs" % (compositor, key))
            with _fresh_or(shared, session) as s:
                medians[key]["touch"] = touched(s, command, mutter)
        log("%s: time to cover, velquine beside the minimal Qt window and the floor" % compositor)
        covers = {"velquine": [], "qt": [], "floor": []}
        with _fresh_or(shared, session) as s:
            for _ in range(runs):
                for key, command, env in (("velquine", installed, {}), ("qt", qt, qt_env), ("floor", floor, {})):
                    covers[key].append(time_to_cover(s, command, env))
        for key, values in covers.items():
            medians.setdefault(key, {})
            medians[key]["cover"] = statistics.median(v[0] for v in values)
            medians[key]["cover_rounds"] = [v[0] for v in values]
            medians[key]["capture"] = statistics.median(v[1] for v in values)
    finally:
        if shared:
            shared.close()
    medians["several"] = []
    for layout in SEVERAL[compositor]:
        log("%s: peak RSS on %s" % (compositor, layout_name(layout)))
        peaks = {"velquine": [], "floor": [], "qt": []}
        with session(layout) as s:
            for _ in range(runs):
                peaks["velquine"].append(peak_rss(kernel, s, velquine, True))
                peaks["floor"].append(peak_rss(kernel, s, floor, False))
                peaks["qt"].append(peak_rss(kernel, s, qt, False, qt_env))
        medians["several"].append((layout, {k: statistics.median(v) for k, v in peaks.items()}))
    medians["version"] = version(compositor)
    return medians


# The table --------------------------------------------------------------------------------------

def table(results):
    """The markdown table: one column per compositor."""
    names = list(results)
    rows = []

    def num(v, digits=1):
        return format(v, ",.%df" % digits)

    def row(name, fmt, budget="", met=None):
        cells = [fmt(results[c], c) for c in names]
        rows.append([name] + cells + [budget, "" if met is None else met])

    def sub(name):
        return "&nbsp;&nbsp;" + name

    def every(test, among=None):
        """"yes" where every compositor (of `among`) meets it; else which do and which do not."""
        among = among or names
        met = {c: test(results[c], c) for c in among}
        if all(met.values()):
            return "yes"
        said = lambda ok: ", ".join(NAMES[c] for c in among if met[c] == ok)
        return "; ".join(part for part in ("yes: " + said(True) if any(met.values()) else "",
                                           "**no**: " + said(False)) if part)

    v, f = "velquine", "floor"
    each = lambda r, who, key, digits: ", ".join(num(x[key], digits) for x in r[who]["rounds"])
    cpu = lambda r, c: r[v]["cpu"] / r[f]["cpu"]
    row("CPU of velquine (% of one core)", lambda r, c: num(r[v]["cpu"], 2),
        "≤ %.1f × the floor program's" % CPU_TO_FLOOR, every(lambda r, c: cpu(r, c) <= CPU_TO_FLOOR))
    row(sub("floor program (%)"), lambda r, c: num(r[f]["cpu"], 2))
    row(sub("ratio"), lambda r, c: num(cpu(r, c), 2))
    row(sub("in each round, velquine; the floor (%)"),
        lambda r, c: "%s; %s" % (each(r, v, "cpu", 2), each(r, f, "cpu", 2)))
    comp = lambda r, c: r[v]["server"] / r[f]["server"]
    row("Compositor meanwhile, under velquine (%)", lambda r, c: num(r[v]["server"], 2),
        "≤ %.1f × under the floor program" % COMPOSITOR_TO_FLOOR,
        every(lambda r, c: comp(r, c) <= COMPOSITOR_TO_FLOOR))
    row(sub("under the floor program (%)"), lambda r, c: num(r[f]["server"], 2))
    row(sub("ratio"), lambda r, c: num(comp(r, c), 2))
    row(sub("in each round, under velquine; under the floor (%)"),
        lambda r, c: "%s; %s" % (each(r, v, "server", 1), each(r, f, "server", 1)))
    row(sub("the compositor's RSS growth meanwhile in each round, under velquine; under the floor "
            "(MB a second)"),
        lambda r, c: "%s; %s" % (each(r, v, "server_growth", 0), each(r, f, "server_growth", 0)))
    # A wake-up is a voluntary switch: a thread that slept and is woken. A preemption
    # (involuntary) follows the machine's load, not the program, and is shown apart.
    woken = lambda r, who: r[who]["wakeups"] - r[who]["involuntary"]
    wake = lambda r, c: woken(r, v) / woken(r, f)
    row("Wake-ups of velquine, all threads (per s)", lambda r, c: num(woken(r, v)),
        "≤ %.1f × the floor program's" % WAKEUPS_TO_FLOOR, every(lambda r, c: wake(r, c) <= WAKEUPS_TO_FLOOR))
    row(sub("floor program (per s)"), lambda r, c: num(woken(r, f)))
    row(sub("ratio"), lambda r, c: num(wake(r, c), 2))
    row(sub("velquine by thread, preemptions included"), lambda r, c: ", ".join(
        "%s %s" % (n, num(x)) for n, x in sorted(r[v]["threads"].items(), key=lambda t: -t[1]) if x >= 0.5))
    row(sub("preemptions besides (per s): velquine / floor"),
        lambda r, c: "%s / %s" % (num(r[v]["involuntary"]), num(r[f]["involuntary"])))
    row(sub("a frame's instructions: velquine / floor"),
        lambda r, c: "%s / %s" % (num(r[v]["touch"]["instructions"], 0), num(r[f]["touch"]["instructions"], 0)))
    row(sub("code a frame runs, 64-byte lines (4 KB pages): velquine / floor"),
        lambda r, c: "%s / %s (%s / %s)" % (num(r[v]["touch"]["lines"], 0), num(r[f]["touch"]["lines"], 0),
                                            num(r[v]["touch"]["pages"], 0), num(r[f]["touch"]["pages"], 0)))
    row(sub("the floor's frames into another buffer than the last / of them with two held / "
            "ticks with all held (share)"),
        lambda r, c: "%s / %s / %s" % (num(r[f]["other"], 2), num(r[f]["two"], 2), num(r[f]["none"], 2)))
    row("Pixels damaged per frame, velquine (median)", lambda r, c: num(r[v]["damage"], 0),
        "the changed rectangle: ≤ the picture's, %s" % format(PICTURE, ","),
        every(lambda r, c: 0 < r[v]["damage"] <= PICTURE))
    row(sub("commits per second / with a buffer attached (share)"),
        lambda r, c: "%s / %s" % (num(r[v]["commits"]), num(r[v]["attached"], 2)))
    row(sub("floor program: pixels, commits per second / attached"),
        lambda r, c: "%s, %s / %s" % (num(r[f]["damage"], 0), num(r[f]["commits"]), num(r[f]["attached"], 2)))
    cover = lambda r, c: r[v]["cover"] / r["qt"]["cover"]
    row("Time to cover, exec to every output covered (ms)", lambda r, c: num(r[v]["cover"], 0),
        "≤ %s × the minimal Qt full-screen window's" % " / ".join(
            "%.1f (%s)" % (COVER_TO_QT[c], NAMES[c]) for c in names),
        every(lambda r, c: cover(r, c) <= COVER_TO_QT[c]))
    row(sub("minimal Qt full-screen window (ms)"), lambda r, c: num(r["qt"]["cover"], 0))
    row(sub("ratio"), lambda r, c: num(cover(r, c), 2))
    row(sub("in each round: velquine / minimal Qt window (ms)"), lambda r, c: ", ".join(
        "%s / %s" % (num(a, 0), num(b, 0)) for a, b in zip(r[v]["cover_rounds"], r["qt"]["cover_rounds"])))
    row(sub("floor program (ms)"), lambda r, c: num(r[f]["cover"], 0))
    row(sub("seen by"), lambda r, c: "KWin's window list" if c == "kwin" else
        "%s, %s ms a capture" % ("screencopy" if c == "sway" else "ScreenCast", num(r[v]["capture"], 0)))
    row("Peak RSS of velquine, one output of 1,920 × 1,080 (MB)", lambda r, c: num(r[v]["rss"]),
        "≤ %d" % RSS_ONE_OUTPUT_MB, every(lambda r, c: r[v]["rss"] <= RSS_ONE_OUTPUT_MB))
    row(sub("floor program (MB)"), lambda r, c: num(r[f]["rss"]))
    row(sub("one full-screen buffer, width × height × 4 bytes (MB)"), lambda r, c: num(WIDTH * HEIGHT * 4 / 2**20))
    layouts = []
    for c in names:
        for layout, _ in results[c]["several"]:
            if layout not in layouts:
                layouts.append(layout)
    for layout in layouts:
        def peak(r, who, layout=layout):
            return next((p[who] for l, p in r["several"] if l == layout), None)
        limit = RSS_SEVERAL_MB + buffers_mb(layout)
        measured = [c for c in names if peak(results[c], v) is not None]
        met = every(lambda r, c: peak(r, v) <= limit, measured)
        row("Peak RSS of velquine on %s (MB)" % layout_name(layout),
            lambda r, c: "—" if peak(r, v) is None else num(peak(r, v)),
            "≤ %d + one full-screen buffer per output, %s" % (RSS_SEVERAL_MB, num(limit)),
            met if len(measured) == len(names) else "%s (measured on %s only)" % (
                met, ", ".join(NAMES[c] for c in measured)))
        row(sub("floor program / minimal Qt full-screen window (MB)"),
            lambda r, c: "—" if peak(r, v) is None else "%s / %s" % (num(peak(r, f)), num(peak(r, "qt"))))
    row("RSS growth of velquine while it runs (MB a minute)", lambda r, c: num(r[v]["growth"], 2))
    row(sub("floor program (MB a minute)"), lambda r, c: num(r[f]["growth"], 2))

    head = ["Measure"] + ["headless %s %s, 1,920 × 1,080" % (NAMES[c], results[c]["version"]) for c in names] + \
        ["Budget", "Met"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    return "\n".join(lines)
