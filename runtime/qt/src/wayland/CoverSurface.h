// SPDX-License-Identifier: MIT
#pragma once
// One output's surface of a full-screen form, made by the Wayland part itself: a layer surface
// on the overlay layer with the keyboard exclusively, where the compositor offers layer-shell
// (it then stays above every window, full-screen ones and those that open later included),
// else a full-screen toplevel on that output. It covers the whole output, at the output's own
// device pixels: its mode, where the compositor scales by a fraction through a viewport.
#include "SurfaceImage.h"
#include "qtbackend/wayland/WaylandGlobals.h"

#include <QSize>

#include <cstdint>
#include <string>

struct wl_surface;
struct wp_viewport;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;

class CoverSurface {
public:
    class Owner {
    public:
        virtual ~Owner() = default;
        // The compositor gave the surface its size, or another one.
        virtual void Configured(CoverSurface& surface) = 0;
        // The compositor asks the surface to go (a toplevel's close, a layer surface's end).
        virtual void Closed(CoverSurface& surface) = 0;
        // The compositor no longer shows the surface on its output, where it did: something
        // came over it whole, or the output changed.
        virtual void Hidden(CoverSurface& surface) = 0;
    };

    CoverSurface(WaylandGlobals& globals, WaylandOutput& output, const std::string& title, Owner& owner);
    ~CoverSurface();
    CoverSurface(const CoverSurface&) = delete;
    CoverSurface& operator=(const CoverSurface&) = delete;

    WaylandOutput& Output() const { return output_; }
    wl_surface* Surface() const { return surface_; }
    bool Configured() const { return configured_; }
    // Its size in logical pixels, in device pixels, and device pixels a logical one.
    QSize LogicalSize() const;
    QSize PixelSize() const;
    qreal Scale() const;

    // Shows what changed of `image` (which is PixelSize()) since the last frame.
    bool Present(SurfaceImage& image);
    // The outputs changed: a full-screen toplevel asks again for its own output, since the
    // compositor may have moved it to another (a layer surface stays on its output).
    void KeepOnOutput();

    // For the listeners.
    void OnConfigure(uint32_t serial, QSize logical);
    void OnToplevelSize(QSize logical) { pendingSize_ = logical; }
    void OnClosed() { owner_.Closed(*this); }
    void OnOutputEntered(wl_output* output);
    void OnOutputLeft(wl_output* output);

private:
    WaylandGlobals& globals_;
    WaylandOutput& output_;
    Owner& owner_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    bool configured_ = false;
    bool onOutput_ = false;  // the compositor said the surface shows on its output
    QSize configuredSize_;   // logical; empty: the output's
    QSize pendingSize_;      // a toplevel's, until its surface's configure
    // What the surface was last told of its scale.
    int bufferScale_ = 1;
    QSize viewportSize_;
    SurfaceImage* shownImage_ = nullptr;
};
