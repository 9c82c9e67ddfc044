#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How long the saver takes to cover every output, from its exec, beside a minimal Qt program
that shows a full-screen window on every output (qtdesk), on headless sway, KWin and mutter
with two outputs each. A measurement, not a test: run it by hand from a build,

    VELQUINE=build/velquine VELQUINE_BUILD=build tests/wayland/tools/time_to_cover.py [ROUNDS]

Each program runs with WAYLAND_DEBUG=client, which writes every request with the time it went
(CLOCK_REALTIME, in microseconds modulo 2^32); an output is covered at the first commit of a
surface with a buffer attached, and every output at the last of those. Both programs pay the
same for the log. Prints the medians and their ratio for each compositor.

The saver runs as a stripped copy, as a package installs it: KWin reads the executable of each
client that connects before it answers (some 300 ms for a build with its debugging information,
20 ms stripped)."""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from kwin_session import KWin  # noqa: E402
from kwin_session import tool as kwin_tool  # noqa: E402
from mutter_session import Mutter  # noqa: E402
from sway_session import Output, Sway, tool, wait_until  # noqa: E402

VELQUINE = os.path.realpath(os.environ.get("VELQUINE", "velquine"))
FOLDER = tempfile.mkdtemp(prefix="velquine-cover-")
os.chmod(FOLDER, 0o755)
STRIPPED = os.path.join(FOLDER, "velquine")
subprocess.run(["strip", "-o", STRIPPED, VELQUINE], check=True)
os.chmod(STRIPPED, 0o755)
OUTPUTS = 2
REQUEST = re.compile(r"^\[\s*(\d+)\.(\d+)\].*-> wl_surface[@#](\d+)\.(attach|commit)\((wl_buffer|\))")
WRAP = 1 << 32


def now_us():
    return int(time.time() * 1e6) % WRAP


def covered_after(log, started):
    """Milliseconds from `started` to the commit that covered the last output; None before."""
    attached, covered = set(), {}
    for line in log.splitlines():
        found = REQUEST.match(line)
        if not found:
            continue
        stamp = (int(found.group(1)) * 1000 + int(found.group(2))) % WRAP
        surface, request = found.group(3), found.group(4)
        if request == "attach":
            attached.add(surface)
        elif surface in attached and surface not in covered:
            covered[surface] = (stamp - started) % WRAP
    return max(covered.values()) / 1000 if len(covered) >= OUTPUTS else None


def measure(start, stderr, stop):
    started = now_us()
    program = start()
    try:
        return wait_until(lambda: covered_after(stderr(program), started), 60, interval=0.05, what="every output")
    finally:
        stop(program)


def rounds(count, start_saver, start_minimal, stderr, stop):
    saver = [measure(start_saver, stderr, stop) for _ in range(count)]
    minimal = [measure(start_minimal, stderr, stop) for _ in range(count)]
    return statistics.median(saver), statistics.median(minimal)


def on_sway(count):
    with Sway([Output("1920x1080", (0, 0), (255, 255, 255)), Output("1920x1080", (1920, 0), (200, 200, 200))]) as s:
        env = {"WAYLAND_DEBUG": "client", "QT_QPA_PLATFORM": "wayland", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION": "none"}

        def stop(p):
            p.stop()
            time.sleep(0.5)
        return rounds(count, lambda: s.start(STRIPPED, ["/S"], env=env),
                      lambda: s.start(tool("qtdesk"), ["ffffff", "c8c8c8"], env=env), lambda p: p.stderr(), stop)


def on_kwin(count):
    with KWin(width=1920, height=1080) as k:
        env = {"WAYLAND_DEBUG": "client", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION": "none"}

        def stop(p):
            p.stop()
            time.sleep(0.5)
        return rounds(count, lambda: k.start(STRIPPED, "/S", env=env),
                      lambda: k.start(kwin_tool("qtdesk"), "ffffff", "c8c8c8", env=env), lambda p: p.stderr(), stop)


def on_mutter(count):
    with Mutter(monitors=["1920x1080"] * 2) as m:
        env = {"WAYLAND_DEBUG": "client", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION": "none"}
        program, desk = m._copy(STRIPPED), m.tool("qtdesk")

        def stop(p):
            p.stop()
            time.sleep(0.5)
        return rounds(count, lambda: m.start(program, "/S", env=env), lambda: m.start(desk, "ffffff", "c8c8c8", env=env),
                      lambda p: p.stderr(), stop)


if __name__ == "__main__":
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    try:
        for name, run in (("sway", on_sway), ("KWin", on_kwin), ("mutter", on_mutter)):
            saver, minimal = run(count)
            print("%-7s velquine %7.1f ms   minimal Qt %7.1f ms   ratio %.2f" % (name, saver, minimal, saver / minimal),
                  flush=True)
    finally:
        shutil.rmtree(FOLDER, ignore_errors=True)
