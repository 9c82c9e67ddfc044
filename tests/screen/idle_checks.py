# SPDX-License-Identifier: MIT
"""What the tests of the watcher (velquine --idle) share on every desktop: its children, each of
which must be a saver, its start and its end, and the cycles of a saver that comes after the
idle time and ends on the user's return. Each desktop's test says how a saver shows there
(saver_comes) and how the user ends it (saver_ends_on_a_key)."""

import os
import signal
import unittest

from harness import ChildCensus, children, wait_until


def savers(watcher):
    """The watcher's children, each of which must be the saver: {pid: state}."""
    found = children(watcher.process.pid)
    for state, arguments in found.values():
        # A child that ends between the reads of its state and of its command line shows none.
        assert not arguments or arguments[1:] == ["/S"], "the watcher started %r" % arguments
    return {pid: state for pid, (state, _) in found.items()}


def running_saver(watcher):
    return [pid for pid, state in savers(watcher).items() if state != "Z"]


class IdleCase(unittest.TestCase):
    def watch(self, watcher):
        """The watcher, once it said it runs; stopped with the test."""
        wait_until(lambda: "comes on after" in watcher.stderr() or watcher.process.poll() is not None, 30,
                   what="the watcher's start")
        self.assertIsNone(watcher.process.poll(), watcher.stderr())
        self.addCleanup(self.stop, watcher)
        return watcher

    def stop(self, watcher):
        left = running_saver(watcher)
        if watcher.process.poll() is None:
            watcher.process.send_signal(signal.SIGTERM)
            self.assertEqual(watcher.process.wait(20), 0)
        for pid in left:
            os.kill(pid, signal.SIGTERM)

    def check_cycles(self, watcher, count=3):
        """The saver comes and ends `count` times, one at a time and each reaped."""
        with ChildCensus(watcher.process.pid) as census:
            for cycle in range(count):
                with self.subTest(cycle=cycle):
                    self.saver_comes(watcher)
                    self.saver_ends_on_a_key(watcher)
        self.assertEqual(census.most, 1, "at most one saver, and no zombie beside it")
        self.assertIsNone(watcher.process.poll())
