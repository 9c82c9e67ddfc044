# SPDX-License-Identifier: MIT
"""`bench/run --wayland`: velquine's running costs on headless sway, KWin and mutter at
1,920 x 1,080, beside the Wayland floor program's (bench/wl_floor.cpp), measured in the same
compositor in turn: the program's CPU, the compositor's meanwhile, wake-ups, peak RSS and its
growth, and the pixels each frame damages (from a short run of each under WAYLAND_DEBUG=1).

The harnesses are the Wayland tests' own (tests/wayland/sway_session.py, kwin_session.py,
mutter_session.py);
the process measures are bench/run's, passed in as `kernel` (Sample, usage, peak_rss_kb)."""

import os
import re
import statistics
import subprocess
import sys
import time

WIDTH, HEIGHT = 1920, 1080
CPU_TO_FLOOR = 1.5
COMPOSITOR_TO_FLOOR = 1.3
WAKEUPS_PER_S = 50
# The floor's picture: the least a frame must damage.
FLOOR_PICTURE = 300 * 300
SETTLE_S = 3
DEBUG_S = 3


NAMES = {"sway": "sway", "kwin": "KWin", "mutter": "mutter"}


def _sessions(repo):
    sys.path.insert(0, os.path.join(repo, "tests", "wayland"))
    import kwin_session
    import mutter_session
    import sway_session
    return sway_session, kwin_session, mutter_session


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


def _start(session, program, args, env):
    if hasattr(session, "swaymsg"):
        return session.start(program, list(args), env=env)
    if hasattr(session, "mutter"):
        return _MutterProgram(session.start(session._copy(program), *args, env=env))
    return session.start(program, *args, env=env)


def _rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))


def _started(process, saver, wait_until):
    """Once the program is past its start-up: the saver's first frame is on the window (its
    own trace says so), the floor's a moment after its exec."""
    if saver:
        wait_until(lambda: "velquine-trace: paint" in process.stderr() or not process.running(),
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


def running_cost(kernel, session, server_pid, program, args, saver, seconds, wait_until):
    env = {"QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": None, "VELQUINE_TRACE_STARTUP": "1"}
    process = _start(session, program, args, env)
    try:
        _started(process, saver, wait_until)
        a, c = kernel.Sample(process.pid), kernel.Sample(server_pid)
        rss = _rss_kb(process.pid)
        time.sleep(seconds)
        b, d = kernel.Sample(process.pid), kernel.Sample(server_pid)
        growth = (_rss_kb(process.pid) - rss) / 1024 * 60 / seconds
        peak = kernel.peak_rss_kb(process.pid) / 1024
    finally:
        _stop(process)
    cpu, wakeups, involuntary, by_thread, _ = kernel.usage(a, b)
    return {"cpu": cpu, "server": kernel.usage(c, d)[0], "wakeups": wakeups,
            "involuntary": involuntary, "threads": by_thread, "rss": peak, "growth": growth}


REQUEST = re.compile(r"-> (wl_surface@\d+)\.(damage|damage_buffer|commit|attach)\(([^)]*)\)")


def damage_per_frame(session, program, args, saver, wait_until):
    """From WAYLAND_DEBUG's log of the requests: over the commits of the steady running, the
    median pixels damaged per commit (rectangles summed, overlaps counted twice), commits per
    second, and the share of commits that attach a new buffer."""
    env = {"QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": None, "VELQUINE_TRACE_STARTUP": "1",
           "WAYLAND_DEBUG": "client"}
    process = _start(session, program, args, env)
    try:
        _started(process, saver, wait_until)
        mark = len(process.stderr())
        time.sleep(DEBUG_S)
        log = process.stderr()[mark:]
    finally:
        _stop(process)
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
    return {"damage": statistics.median(areas), "commits": len(areas) / DEBUG_S,
            "attached": attached / len(areas)}


def measure(kernel, repo, build, compositor, seconds, runs, log):
    sway_session, kwin_session, mutter_session = _sessions(repo)
    wait_until = sway_session.wait_until
    velquine = os.path.join(build, "velquine")
    floor = os.path.join(build, "bench", "velquine_bench_wl_floor")
    programs = {"velquine": (velquine, ["/S"], True), "floor": (floor, [], False)}
    if compositor == "sway":
        session = sway_session.Sway([sway_session.Output("%dx%d" % (WIDTH, HEIGHT), (0, 0),
                                                         (0x33, 0x66, 0x99))])
    elif compositor == "kwin":
        session = kwin_session.KWin(outputs=1, width=WIDTH, height=HEIGHT)
    else:
        session = mutter_session.Mutter(monitors=["%dx%d" % (WIDTH, HEIGHT)])
    results = {key: [] for key in programs}
    with session:
        server = session.mutter if compositor == "mutter" else session.server
        for run in range(runs):
            for key, (program, args, saver) in programs.items():
                log("%s: running cost of %s, run %d" % (compositor, key, run + 1))
                results[key].append(running_cost(kernel, session, server.pid, program,
                                                 args, saver, seconds, wait_until))
        medians = {}
        for key, (program, args, saver) in programs.items():
            runs_of = results[key]
            m = {k: statistics.median(r[k] for r in runs_of) for k in runs_of[0] if k != "threads"}
            names = set().union(*(r["threads"] for r in runs_of))
            m["threads"] = {n: statistics.median(r["threads"].get(n, 0) for r in runs_of)
                            for n in names}
            log("%s: damage per frame of %s" % (compositor, key))
            m.update(damage_per_frame(session, program, args, saver, wait_until))
            medians[key] = m
    return medians


def table(results):
    """The markdown table: one column per compositor."""
    names = list(results)
    rows = []

    def num(v, digits=1):
        return format(v, ",.%df" % digits)

    def row(name, fmt, budget="", met=None):
        cells = [fmt(results[c]) for c in names]
        rows.append([name] + cells + [budget, "" if met is None else met])

    def sub(name):
        return "&nbsp;&nbsp;" + name

    def every(test):
        """"yes" where every compositor meets it; else which do and which do not."""
        met = {c: test(results[c]) for c in names}
        if all(met.values()):
            return "yes"
        said = lambda ok: ", ".join(NAMES[c] for c in names if met[c] == ok)
        return "; ".join(part for part in ("yes: " + said(True) if any(met.values()) else "",
                                           "**no**: " + said(False)) if part)

    ratio = lambda r: r["velquine"]["cpu"] / r["floor"]["cpu"]
    row("CPU of velquine (% of one core)", lambda r: num(r["velquine"]["cpu"], 2),
        "≤ %.1f × the floor program's" % CPU_TO_FLOOR, every(lambda r: ratio(r) <= CPU_TO_FLOOR))
    row(sub("floor program (%)"), lambda r: num(r["floor"]["cpu"], 2))
    row(sub("ratio"), lambda r: num(ratio(r), 2))
    ratio_c = lambda r: r["velquine"]["server"] / r["floor"]["server"]
    row("Compositor meanwhile, under velquine (%)", lambda r: num(r["velquine"]["server"], 2),
        "≤ %.1f × under the floor program" % COMPOSITOR_TO_FLOOR,
        every(lambda r: ratio_c(r) <= COMPOSITOR_TO_FLOOR))
    row(sub("under the floor program (%)"), lambda r: num(r["floor"]["server"], 2))
    row(sub("ratio"), lambda r: num(ratio_c(r), 2))
    # A wake-up is a voluntary switch: a thread that slept and is woken. A preemption
    # (involuntary) follows the machine's load, not the program, and is shown apart.
    woken = lambda r, who: r[who]["wakeups"] - r[who]["involuntary"]
    row("Wake-ups of velquine, all threads (per s)", lambda r: num(woken(r, "velquine")),
        "≤ %d" % WAKEUPS_PER_S, every(lambda r: woken(r, "velquine") <= WAKEUPS_PER_S))
    row(sub("by thread, preemptions included"), lambda r: ", ".join(
        "%s %s" % (n, num(v)) for n, v in sorted(r["velquine"]["threads"].items(),
                                                 key=lambda t: -t[1]) if v >= 0.5))
    row(sub("preemptions besides (per s)"), lambda r: num(r["velquine"]["involuntary"]))
    row(sub("floor program: wake-ups / preemptions (per s)"),
        lambda r: "%s / %s" % (num(woken(r, "floor")), num(r["floor"]["involuntary"])))
    row("Pixels damaged per frame, velquine (median)", lambda r: num(r["velquine"]["damage"], 0),
        "the changed rectangle: ≤ the floor's picture, %s" % format(FLOOR_PICTURE, ","),
        every(lambda r: 0 < r["velquine"]["damage"] <= FLOOR_PICTURE))
    row(sub("commits per second / with a new buffer attached (share)"),
        lambda r: "%s / %s" % (num(r["velquine"]["commits"]), num(r["velquine"]["attached"], 2)))
    row(sub("floor program: pixels, commits per second / attached"),
        lambda r: "%s, %s / %s" % (num(r["floor"]["damage"], 0), num(r["floor"]["commits"]),
                                   num(r["floor"]["attached"], 2)))
    row("Peak RSS of velquine (MB)", lambda r: num(r["velquine"]["rss"]))
    row(sub("floor program (MB)"), lambda r: num(r["floor"]["rss"]))
    row(sub("one full-screen buffer, width × height × 4 bytes (MB)"),
        lambda r: num(WIDTH * HEIGHT * 4 / 2**20))
    row("RSS growth of velquine while it runs (MB a minute)", lambda r: num(r["velquine"]["growth"], 2))
    row(sub("floor program (MB a minute)"), lambda r: num(r["floor"]["growth"], 2))

    head = ["Measure"] + ["headless %s, 1,920 × 1,080" % NAMES[c] for c in names] + ["Budget", "Met"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    return "\n".join(lines)
