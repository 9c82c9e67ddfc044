// SPDX-License-Identifier: MIT
#include "qtbackend/wayland/WaylandGlobals.h"

#include "LayerShell.h"
#include "viewporter-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace {

// Each output's listeners reach its globals object through this pairing.
struct Described {
    // Set only when the output is added; Describe gives the same pairing to the xdg-output
    // listener, so both protocols' events land on one object.
    WaylandGlobals* globals;
    WaylandOutput* output;
};

// Every output handler's user data is a Described, never the WaylandOutput itself.
WaylandOutput* Out(void* data) { return static_cast<Described*>(data)->output; }

void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t transform) {
    auto* o = Out(data);
    o->x = x;
    o->y = y;
    o->transform = transform;
}
void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // An output may list several modes; without this test the last one listed would overwrite the
    // one in use.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* o = Out(data);
    o->modeWidth = width;
    o->modeHeight = height;
}
// Logical() divides by the scale, so it must never be zero.
void OnScale(void* data, wl_output*, int32_t factor) { Out(data)->scale = std::max(1, factor); }
void OnName(void* data, wl_output*, const char* name) { Out(data)->name = name; }
// Empty, but needed: libwayland aborts when an event arrives whose listener entry is null.
void OnDescription(void*, wl_output*, const char*) {}

void OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* o = Out(data);
    o->logicalPosition = QPoint(x, y);
    o->hasLogicalPosition = true;
}
void OnLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* o = Out(data);
    o->logicalSize = QSize(width, height);
    o->hasLogicalSize = true;
}
void OnXdgName(void* data, zxdg_output_v1*, const char* name) { Out(data)->xdgName = name; }
void OnXdgDescription(void*, zxdg_output_v1*, const char*) {}

// A client that leaves pings unanswered may be treated as hung by the compositor. The listener is
// added with null data, so nothing here may use it.
void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }

// The seat says what it has once it is bound, and again whenever that changes.
void OnSeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    auto* globals = static_cast<WaylandGlobals*>(data);
    // Stored before the callback runs, so a callback that reads the field sees the new value; with
    // no callback set, the field alone keeps it.
    globals->seatCapabilities = capabilities;
    if (globals->seatChanged) globals->seatChanged(capabilities);
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{.capabilities = OnSeatCapabilities, .name = OnSeatName};
const xdg_wm_base_listener kWmBaseListener{.ping = OnPing};

void OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
    static_cast<WaylandGlobals*>(data)->Added(name, interface, version);
}
void OnGlobalRemove(void* data, wl_registry*, uint32_t name) { static_cast<WaylandGlobals*>(data)->Removed(name); }
const wl_registry_listener kRegistryListener{.global = OnGlobal, .global_remove = OnGlobalRemove};

}  // namespace

namespace {

// wl_output's and xdg-output's done: the output's description is whole.
void OnDone(void* data, wl_output*) {
    auto* d = static_cast<Described*>(data);
    d->globals->OutputDescribed(*d->output);
}
void OnXdgDone(void* data, zxdg_output_v1*) {
    auto* d = static_cast<Described*>(data);
    // From version 3 on, wl_output's done covers xdg-output's too.
    if (d->output->version < WL_OUTPUT_DONE_SINCE_VERSION) d->globals->OutputDescribed(*d->output);
}

}  // namespace

// The compositor's names come first, xdg-output's before wl_output's. With neither, the registry
// number makes one: global 42 gives "wl_output-42". WaylandDesktop keys its snapshots by this
// string.
std::string WaylandOutput::Name() const {
    if (!xdgName.empty()) return xdgName;
    if (!name.empty()) return name;
    return "wl_output-" + std::to_string(global);
}

QRect WaylandOutput::Logical() const {
    // xdg-output's size already has the transform and scale applied, so it is used untouched, but
    // only once both halves have come.
    if (hasLogicalPosition && hasLogicalSize) return QRect(logicalPosition, logicalSize);
    // A quarter turn swaps the mode's sides (transforms 1, 3 and their flipped 5, 7).
    const bool turned = transform % 2 == 1;
    // A 3840x2160 mode with transform 1 and scale 2 becomes 1080x1920. The division is integral,
    // so a remainder is dropped.
    const int w = turned ? modeHeight : modeWidth, h = turned ? modeWidth : modeHeight;
    return QRect(x, y, w / scale, h / scale);
}

QSize WaylandOutput::DevicePixels() const {
    const bool turned = transform % 2 == 1;
    const QSize mode = turned ? QSize(modeHeight, modeWidth) : QSize(modeWidth, modeHeight);
    // A mode with a side of zero or less counts as unknown; the size is then worked back from the
    // logical one: 1920x1080 at scale 2 gives 3840x2160.
    return mode.isEmpty() ? Logical().size() * scale : mode;
}

// Runs for each global the registry announces, during Bind and later alike. Apart from outputs,
// which are all bound, the first global of a kind is kept and further ones are ignored, so a
// pointer already handed out is not replaced.
void WaylandGlobals::Added(uint32_t name, const char* interface, uint32_t version) {
    // Binding above the advertised version is a protocol error, and binding above what the
    // listeners here cover could bring events they have no handler for; hence the smaller of the
    // two.
    auto bind = [&](const wl_interface* type, uint32_t highest) {
        return wl_registry_bind(registry_, name, type, std::min(version, highest));
    };
    auto is = [&](const wl_interface& type) { return std::strcmp(interface, type.name) == 0; };
    // Only noted, not bound: WaylandDesktop reads these two flags to choose its ways of taking a
    // snapshot.
    if (std::strncmp(interface, "org_kde_", 8) == 0 || std::strncmp(interface, "kde_", 4) == 0) kdeInterfaces = true;
    if (std::strcmp(interface, "gtk_shell1") == 0) gtkShell = true;
    if (is(wl_output_interface)) {
        AddOutput(name, version);
    } else if (is(wl_compositor_interface) && !compositor) {
        compositorVersion = std::min(version, 4u);
        compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (is(wl_subcompositor_interface) && !subcompositor) {
        subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    } else if (is(wl_shm_interface) && !shm) {
        shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (is(xdg_wm_base_interface) && !wmBase) {
        wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(wmBase, &kWmBaseListener, nullptr);
    } else if (is(zwlr_layer_shell_v1_interface) && !layerShell) {
        layerShellVersion = std::min(version, 4u);
        layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
    } else if (is(wl_seat_interface) && !seat) {
        seatVersion = std::min(version, 5u);
        seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(seat, &kSeatListener, this);
    } else if (is(wp_viewporter_interface) && !viewporter) {
        viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (is(zxdg_output_manager_v1_interface) && !xdgOutputManager) {
        // The registry may announce the manager before or after the outputs. This branch serves
        // the outputs already there, AddOutput the later ones.
        xdgOutputManager = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
        // Outputs bound before the manager get their descriptions now.
        for (auto& o : outputs_) Describe(*o);
    } else if (is(zwlr_screencopy_manager_v1_interface) && !screencopy) {
        screencopyVersion = std::min(version, 3u);
        screencopy = static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface, 3));
    }
}

void WaylandGlobals::AddOutput(uint32_t name, uint32_t version) {
    static const wl_output_listener listener{.geometry = OnGeometry,
                                             .mode = OnMode,
                                             .done = OnDone,
                                             .scale = OnScale,
                                             .name = OnName,
                                             .description = OnDescription};
    auto o = std::make_unique<WaylandOutput>();
    o->global = name;
    // The listener above has handlers for events up to version 4. The version kept here also
    // decides whether a done event is awaited and how the output is destroyed.
    o->version = std::min(version, 4u);
    o->output = static_cast<wl_output*>(wl_registry_bind(registry_, name, &wl_output_interface, o->version));
    // The pairing lives as long as the output: it is the listener's data.
    wl_output_add_listener(o->output, &listener, new Described{this, o.get()});
    // Without a done event, all it says comes in the trip of its bind.
    if (o->version < WL_OUTPUT_DONE_SINCE_VERSION) o->described = true;
    // Must follow wl_output_add_listener: Describe takes the pairing from the output proxy's user
    // data.
    if (xdgOutputManager) Describe(*o);
    outputs_.push_back(std::move(o));
}

void WaylandGlobals::Describe(WaylandOutput& o) {
    static const zxdg_output_v1_listener listener{OnLogicalPosition, OnLogicalSize, OnXdgDone, OnXdgName,
                                                  OnXdgDescription};
    // One xdg-output for each output, however often this is called.
    if (o.xdgOutput) return;
    o.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputManager, o.output);
    zxdg_output_v1_add_listener(o.xdgOutput, &listener, wl_proxy_get_user_data(reinterpret_cast<wl_proxy*>(o.output)));
}

// Runs at every done, so a later change of mode or scale is reported too. Until Bind has finished
// the callback stays silent, as the first outputs are no change.
void WaylandGlobals::OutputDescribed(WaylandOutput& output) {
    output.described = true;
    if (bound_ && outputsChanged) outputsChanged();
}

namespace {

void DestroyOutput(WaylandOutput& o) {
    // The pairing is reachable only through the output's proxy, so it is freed before that proxy
    // goes. The xdg-output shares it and is destroyed here as well, before any further event can
    // be dispatched to it.
    delete static_cast<Described*>(wl_proxy_get_user_data(reinterpret_cast<wl_proxy*>(o.output)));
    if (o.xdgOutput) zxdg_output_v1_destroy(o.xdgOutput);
    if (o.version >= WL_OUTPUT_RELEASE_SINCE_VERSION) wl_output_release(o.output);
    else wl_output_destroy(o.output);
}

}  // namespace

void WaylandGlobals::Removed(uint32_t name) {
    const auto gone = std::find_if(outputs_.begin(), outputs_.end(), [&](const auto& o) { return o->global == name; });
    // The registry reports the removal of any global, so a number that is no output's is ignored.
    if (gone == outputs_.end()) return;
    // Kept alive rather than destroyed, because others may still hold the WaylandOutput pointer,
    // as WaylandCover's monitors do. Outputs() and Find() stop returning it at once.
    gone_.push_back(std::move(*gone));
    outputs_.erase(gone);
    if (bound_ && outputsChanged) outputsChanged();
}

// To be called only when nobody uses a removed output's pointer any more.
void WaylandGlobals::ForgetGone() {
    for (auto& o : gone_) DestroyOutput(*o);
    gone_.clear();
}

// The first trip brings the globals, which Added binds as they come; the second brings the events
// those binds cause. On failure bound_ stays false, and what was bound is left to the destructor.
bool WaylandGlobals::Bind(WaylandLink& link, std::string& why) {
    registry_ = wl_display_get_registry(link.display());
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The outputs' descriptions answer the binds, sent during the first trip.
    if (!link.RoundTrip(why) || !link.RoundTrip(why)) return false;
    // An output of version 1 has no done event: all it says came by now.
    for (auto& o : outputs_) o->described = true;
    bound_ = true;
    return true;
}

// An output plugged in later is held back until its done event, so callers don't see it with half
// its values. The pointers remain owned by this object.
std::vector<WaylandOutput*> WaylandGlobals::Outputs() const {
    std::vector<WaylandOutput*> described;
    for (const auto& o : outputs_)
        if (o->described) described.push_back(o.get());
    return described;
}

// The choice sticks: once made, it holds while that output is listed, even if the layout moves.
// Otherwise the output at (0, 0) wins, else the first: of two at (-1920, 0) and (0, 0), the second
// is taken. Null when there are no outputs.
WaylandOutput* WaylandGlobals::Primary() {
    const std::vector<WaylandOutput*> outputs = Outputs();
    for (WaylandOutput* o : outputs)
        if (o->global == primary_) return o;
    WaylandOutput* chosen = outputs.empty() ? nullptr : outputs.front();
    for (WaylandOutput* o : outputs)
        if (o->Logical().topLeft() == QPoint(0, 0)) {
            chosen = o;
            break;
        }
    primary_ = chosen ? chosen->global : 0;
    return chosen;
}

// Also finds outputs not yet described; null for one that was removed, even before ForgetGone.
WaylandOutput* WaylandGlobals::Find(wl_output* output) const {
    for (const auto& o : outputs_)
        if (o->output == output) return o.get();
    return nullptr;
}

// Objects go before the managers that made them, and the registry last. The WaylandLink must
// outlive this object, since these calls use its connection.
WaylandGlobals::~WaylandGlobals() {
    ForgetGone();
    for (auto& o : outputs_) DestroyOutput(*o);
    if (xdgOutputManager) zxdg_output_manager_v1_destroy(xdgOutputManager);
    if (screencopy) zwlr_screencopy_manager_v1_destroy(screencopy);
    if (viewporter) wp_viewporter_destroy(viewporter);
    // Release tells the compositor the seat is no longer used, but exists only from version 5;
    // destroy merely drops the client's side.
    if (seat) (seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION ? wl_seat_release : wl_seat_destroy)(seat);
    if (layerShell) zwlr_layer_shell_v1_destroy(layerShell);
    if (wmBase) xdg_wm_base_destroy(wmBase);
    if (shm) wl_shm_destroy(shm);
    if (subcompositor) wl_subcompositor_destroy(subcompositor);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry_) wl_registry_destroy(registry_);
}
