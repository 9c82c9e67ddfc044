// SPDX-License-Identifier: MIT
#include "WaylandOutputs.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace {

// Binds the compositor's globals and gathers what it says of each output, in two round trips. Bind
// asks for the registry, and OnGlobal binds what it announces and attaches the listeners;
// Describe, which must come after, asks for the xdg-outputs and waits for the answers. The
// listeners write straight into the WaylandOutput passed as their data, so each one is held by
// pointer and stays put while the vector grows. Name and Logical then read the result, preferring
// xdg-output's word to wl_output's.
void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t transform) {
    auto* o = static_cast<WaylandOutput*>(data);
    o->x = x;
    o->y = y;
    o->transform = transform;
}
// A compositor may list modes that are not in use; only the current one tells the output's size.
void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* o = static_cast<WaylandOutput*>(data);
    o->modeWidth = width;
    o->modeHeight = height;
}
void OnDone(void*, wl_output*) {}
// Kept at 1 or more because Logical divides by it.
void OnScale(void* data, wl_output*, int32_t factor) { static_cast<WaylandOutput*>(data)->scale = std::max(1, factor); }
void OnName(void* data, wl_output*, const char* name) { static_cast<WaylandOutput*>(data)->name = name; }
void OnDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{OnGeometry, OnMode, OnDone, OnScale, OnName, OnDescription};

// The flag is needed because (0, 0) is a real position and cannot stand for "not told".
void OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* o = static_cast<WaylandOutput*>(data);
    o->logicalPosition = QPoint(x, y);
    o->hasLogicalPosition = true;
}
void OnLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* o = static_cast<WaylandOutput*>(data);
    o->logicalSize = QSize(width, height);
    o->hasLogicalSize = true;
}
void OnXdgDone(void*, zxdg_output_v1*) {}
void OnXdgName(void* data, zxdg_output_v1*, const char* name) { static_cast<WaylandOutput*>(data)->xdgName = name; }
void OnXdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener{OnLogicalPosition, OnLogicalSize, OnXdgDone, OnXdgName,
                                                 OnXdgDescription};

// Binding a version above the advertised one is a protocol error, so each bind takes the lower of
// the two: a global offered at 2 with a highest of 4 is bound at 2. Every wl_output is taken, but
// only the first of each other global.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<WaylandOutputs*>(data);
    auto bind = [&](const wl_interface* type, uint32_t highest) {
        return wl_registry_bind(registry, name, type, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto o = std::make_unique<WaylandOutput>();
        o->global = name;
        // Must match the version bound below, since the destructor picks the output's last request
        // by it.
        o->version = std::min(version, 4u);
        o->output = static_cast<wl_output*>(bind(&wl_output_interface, 4));
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        self->outputs.push_back(std::move(o));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->shm) {
        self->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !self->xdgOutputManager) {
        self->xdgOutputManager = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && !self->screencopy) {
        self->screencopyVersion = std::min(version, 3u);
        self->screencopy = static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface, 3));
    }
}
// An output that goes away now fails its copy, which says why.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

}  // namespace

// The registry's number is the last resort: global 42 without a name becomes "wl_output-42".
std::string WaylandOutput::Name() const {
    if (!xdgName.empty()) return xdgName;
    if (!name.empty()) return name;
    return "wl_output-" + std::to_string(global);
}

QRect WaylandOutput::Logical() const {
    if (hasLogicalPosition && hasLogicalSize) return QRect(logicalPosition, logicalSize);
    // A quarter turn swaps the mode's sides (transforms 1, 3 and their flipped 5, 7).
    const bool turned = transform % 2 == 1;
    // For example, a 2560x1440 mode with transform 1 and scale 2 becomes 1440x2560, then 720x1280
    // logical.
    const int w = turned ? modeHeight : modeWidth, h = turned ? modeWidth : modeHeight;
    return QRect(x, y, w / scale, h / scale);
}

// The registry keeps `this` as its listener's data, so the object has to stay where it is. On
// return the outputs are bound, but their details may not have come yet.
bool WaylandOutputs::Bind(WaylandLink& link, std::string& why) {
    registry_ = wl_display_get_registry(link.display());
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    return link.RoundTrip(why);
}

bool WaylandOutputs::Describe(WaylandLink& link, std::string& why) {
    // The outputs' descriptions answer the binds, sent during the first trip.
    if (xdgOutputManager)
        for (auto& o : outputs) {
            // Asked here and not in OnGlobal, because the manager may be announced after some of
            // the outputs.
            o->xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputManager, o->output);
            zxdg_output_v1_add_listener(o->xdgOutput, &kXdgOutputListener, o.get());
        }
    return link.RoundTrip(why);
}

// Has to run while the link is still connected, as these objects belong to its display. The
// xdg-outputs go before the outputs they describe.
WaylandOutputs::~WaylandOutputs() {
    for (auto& o : outputs) {
        if (o->xdgOutput) zxdg_output_v1_destroy(o->xdgOutput);
        // The release request tells the compositor that the output is no longer used; an older
        // version lacks it, so only the client's side is freed.
        if (o->version >= WL_OUTPUT_RELEASE_SINCE_VERSION) wl_output_release(o->output);
        else wl_output_destroy(o->output);
    }
    if (xdgOutputManager) zxdg_output_manager_v1_destroy(xdgOutputManager);
    if (screencopy) zwlr_screencopy_manager_v1_destroy(screencopy);
    if (shm) wl_shm_destroy(shm);
    if (registry_) wl_registry_destroy(registry_);
}
