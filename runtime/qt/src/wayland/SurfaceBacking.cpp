// SPDX-License-Identifier: MIT
#include "SurfaceBacking.h"

#include "DevicePixels.h"
#include "Pixels.h"
#include "ShmBuffer.h"

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <wayland-client.h>

#include <cmath>
#include <cstring>

namespace {

// More rectangles than this in a list become their bounding one: a frame changes one or two.
constexpr std::size_t kMostRects = 8;

void AddRect(std::vector<QRect>& rects, const QRect& area) {
    if (area.isEmpty()) return;
    for (const QRect& r : rects)
        if (r.contains(area)) return;
    if (rects.size() < kMostRects) {
        rects.push_back(area);
        return;
    }
    QRect all = area;
    for (const QRect& r : rects) all |= r;
    rects.assign(1, all);
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto** shm = static_cast<wl_shm**>(data);
    if (!*shm && std::strcmp(interface, wl_shm_interface.name) == 0)
        *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry{OnGlobal, OnGlobalRemove};

// Qt's platform interface keeps its layout only within the Qt version built against: under any
// other, the form keeps its backing in memory, as Qt paints it.
QPlatformNativeInterface* Native() {
    if (std::strcmp(qVersion(), QT_VERSION_STR) != 0) return nullptr;
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
    return QGuiApplication::platformNativeInterface();
}

}  // namespace

// Qt's connection --------------------------------------------------------------------------------

std::unique_ptr<SurfaceShm> SurfaceShm::Create() {
    QPlatformNativeInterface* native = Native();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display) return nullptr;
    std::unique_ptr<SurfaceShm> link(new SurfaceShm);
    link->display_ = display;
    link->queue_ = wl_display_create_queue(display);
    // The registry is asked on our queue, so that Qt's dispatching never sees its answers.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), link->queue_);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &kRegistry, &link->shm_);
    const bool answered = wl_display_roundtrip_queue(display, link->queue_) >= 0;
    wl_registry_destroy(registry);
    if (!answered || !link->shm_) return nullptr;
    return link;
}

SurfaceShm::~SurfaceShm() {
    // Once the application object is gone, so is Qt's connection, and what was made on it.
    if (!qGuiApp) return;
    if (shm_) wl_shm_destroy(shm_);
    wl_event_queue_destroy(queue_);
}

void SurfaceShm::Dispatch() { wl_display_dispatch_queue_pending(display_, queue_); }

// The backing ---------------------------------------------------------------------------------------

std::unique_ptr<SurfaceBacking> SurfaceBacking::Create(SurfaceShm& shm, BackingWindow& window) {
    const qreal dpr = window.Dpr();
    if (dpr < 1 || std::abs(dpr - std::round(dpr)) > 1e-6) return nullptr;
    return std::unique_ptr<SurfaceBacking>(new SurfaceBacking(shm, window));
}

void SurfaceBacking::Resize(QSize size, const QColor& fill) {
    if (image_.size() == size && !image_.isNull()) return;
    const int stride = size.width() * 4;
    std::string why;
    std::unique_ptr<ShmBuffer> buffer = size.isEmpty() ? nullptr
                                                       : ShmBuffer::Create(shm_.shm(), size.width(), size.height(),
                                                                           stride, WL_SHM_FORMAT_XRGB8888, why);
    // Without the memory to show it from, it is drawn and never shown.
    QImage grown = buffer ? QImage(buffer->data(), size.width(), size.height(), stride, QImage::Format_RGB32)
                          : QImage(size, QImage::Format_RGB32);
    KeepIn(grown, fill);
    image_ = grown;
    buffer_ = std::move(buffer);  // the old one goes: the compositor keeps what it showed
    changed_.clear();
    Changed(Whole());
}

void SurfaceBacking::Changed(const QRect& area) {
    AddRect(changed_, area);
    if (presentPosted_) return;
    presentPosted_ = true;
    QMetaObject::invokeMethod(&presents_, [this] { Present(); }, Qt::QueuedConnection);
}

void SurfaceBacking::Paint(const QRegion& logicalArea) {
    AddRect(changed_, pixels::CoveringDevice(logicalArea.boundingRect(), window_.Dpr()) & Whole());
    Present();
}

// The window's wl_surface while it shows. A surface that Qt made anew has nothing: it gets the
// whole image.
wl_surface* SurfaceBacking::ShownSurface() {
    bool fresh = false;
    QWindow* window = watch_.Shown(window_.Widget(), fresh);
    if (!fresh) return surface_;
    QPlatformNativeInterface* native = window ? Native() : nullptr;
    auto* surface = native ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window)) : nullptr;
    if (surface && !surface_) {
        changed_.assign(1, Whole());
        scale_ = 0;
        damageInBuffer_ =
            wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    }
    surface_ = surface;
    return surface_;
}

void SurfaceBacking::Present() {
    presentPosted_ = false;
    if (changed_.empty()) return;
    wl_surface* surface = ShownSurface();
    if (!surface || !buffer_) return;
    const int scale = static_cast<int>(std::lround(window_.Dpr()));
    if (scale != scale_) {
        wl_surface_set_buffer_scale(surface, scale);
        scale_ = scale;
    }
    wl_surface_attach(surface, buffer_->buffer(), 0, 0);
    for (const QRect& r : changed_) {
        const QRect d = damageInBuffer_ ? r : pixels::CoveringLogical(r, scale);
        (damageInBuffer_ ? wl_surface_damage_buffer : wl_surface_damage)(surface, d.x(), d.y(), d.width(), d.height());
    }
    wl_surface_commit(surface);
    wl_display_flush(shm_.display());
    // What came meanwhile (mutter releases the buffer after each frame) would pile up unread.
    shm_.Dispatch();
    changed_.clear();
}

std::shared_ptr<const QtImage> SurfaceBacking::Snapshot() {
    // A copy of its own: the buffer's memory is drawn into again.
    return std::make_shared<QtImage>(image_.copy());
}
