// SPDX-License-Identifier: MIT
#include "CoverSurface.h"

#include "LayerShell.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <cmath>

namespace {

// Covers one output with a Wayland surface, as a layer surface or else a full-screen toplevel. The
// constructor gives the surface its role and commits it without a buffer; the compositor's
// configure then arrives through the listeners, which acknowledge it and hand it to OnConfigure,
// and the owner learns that a size is known. Until then Present shows nothing. The sizes are
// worked out on demand from the configured size and the output, and Present matches buffer scale
// and viewport to them before the image goes out.
void OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    static_cast<CoverSurface*>(data)->OnConfigure(serial, QSize(int(width), int(height)));
}
void OnLayerClosed(void* data, zwlr_layer_surface_v1*) { static_cast<CoverSurface*>(data)->OnClosed(); }
const zwlr_layer_surface_v1_listener kLayerListener{.configure = OnLayerConfigure, .closed = OnLayerClosed};

// Only stores the size: it takes effect when the xdg_surface configure that ends the sequence
// arrives.
void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    static_cast<CoverSurface*>(data)->OnToplevelSize(QSize(width, height));
}
void OnToplevelClose(void* data, xdg_toplevel*) { static_cast<CoverSurface*>(data)->OnClosed(); }
const xdg_toplevel_listener kToplevelListener = [] {
    xdg_toplevel_listener l{};  // what a newer libwayland adds stays empty: never asked for
    l.configure = OnToplevelConfigure;
    l.close = OnToplevelClose;
    return l;
}();

void OnXdgConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<CoverSurface*>(data)->OnConfigure(serial, QSize());
}
const xdg_surface_listener kXdgSurfaceListener{.configure = OnXdgConfigure};

void OnSurfaceEnter(void* data, wl_surface*, wl_output* output) {
    static_cast<CoverSurface*>(data)->OnOutputEntered(output);
}
void OnSurfaceLeave(void* data, wl_surface*, wl_output* output) {
    static_cast<CoverSurface*>(data)->OnOutputLeft(output);
}
const wl_surface_listener kSurfaceListener = [] {
    wl_surface_listener l{};  // what a newer libwayland adds stays empty: never asked for
    l.enter = OnSurfaceEnter;
    l.leave = OnSurfaceLeave;
    return l;
}();

}  // namespace

CoverSurface::CoverSurface(WaylandGlobals& globals, WaylandOutput& output, const std::string& title, Owner& owner)
    : globals_(globals), output_(output), owner_(owner) {
    surface_ = wl_compositor_create_surface(globals.compositor);
    // The listeners hold this raw pointer, so the object must stay at its address while the
    // surface lives.
    wl_surface_add_listener(surface_, &kSurfaceListener, this);
    if (globals.viewporter) viewport_ = wp_viewporter_get_viewport(globals.viewporter, surface_);
    if (globals.layerShell) {
        layer_ = zwlr_layer_shell_v1_get_layer_surface(globals.layerShell, surface_, output.output,
                                                       ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "velquine");
        zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
        // No size is requested, which layer-shell allows only with opposite edges anchored; the
        // compositor then chooses both dimensions.
        zwlr_layer_surface_v1_set_anchor(layer_,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Over the panels too, and every key, as a screen locker has them.
        zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 1);
    } else {
        xdgSurface_ = xdg_wm_base_get_xdg_surface(globals.wmBase, surface_);
        xdg_surface_add_listener(xdgSurface_, &kXdgSurfaceListener, this);
        toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
        xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
        xdg_toplevel_set_title(toplevel_, title.c_str());
        xdg_toplevel_set_app_id(toplevel_, "velquine");
        xdg_toplevel_set_fullscreen(toplevel_, output.output);
    }
    // The first commit, with no buffer, asks for the configure.
    wl_surface_commit(surface_);
}

// Role objects go before the wl_surface they belong to, and the toplevel before its xdg_surface,
// as xdg-shell demands.
CoverSurface::~CoverSurface() {
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    if (layer_) zwlr_layer_surface_v1_destroy(layer_);
    if (viewport_) wp_viewport_destroy(viewport_);
    wl_surface_destroy(surface_);
}

void CoverSurface::OnConfigure(uint32_t, QSize logical) {
    // The xdg_surface event carries no size, so a toplevel takes the one OnToplevelSize stored.
    if (toplevel_) logical = pendingSize_;
    // A size of nothing leaves it to the client: the output's.
    configuredSize_ = logical.isEmpty() ? QSize() : logical;
    // Set before the owner is told, so that it can call Present from within Configured.
    configured_ = true;
    owner_.Configured(*this);
}

QSize CoverSurface::LogicalSize() const {
    return configuredSize_.isEmpty() ? output_.Logical().size() : configuredSize_;
}

// For a 2560x1440 output with logical size 2048x1152 and scale 2, a viewport gives 2560x1440;
// without one, 2048x1152 times 2 gives 4096x2304.
QSize CoverSurface::PixelSize() const {
    const QSize logical = LogicalSize();
    const QSize device = output_.DevicePixels();
    // The output's own pixels where the surface covers it whole: a fractional scale is then
    // shown through the viewport, one buffer pixel on each of the output's.
    if (logical == output_.Logical().size() && (viewport_ || device == logical * output_.scale)) return device;
    return logical * output_.scale;
}

qreal CoverSurface::Scale() const {
    const QSize logical = LogicalSize();
    return logical.width() > 0 ? qreal(PixelSize().width()) / logical.width() : 1.0;
}

void CoverSurface::OnOutputEntered(wl_output* output) {
    if (output == output_.output) onOutput_ = true;
}

void CoverSurface::OnOutputLeft(wl_output* output) {
    // A leave counts only after an enter on this output, so Hidden is reported once for each time
    // it was shown there.
    if (output != output_.output || !onOutput_) return;
    onOutput_ = false;
    owner_.Hidden(*this);
}

void CoverSurface::KeepOnOutput() {
    if (toplevel_) xdg_toplevel_set_fullscreen(toplevel_, output_.output);
}

bool CoverSurface::Present(SurfaceImage& image) {
    // An image made for an earlier size is refused, so after a configure the caller needs one of
    // the current PixelSize().
    if (!configured_ || image.Size() != PixelSize() || image.Size().isEmpty()) return false;
    // Images are told apart by address alone; another one shares nothing with the frame on screen
    // and must be shown whole.
    if (&image != shownImage_) {
        shownImage_ = &image;
        image.ShowAllAgain();
    }
    const QSize logical = LogicalSize(), pixels = PixelSize();
    // 3840x2160 over 1920x1080 at scale 2 is whole: buffer scale 2, no destination. 2560x1440 over
    // 2048x1152 is not: buffer scale 1, destination 2048x1152.
    const bool whole = pixels == logical * output_.scale;
    const int scale = whole ? output_.scale : 1;
    // Scale and destination are pending state that persists across commits, so they are sent only
    // on change and ahead of the frame.
    if (scale != bufferScale_) {
        wl_surface_set_buffer_scale(surface_, scale);
        bufferScale_ = scale;
    }
    // A fraction of a scale: the buffer is shown at the surface's logical size.
    const QSize destination = whole ? QSize() : logical;
    if (viewport_ && destination != viewportSize_) {
        // A destination of -1, -1 unsets it, and the surface's size follows the buffer and its
        // scale again.
        if (destination.isEmpty()) wp_viewport_set_destination(viewport_, -1, -1);
        else wp_viewport_set_destination(viewport_, destination.width(), destination.height());
        viewportSize_ = destination;
    }
    const bool damageInBuffer = globals_.compositorVersion >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    return image.Present(surface_, damageInBuffer, scale);
}
