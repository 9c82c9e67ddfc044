# SPDX-License-Identifier: MIT
"""What one paced frame touches: its instructions and the code it runs, in 64-byte lines and
4 KB pages, counted by callgrind over some seconds of the running program (instrumentation off
through the start-up). After each 20 ms of sleep every one of those lines and pages is a cache
or TLB miss, so this, unlike CPU time, is the same from one run to the next, and says where a
gap in CPU time between two programs comes from."""

import collections
import glob
import os
import re
import subprocess
import tempfile
import time

FRAMES_PER_S = 50


def _read_callgrind(path):
    """{instruction address: (executions, object)} from a dump made with --dump-instr=yes."""
    counts = collections.defaultdict(int)
    objects = {}
    names = {}
    ob = "?"
    positions = 1
    last = [0, 0]
    call_follows = False
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            if line.startswith("positions:"):
                positions = len(line.split()) - 1
                continue
            # An object is named in full once, as "(id) path", by ob= or cob=, then by its id.
            m = re.match(r"(c?ob)=(?:\((\d+)\))?\s*(.*)", line)
            if m:
                key, number, path = m.groups()
                if number and path:
                    names[number] = path
                if key == "ob":
                    ob = os.path.basename(names.get(number, path) if number else path)
                continue
            if line.startswith("calls="):
                call_follows = True  # the next line is the call's inclusive cost
                continue
            if line[0] not in "0123456789+-*":
                continue
            fields = line.split()
            for i in range(positions):
                token = fields[i]
                if token != "*":
                    last[i] = last[i] + int(token, 0) if token[0] in "+-" else int(token, 0)
            if call_follows:
                call_follows = False
                continue
            address = last[0]
            counts[address] += int(fields[positions]) if len(fields) > positions else 0
            objects[address] = ob
    return counts, objects


def summarise(path, frames, own):
    """Per frame: instructions, and the code lines and pages run in most frames, in all and in
    the object named `own`. A line counts as the share of frames it runs in, at most one."""
    counts, objects = _read_callgrind(path)
    lines, pages = collections.defaultdict(int), collections.defaultdict(int)
    line_object, page_object = {}, {}
    for address, n in counts.items():
        line, page = address >> 6, address >> 12
        lines[line] = max(lines[line], n)
        pages[page] = max(pages[page], n)
        line_object[line] = page_object[page] = objects[address]
    share = lambda n: min(1.0, n / frames)
    return {
        "instructions": sum(counts.values()) / frames,
        "lines": sum(share(n) for n in lines.values()),
        "pages": sum(share(n) for n in pages.values()),
        "own_lines": sum(share(n) for l, n in lines.items() if line_object[l] == own),
        "own_pages": sum(share(n) for p, n in pages.items() if page_object[p] == own),
    }


def frame_touch(env, command, settle=8.0, seconds=10.0, prefix=()):
    """Runs `command` under callgrind with `env` (an X display, a Wayland session), `prefix`
    before valgrind (a session's user), counts `seconds` of its frames after `settle` seconds
    of start-up, and returns summarise()'s figures."""
    with tempfile.TemporaryDirectory(prefix="velquine-touch-") as out:
        os.chmod(out, 0o777)  # for the user of a prefix
        process = subprocess.Popen(
            list(prefix) + ["valgrind", "--tool=callgrind", "--instr-atstart=no", "--dump-instr=yes",
             "--callgrind-out-file=" + os.path.join(out, "cg.%p")] + command,
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(settle)
            # As the same user with the same environment: vgdb finds the process by names made
            # of both.
            control = lambda *a: subprocess.run(list(prefix) + ["callgrind_control", *a, str(process.pid)],
                                                env=env, timeout=60, stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL)
            control("-i", "on")
            started = time.monotonic()
            time.sleep(seconds)
            control("-d")
            elapsed = time.monotonic() - started
        finally:
            process.kill()
            process.wait()
        dumps = [p for p in glob.glob(os.path.join(out, "cg.*")) if re.search(r"\.\d+$", p) and
                 not p.endswith(".%d" % process.pid)]
        if not dumps:
            raise RuntimeError("callgrind made no dump of %s" % command[0])
        return summarise(max(dumps, key=os.path.getsize), elapsed * FRAMES_PER_S,
                         os.path.basename(command[0]))
