# SPDX-License-Identifier: MIT
"""bench/run --windows: velquine.scr beside the Win32 floor program (bench/windows), each
under Wine on an Xvfb of its own at 1,920 x 1,080, in interleaved rounds. For each: the CPU
of its process and of the Wine server meanwhile (% of one core), and their context switches
per second (every thread of both, voluntary and not); then, in one short run of each with
Wine's server traced, the requests the program makes of the server each second. Budgets:
velquine.scr's CPU (process plus server) within 1.2 x the floor's, its context switches
within 1.5 x. It reports; it is not a test."""

import datetime
import os
import re
import statistics
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(REPO, "build-windows")
SCR = os.path.join(BUILD, "velquine.scr")
FLOOR = os.path.join(BUILD, "bench", "windows", "velquine_bench_floor_win32.exe")
# The screen tests' X tools, as the Windows build makes them for this machine.
for tool in ("xdesk", "xshot", "xfocus"):
    os.environ["VELQUINE_" + tool.upper()] = os.path.join(BUILD, "screen-tools", "velquine_" + tool)
sys.path.insert(0, os.path.join(REPO, "tests", "wine"))
from wine_harness import Display, Picture, WinePrefix, wait_until  # noqa: E402

SIZE = (1920, 1080)
TICKS = os.sysconf("SC_CLK_TCK")
CPU_TO_FLOOR = 1.2
SWITCHES_TO_FLOOR = 1.5
FRAMES_PER_SECOND = 50  # the pace of both
TRACE_SECONDS = 4
# A request as Wine's server traces it ("0024: get_message( flags=... )"); its reply has
# " = " after the closing parenthesis.
REQUEST = re.compile(r"^[0-9a-f]{4}: (\w+)\(")
PROGRAMS = [("velquine.scr /s", SCR, ["/s"], "Velquine  Screen Saver"),
            ("Win32 floor", FLOOR, [], "velquine floor")]


def log(*words):
    print("bench:", *words, file=sys.stderr, flush=True)


def cpu_ticks(pid):
    """utime + stime of the whole process, in clock ticks."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def switches(pid):
    """Context switches of every thread of the process, voluntary and not."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def wine_server(prefix):
    """The pid of the Wine server of this prefix."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as f:
                if not f.read().strip().startswith("wineserver"):
                    continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if ("WINEPREFIX=%s" % prefix.path).encode() in f.read().split(b"\0"):
                    return int(entry)
        except (FileNotFoundError, PermissionError, ProcessLookupError):
            continue
    return None


def measure(wine, display, path, args, title, seconds):
    """(CPU % of the program, CPU % of the server, switches per second of both)."""
    display.move_pointer(SIZE[0] // 2, SIZE[1] // 2)
    program = wine.start(path, *args)
    wine.wait_for_window(title, program, timeout=60)
    time.sleep(2)  # past the start
    server = wait_until(lambda: wine_server(wine), what="the Wine server")
    before = (time.monotonic(), cpu_ticks(program.pid), cpu_ticks(server), switches(program.pid) + switches(server))
    time.sleep(seconds)
    after = (time.monotonic(), cpu_ticks(program.pid), cpu_ticks(server), switches(program.pid) + switches(server))
    wine.stop_programs()
    elapsed = after[0] - before[0]
    return (100.0 * (after[1] - before[1]) / TICKS / elapsed, 100.0 * (after[2] - before[2]) / TICKS / elapsed,
            (after[3] - before[3]) / elapsed)


def requests(wine, display, path, args, title, seconds):
    """The requests the program makes of Wine's server a second, each kind's count beside it,
    once past its start: WINEDEBUG=+server prints them on its stderr."""
    display.move_pointer(SIZE[0] // 2, SIZE[1] // 2)
    program = wine.start(path, *args, env={"WINEDEBUG": "+server"})
    wine.wait_for_window(title, program, timeout=60)
    time.sleep(2)  # past the start
    program.err.seek(0, os.SEEK_END)
    begin, started = program.err.tell(), time.monotonic()
    time.sleep(seconds)
    program.err.seek(0, os.SEEK_END)
    end, elapsed = program.err.tell(), time.monotonic() - started
    program.err.seek(begin)
    trace = program.err.read(end - begin).decode(errors="replace")
    wine.stop_programs()
    kinds = {}
    for line in trace.splitlines():
        found = REQUEST.match(line)
        if found and ") = " not in line:
            kinds[found.group(1)] = kinds.get(found.group(1), 0) + 1
    return sum(kinds.values()) / elapsed, {k: n / elapsed for k, n in kinds.items()}


def run(rounds, seconds):
    log("building in %s" % BUILD)
    if not os.path.exists(os.path.join(BUILD, "build.ninja")):
        subprocess.run(["cmake", "--preset", "windows"], cwd=REPO, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", "6", "--target", "velquine", "velquine_bench_floor_win32"],
                   check=True, stdout=subprocess.DEVNULL)
    figures = {name: [] for name, *_ in PROGRAMS}
    with Display(*SIZE) as display:
        display.set_desktop(Picture.filled(SIZE[0], SIZE[1], (200, 120, 60)))
        with WinePrefix(display) as wine:
            # The prefix's first programs start Wine's services, which work on for a few
            # seconds: a first run of the floor, unmeasured, lets them finish.
            log("warming up")
            measure(wine, display, FLOOR, [], PROGRAMS[1][3], 5)
            for round_number in range(rounds):
                for name, path, args, title in PROGRAMS:
                    log("round %d: %s" % (round_number + 1, name))
                    figures[name].append(measure(wine, display, path, args, title, seconds))
            for name, path, args, title in PROGRAMS:
                log("the requests of %s" % name)
                figures[name, "requests"] = requests(wine, display, path, args, title, TRACE_SECONDS)
    return figures


def table(figures, rounds, seconds):
    def median(name, i):
        return statistics.median(f[i] for f in figures[name])

    velquine, floor = PROGRAMS[0][0], PROGRAMS[1][0]
    cpu = {n: [f[0] + f[1] for f in figures[n]] for n in (velquine, floor)}
    cpu_ratios = [v / f for v, f in zip(cpu[velquine], cpu[floor])]
    switch_ratios = [v[2] / f[2] for v, f in zip(figures[velquine], figures[floor])]
    rows = ["| Measure at 1,920 × 1,080 under Wine | %s | %s | ratio | Budget | Met |" % (velquine, floor),
            "|---|---|---|---|---|---|"]
    rows.append("| CPU of the program (%% of one core) | %.2f | %.2f | | | |" % (median(velquine, 0), median(floor, 0)))
    rows.append("| CPU of the Wine server meanwhile (%%) | %.2f | %.2f | | | |" % (median(velquine, 1), median(floor, 1)))
    rows.append("| CPU of both (%%), each round's ratio | %.2f | %.2f | %s | ≤ %.1f × the floor's | %s |" % (
        statistics.median(cpu[velquine]), statistics.median(cpu[floor]),
        " / ".join("%.2f" % r for r in cpu_ratios), CPU_TO_FLOOR,
        "yes" if all(r <= CPU_TO_FLOOR for r in cpu_ratios) else "no"))
    rows.append("| Context switches of both (per s), each round's ratio | %.0f | %.0f | %s | ≤ %.1f × the floor's | %s |" % (
        median(velquine, 2), median(floor, 2), " / ".join("%.2f" % r for r in switch_ratios), SWITCHES_TO_FLOOR,
        "yes" if all(r <= SWITCHES_TO_FLOOR for r in switch_ratios) else "no"))
    asked = {n: figures[n, "requests"] for n in (velquine, floor)}
    rows.append("| Requests to the Wine server a frame (%d a second) | %.2f | %.2f | %.2f | | |" % (
        FRAMES_PER_SECOND, asked[velquine][0] / FRAMES_PER_SECOND, asked[floor][0] / FRAMES_PER_SECOND,
        asked[velquine][0] / asked[floor][0]))
    kinds = lambda n: ", ".join("%s %.2f" % (k, v / FRAMES_PER_SECOND)
                                for k, v in sorted(asked[n][1].items(), key=lambda kv: -kv[1]) if v >= 1)
    note = ("%d interleaved rounds of %g s each; the requests counted in one traced run of %d s each, "
            "a frame, of each kind made once a second or more: %s: %s; %s: %s") % (
        rounds, seconds, TRACE_SECONDS, velquine, kinds(velquine), floor, kinds(floor))
    return "\n".join(rows) + "\n\n" + note


def main(rounds=3, seconds=20, readme=None, machine=""):
    """Prints the table; with `readme`, also puts it there between its Windows marks."""
    text = table(run(rounds, seconds), rounds, seconds)
    print(text)
    if readme:
        with open(readme) as f:
            old = f.read()
        block = "<!-- windows table -->\n%s\n\n%s; %s\n<!-- /windows table -->" % (
            text, datetime.date.today().isoformat(), machine)
        new = re.sub(r"<!-- windows table -->.*<!-- /windows table -->", lambda _: block, old, flags=re.S)
        if new == old and block not in old:
            sys.exit("bench: %s has no <!-- windows table --> marks" % readme)
        with open(readme, "w") as f:
            f.write(new)
