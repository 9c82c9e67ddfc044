# SPDX-License-Identifier: MIT
"""What the saver's screen tests share: the saver started and seen running, the rules of the
bouncing picture replayed to predict which pixels its copies cover, and the X pointer's
current image (to tell a hidden pointer from a shown one)."""

import contextlib
import ctypes
import signal

from harness import wait_until

SAVER = "Velquine  Screen Saver"
TINT = (170, 210, 250)
PICTURE_TWIPS = (3200, 4600)


def tinted(rgb, tint=TINT):
    return tuple(c & t for c, t in zip(rgb, tint))


def start_saver(display, args=("/S",)):
    """Starts the saver and waits for its window."""
    program = display.start(*args)
    display.wait_for_window(SAVER)
    return program


def wait_for_tint(display, x, y, rgb, timeout=20.0):
    return display.wait_for_screen(lambda shot: shot.pixel(x, y) == rgb, timeout,
                                   what="the tinted desktop at %d, %d" % (x, y))


def wait_for_frames(display, program, count=2, timeout=20.0):
    """Waits until the screen has changed `count` times. Each change is a new frame, and a
    frame is only drawn after the previous one's event pumps, so input sent before the call
    has been handled once it returns."""
    last = display.screenshot().data
    for _ in range(count):
        def changed():
            nonlocal last
            if not program.running():
                raise AssertionError("the saver ended while frames were awaited")
            shot = display.screenshot().data
            if shot != last:
                last = shot
                return True
            return False
        wait_until(changed, timeout, interval=0.02, what="a new frame")


@contextlib.contextmanager
def frozen(program):
    """Stops the saver's process for a screenshot of one finished frame."""
    program.signal(signal.SIGSTOP)
    try:
        yield
    finally:
        program.signal(signal.SIGCONT)


def ended(display, program, timeout=20.0):
    """The exit status once the saver has ended and its window is gone."""
    status = program.wait(timeout)
    wait_until(lambda: not display.find_windows(SAVER), timeout, what="the saver window gone")
    return status


# The picture's motion --------------------------------------------------------------------

def positions(frames, screen_twips):
    """Where each of the first `frames` frames draws the picture, in twips."""
    width, height = screen_twips
    x = y = 0
    step_x, step_y = 45, 40
    for _ in range(frames):
        y += step_y
        x += step_x
        if y >= height - PICTURE_TWIPS[1] or y <= 0:
            step_y = -step_y
        if x >= width - PICTURE_TWIPS[0] or x <= 0:
            step_x = -step_x
        yield x, y


def _round(v):
    return int(v + 0.5) if v >= 0 else -int(-v + 0.5)


def device_rect(x, y, twips_per_pixel):
    """The device pixels a copy drawn at (x, y) twips covers: (x0, y0, x1, y1)."""
    x0, y0 = _round(x / twips_per_pixel), _round(y / twips_per_pixel)
    return (x0, y0, x0 + _round(PICTURE_TWIPS[0] / twips_per_pixel),
            y0 + _round(PICTURE_TWIPS[1] / twips_per_pixel))


class Coverage:
    """The pixels that the copies of the first n frames cover, on a screen of w x h pixels."""

    def __init__(self, w, h, twips_per_pixel):
        self.w, self.h, self.tpp = w, h, twips_per_pixel
        self.rects = []

    def add(self, x, y):
        self.rects.append(device_rect(x, y, self.tpp))

    def mask(self, n=None):
        covered = bytearray(self.w * self.h)
        for x0, y0, x1, y1 in self.rects[:n]:
            x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, self.w), min(y1, self.h)
            if x0 >= x1:
                continue
            ones = b"\x01" * (x1 - x0)
            for y in range(y0, y1):
                covered[y * self.w + x0:y * self.w + x1] = ones
        return covered


def backdrop_mask(shot, expected):
    """1 where the screenshot shows the backdrop: `expected` is the backdrop as a picture of
    the same size, or one colour."""
    data = shot.data
    if isinstance(expected, tuple):
        ref = bytes(expected) * (shot.width * shot.height)
    else:
        ref = expected.data
    same = bytearray(shot.width * shot.height)
    row = shot.width * 3
    for y in range(shot.height):
        start = y * row
        if data[start:start + row] == ref[start:start + row]:
            same[y * shot.width:(y + 1) * shot.width] = b"\x01" * shot.width
            continue
        for x in range(shot.width):
            i = start + 3 * x
            if data[i:i + 3] == ref[i:i + 3]:
                same[y * shot.width + x] = 1
    return same


def fit_frames(shot, backdrop, screen_twips, twips_per_pixel, max_frames, step=4):
    """The number of frames whose copies best explain the screenshot, with the coverage of
    those frames: the pixels that show something other than the backdrop against the pixels
    the copies cover. A search on a grid of sample points finds the neighbourhood (a frame
    may add strips narrower than the grid), a count over every pixel the best frame in it."""
    coverage = Coverage(shot.width, shot.height, twips_per_pixel)
    for x, y in positions(max_frames, screen_twips):
        coverage.add(x, y)
    w, h = shot.width, shot.height
    samples = [(x, y) for y in range(0, h, step) for x in range(0, w, step)]
    showing = {p for p in samples if not backdrop[p[1] * w + p[0]]}
    covered = set()
    mismatches = len(showing)
    best = (mismatches, 0)
    for n, (x0, y0, x1, y1) in enumerate(coverage.rects, start=1):
        for y in range(max(y0 + (-y0) % step, 0), min(y1, h), step):
            for x in range(max(x0 + (-x0) % step, 0), min(x1, w), step):
                if (x, y) not in covered:
                    covered.add((x, y))
                    mismatches += -1 if (x, y) in showing else 1
        best = min(best, (mismatches, n))
    return _refine(backdrop, coverage, best[1]), coverage


def _refine(backdrop, coverage, n, spread=4):
    w, h = coverage.w, coverage.h
    first = max(n - spread, 0)
    covered = coverage.mask(first)
    mismatches = sum(1 for b, c in zip(backdrop, covered) if b == c)
    best = (mismatches, first)
    for k in range(first, min(n + spread, len(coverage.rects))):
        x0, y0, x1, y1 = coverage.rects[k]
        x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, w), min(y1, h)
        for y in range(y0, y1):
            i = covered.find(0, y * w + x0, y * w + x1)
            while i >= 0:
                covered[i] = 1
                mismatches += 1 if backdrop[i] else -1
                i = covered.find(0, i + 1, y * w + x1)
        best = min(best, (mismatches, k + 1))
    return best[1]


def compare(backdrop, covered):
    """(pixels outside the copies that are not the backdrop, pixels inside that are, pixels
    inside)."""
    outside_wrong = inside_backdrop = inside = 0
    for b, c in zip(backdrop, covered):
        if c:
            inside += 1
            inside_backdrop += b
        elif not b:
            outside_wrong += 1
    return outside_wrong, inside_backdrop, inside


# The pointer -------------------------------------------------------------------------------

class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def pointer_visible(display):
    """True when the X server's current pointer image has a pixel that is not transparent."""
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.name.encode())
    if not connection:
        raise RuntimeError("cannot open display " + display.name)
    try:
        image = xfixes.XFixesGetCursorImage(connection)
        if not image:
            raise RuntimeError("no pointer image")
        img = image.contents
        visible = any(img.pixels[i] >> 24 & 0xFF for i in range(img.width * img.height))
        x11.XFree(image)
        return visible
    finally:
        x11.XCloseDisplay(connection)
