// SPDX-License-Identifier: MIT
#pragma once
// Pixels that the window system keeps, which the program can have copied where the window
// system keeps others without reading them itself (on X11 the screen or a pixmap, in the X
// server): the part's own name for them, their size, and where a copy's (0, 0) lies in them.
#include <QPoint>
#include <QSize>

#include <cstdint>

struct KeptPixels {
    std::uint32_t id;
    QSize size;
    QPoint origin;
};
