# SPDX-License-Identifier: MIT
"""The saver's trail on a screenshot of a plain backdrop. The picture starts at the output's
top-left corner and moves 3 pixels right and 2 2/3 down a frame, erasing nothing, so the
trail's upper edge, right of the first picture, is a staircase: one step a frame, up to 3
pixels down every 3 columns. A frame whose picture did not reach the window leaves a step
twice as long; a wrong buffer, far more."""


def top(shot, x, backdrop):
    """The first row of column x that is not the backdrop; None for a column all backdrop."""
    return next((y for y in range(shot.height) if shot.pixel(x, y) != backdrop), None)


def reached(shot, backdrop, x=300):
    """Whether the trail reaches column x: the first picture covers columns 0 to 212, and 30
    frames bring it to 300."""
    return top(shot, x, backdrop) is not None


def descending_edge(shot, backdrop):
    """The trail's upper edge from the first picture's right side, while it goes down (the
    picture's first way, until a bounce brings it back over the edge)."""
    first = top(shot, 20, backdrop)
    start = next((x for x in range(20, shot.width) if top(shot, x, backdrop) != first), shot.width)
    edge = []
    for x in range(start, shot.width):
        y = top(shot, x, backdrop)
        if y is None or (edge and y < edge[-1]):
            break
        edge.append(y)
    return edge


def check_every_frame_shows(test, shot, backdrop):
    """Fails `test` unless the trail on `shot` holds the picture of every frame."""
    edge = descending_edge(shot, backdrop)
    test.assertGreaterEqual(len(edge), 60, "the trail's edge goes down from the first picture")
    steps = [b - a for a, b in zip(edge, edge[3:])]
    test.assertLessEqual(max(steps), 3, "a frame's picture is missing from the trail: %s" % steps)
