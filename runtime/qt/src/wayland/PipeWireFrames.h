// SPDX-License-Identifier: MIT
#pragma once
// One frame of each of some PipeWire video nodes (a compositor's screen casts), read from the
// user's PipeWire daemon in the format each node offers, into opaque RGB32 images. libpipewire
// is loaded when this runs, never before, so a program that never takes such a frame never
// loads it; when the library or the daemon is missing, it says so.
#include "qtbackend/wayland/Deadline.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Each node's frame, in the order of `nodes`; nothing, with one line in `why`, when the frames
// cannot all be had before `deadline`.
std::optional<std::vector<QImage>> TakePipeWireFrames(const std::vector<std::uint32_t>& nodes, Deadline deadline,
                                                      std::string& why);
