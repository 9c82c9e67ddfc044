# SPDX-License-Identifier: MIT
"""What the watcher (velquine --idle) costs while it waits: bench/run --idle.

The watcher stays in the session for as long as the user is logged in, so all it may cost is
the events that tell it the user went idle or came back. It is measured (its threads'
time and wake-ups) over the same seconds in two states on each desktop:
- while the user works: a pointer move every tenth of a second, the watcher's time shorter
  than the measure (the saver never coming shows that the moves reached the desktop);
- while the saver it started runs: no input, the saver drawing 50 frames a second.
The budget is zero wake-ups in both: neither state sends it anything it must handle."""

import os
import statistics
import subprocess
import time

from harness import ChildCensus, Display, children, wait_until  # bench/run puts tests/screen on the path
from wayland_costs import NAMES, ONE, Session, version

WORKING_IDLE_S = 2
SAVER_IDLE_S = 1
MOVE_EVERY_S = 0.1
SETTLE_S = 2


def _children(pid):
    return [p for p, (state, _) in children(pid).items() if state != "Z"]


class _X11:
    """An Xvfb with no saver host: the watcher asks the X server's own saver."""

    def __init__(self):
        self.display = Display(1024, 768)
        self.display.run("xset", "s", "600", "600").check_returncode()
        self.wait_until = wait_until

    def start(self, command, env):
        # No session bus: the desktop is the X server alone, as the tests' own.
        bare = dict(env, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus", WAYLAND_DISPLAY=None)
        return self.display.start(*command[1:], env=bare)

    def program(self, path):
        return path

    def mover(self):
        return _Mover(lambda dx: self.display.move_pointer(500 + (3 if dx > 0 else 0), 400))

    def close(self):
        self.display.close()


class _Mover:
    """A pointer moved to and fro by 3 pixels: `nudge(dx)` moves it, `close()` lets it go."""

    def __init__(self, nudge, close=lambda: None):
        self.nudge, self.close, self.step = nudge, close, 3

    def move(self):
        self.step = -self.step
        self.nudge(self.step)


def _fake_pointer(s):
    """The compositor's own fake input: sway's virtual pointer, KWin's fake input, mutter's
    remote desktop."""
    if s.compositor == "mutter":
        device = s.session.input()
        return _Mover(lambda dx: device.motion(dx, 0), device.close)
    device = s.session.pointer() if s.compositor == "sway" else s.session.input()
    if s.compositor == "kwin":
        device.send("sleep 300")   # a new device's first event is an enter
    return _Mover(lambda dx: device.send("move %d 0" % dx), device.close)


def _session(repo, build, desktop):
    if desktop == "x11":
        return _X11()
    s = Session(repo, build, desktop, ONE)
    s.mover = lambda: _fake_pointer(s)
    return s


def _watcher(s, velquine, seconds):
    process = s.start([velquine, "--idle", str(seconds)], {"QT_QPA_PLATFORM": None})
    s.wait_until(lambda: "comes on after" in process.stderr() or not process.running(), 30,
                 what="the watcher's start")
    if not process.running():
        raise RuntimeError("the watcher ended: " + process.stderr()[-2000:])
    return process


def _end(process):
    savers = _children(process.pid)
    process.signal(15)
    process.wait(20)
    for pid in savers:
        try:
            os.kill(pid, 15)
        except ProcessLookupError:
            pass


def _measured(kernel, process, seconds, during=None):
    a = kernel.Sample(process.pid)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if during:
            during()
        time.sleep(MOVE_EVERY_S)
    return _count(kernel, a, kernel.Sample(process.pid))


def _count(kernel, a, b):
    cpu, wakeups, _, _, _ = kernel.usage(a, b)
    return {"cpu": cpu, "count": round(wakeups * (b.time - a.time))}


def measure(kernel, repo, build, desktop, seconds, runs, log):
    """The watcher's costs on one desktop, over `runs`: for "working", "saver" and "coming", the
    median CPU and each run's count of wake-ups."""
    velquine = os.path.join(build, "velquine")
    rounds = {"working": [], "saver": [], "coming": []}
    s = _session(repo, build, desktop)
    try:
        for run in range(runs):
            log("%s: the watcher while the user works, run %d" % (desktop, run + 1))
            mover = s.mover()
            mover.move()
            watcher = _watcher(s, s.program(velquine), WORKING_IDLE_S)
            try:
                with ChildCensus(watcher.pid) as census:
                    _measured(kernel, watcher, SETTLE_S, mover.move)
                    rounds["working"].append(_measured(kernel, watcher, seconds, mover.move))
                if census.most:
                    raise RuntimeError("the saver came while the user worked: the moves did not reach the desktop")
            finally:
                mover.close()
                _end(watcher)
            log("%s: the watcher while its saver runs, run %d" % (desktop, run + 1))
            watcher = _watcher(s, s.program(velquine), SAVER_IDLE_S)
            try:
                a = kernel.Sample(watcher.pid)
                saver = s.wait_until(lambda: _children(watcher.pid), 60, what="the saver")[0]
                time.sleep(SETTLE_S)
                coming = kernel.Sample(watcher.pid)
                rounds["coming"].append(_count(kernel, a, coming))
                result = _measured(kernel, watcher, seconds)
                if _children(watcher.pid) != [saver]:
                    raise RuntimeError("the saver did not run through the measure")
                rounds["saver"].append(result)
            finally:
                _end(watcher)
    finally:
        s.close()
    return {state: {"cpu": statistics.median(r["cpu"] for r in values), "counts": [r["count"] for r in values]}
            for state, values in rounds.items()}


def _name(desktop):
    if desktop == "x11":
        xvfb = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "xvfb"], capture_output=True, text=True).stdout
        return "Xvfb %s, the X server's saver" % xvfb.split(":")[-1].split("-")[0]
    return "headless %s %s" % (NAMES[desktop], version(desktop))


def table(results, seconds):
    desktops = list(results)
    lines = ["| Measure | %s | Budget | Met |" % " | ".join(_name(d) for d in desktops),
             "|---|%s---|---|" % ("---|" * len(desktops))]
    for state, what in (("working", "while the user works (a move every 0.1 s)"),
                        ("saver", "while the saver it started runs")):
        values = [results[d][state] for d in desktops]
        missed = [d for d, v in zip(desktops, values) if max(v["counts"])]
        verdict = "yes" if not missed else "**no**: " + ", ".join(NAMES.get(d, "X11") for d in missed)
        lines.append("| Wake-ups of the watcher %s, in %g s | %s | none | %s |" % (
            what, seconds, " | ".join(", ".join(str(c) for c in v["counts"]) for v in values), verdict))
        lines.append("| &nbsp;&nbsp;its CPU meanwhile (%% of one core) | %s |  |  |" % " | ".join(
            "%.3f" % v["cpu"] for v in values))
    lines.append("| &nbsp;&nbsp;for comparison, its wake-ups as the saver comes (the idle event, the saver's start) | %s |  |  |"
                 % " | ".join(", ".join(str(c) for c in results[d]["coming"]["counts"]) for d in desktops))
    return "\n".join(lines)
