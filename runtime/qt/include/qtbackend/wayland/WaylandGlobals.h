// SPDX-License-Identifier: MIT
#pragma once
// What the compositor offers a client, bound on one connection for as long as it lasts: the
// globals the saver's surfaces, its input and the desktop's snapshot need, and every output
// with what the compositor says of it (its name, its mode, its scale, its place in the layout).
// Outputs that come, go or change later are followed. Everything bound is destroyed with the
// object.
#include "qtbackend/wayland/WaylandLink.h"

#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_compositor;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_subcompositor;
struct wp_viewporter;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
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
    // The compositor has said all it has to say of it (its done event).
    bool described = false;

    std::string Name() const;
    // Where it lies in the layout, in logical pixels.
    QRect Logical() const;
    // Its size in device pixels: its mode, turned as the output is; else its logical size at its
    // scale.
    QSize DevicePixels() const;
};

class WaylandGlobals {
public:
    WaylandGlobals() = default;
    ~WaylandGlobals();
    WaylandGlobals(const WaylandGlobals&) = delete;
    WaylandGlobals& operator=(const WaylandGlobals&) = delete;

    // Binds the globals (one round trip), then waits for every output's description (a
    // second). False, with `why`, when the compositor does not answer in time.
    bool Bind(WaylandLink& link, std::string& why);

    // The outputs that the compositor has described.
    std::vector<WaylandOutput*> Outputs() const;
    WaylandOutput* Find(wl_output* output) const;
    // The primary output, which the saver's picture bounces on: once chosen, the same for as long
    // as it exists; chosen as the one at the layout's origin, else the first. Null with none.
    WaylandOutput* Primary();

    // Called from the connection's dispatch when an output came, went or changed.
    std::function<void()> outputsChanged;
    // An output that went is no longer among Outputs(), but its object lives on until this is
    // called, once whoever followed it has let go: a dispatch inside a wait (for a configure,
    // a snapshot) may hear of it while the saver still holds it.
    void ForgetGone();

    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    uint32_t layerShellVersion = 0;
    wl_seat* seat = nullptr;
    uint32_t seatVersion = 0;
    // What the seat has (wl_seat's capabilities), and who follows it.
    uint32_t seatCapabilities = 0;
    std::function<void(uint32_t)> seatChanged;
    wp_viewporter* viewporter = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    uint32_t screencopyVersion = 0;
    zxdg_output_manager_v1* xdgOutputManager = nullptr;
    // Which compositor this is, from what only it offers: KDE's own interfaces (KWin), GTK's
    // shell (mutter).
    bool kdeInterfaces = false, gtkShell = false;

    // For the registry's listener.
    void Added(uint32_t name, const char* interface, uint32_t version);
    void Removed(uint32_t name);
    void OutputDescribed(WaylandOutput& output);

private:
    void AddOutput(uint32_t name, uint32_t version);
    void Describe(WaylandOutput& output);

    wl_registry* registry_ = nullptr;
    bool bound_ = false;    // the first round trip is over: outputs now come during the run
    uint32_t primary_ = 0;  // the primary's global
    std::vector<std::unique_ptr<WaylandOutput>> outputs_;
    std::vector<std::unique_ptr<WaylandOutput>> gone_;
};
