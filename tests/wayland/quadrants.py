# SPDX-License-Identifier: MIT
"""A desktop that shows which output it is and which way up: a frame of the output's own
colour around four quadrants, red, green, blue and yellow from the top left, as a PNG that
sway's background takes. A snapshot that comes from another output shows the other frame; one
turned, flipped or stretched wrongly shows the quadrants elsewhere.

    path = quadrants.picture(folder, 1920, 1080, (255, 255, 255))
    for name, (x, y), colour in quadrants.points(shot.width, shot.height, (255, 255, 255)):
        ...
"""

import os
import struct
import zlib

QUADRANTS = ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0))   # TL, TR, BL, BR
FRAME = 1 / 32   # of the shorter side: wide enough to stay its colour when sway scales it


def _png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def picture(folder, width, height, frame):
    """The desktop of an output of `width` x `height` as it lies in the layout, as a PNG in
    `folder` that anyone may read; its path."""
    border = max(2, int(min(width, height) * FRAME))
    rows = []
    for y in range(height):
        if y < border or y >= height - border:
            rows.append(bytes(frame) * width)
            continue
        top = y < height // 2
        left, right = (QUADRANTS[0], QUADRANTS[1]) if top else (QUADRANTS[2], QUADRANTS[3])
        inner = width - 2 * border
        rows.append(bytes(frame) * border + bytes(left) * (width // 2 - border) +
                    bytes(right) * (inner - (width // 2 - border)) + bytes(frame) * border)
    path = os.path.join(folder, "desktop-%dx%d-%02x%02x%02x.png" % ((width, height) + tuple(frame)))
    _png(path, width, height, rows)
    os.chmod(path, 0o644)
    return path


def points(width, height, frame):
    """Where an output of `width` x `height` device pixels shows what: (name, (x, y), colour)
    for each quadrant's middle and the middle of each side of the frame."""
    border = max(2, int(min(width, height) * FRAME))
    inset = border // 2
    quarter = [(width // 4, height // 4), (3 * width // 4, height // 4),
               (width // 4, 3 * height // 4), (3 * width // 4, 3 * height // 4)]
    named = list(zip(("top left", "top right", "bottom left", "bottom right"), quarter, QUADRANTS))
    named += [("left edge", (inset, height // 2), frame), ("right edge", (width - 1 - inset, height // 2), frame),
              ("top edge", (width // 2, inset), frame), ("bottom edge", (width // 2, height - 1 - inset), frame)]
    return named
