// SPDX-License-Identifier: MIT
#pragma once
// The globals a capture binds (every wl_output, wl_shm, xdg-output's and screencopy's
// managers) and what the compositor says of each output: its name and its place in the
// layout. Everything bound is destroyed with the object.
#include "WaylandLink.h"

#include <QRect>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_output;
struct wl_registry;
struct wl_shm;
struct zwlr_screencopy_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

struct WaylandOutput {
    uint32_t global = 0;
    wl_output* output = nullptr;
    uint32_t version = 0;
    zxdg_output_v1* xdgOutput = nullptr;
    std::string name, xdgName;
    // From wl_output: the corner, the current mode in device pixels, the scale, the transform.
    int x = 0, y = 0, modeWidth = 0, modeHeight = 0, scale = 1, transform = 0;
    // From xdg-output, when it gave both.
    bool hasLogicalPosition = false, hasLogicalSize = false;
    QPoint logicalPosition;
    QSize logicalSize;

    std::string Name() const;
    QRect Logical() const;
};

class WaylandOutputs {
public:
    WaylandOutputs() = default;
    ~WaylandOutputs();
    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;

    // Binds the globals (one round trip); then waits for every output's description (a
    // second). False, with `why`, when the compositor does not answer in time.
    bool Bind(WaylandLink& link, std::string& why);
    bool Describe(WaylandLink& link, std::string& why);

    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    uint32_t screencopyVersion = 0;
    zxdg_output_manager_v1* xdgOutputManager = nullptr;
    std::vector<std::unique_ptr<WaylandOutput>> outputs;

private:
    wl_registry* registry_ = nullptr;
};
