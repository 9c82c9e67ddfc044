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
// Buffers beyond two are made only while the compositor holds the others.
constexpr std::size_t kMostBuffers = 3;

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

void OnRelease(void* data, wl_buffer*) { *static_cast<bool*>(data) = false; }
const wl_buffer_listener kRelease{OnRelease};

QPlatformNativeInterface* Native() {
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

SurfaceBacking::~SurfaceBacking() = default;

std::unique_ptr<SurfaceBacking::Buffer> SurfaceBacking::MakeBuffer(QSize size) {
    auto b = std::make_unique<Buffer>();
    const int stride = size.width() * 4;
    std::string why;
    if (!size.isEmpty())
        b->shm = ShmBuffer::Create(shm_.shm(), size.width(), size.height(), stride, WL_SHM_FORMAT_XRGB8888, why);
    if (b->shm) {
        b->image = QImage(b->shm->data(), size.width(), size.height(), stride, QImage::Format_RGB32);
        wl_buffer_add_listener(b->shm->buffer(), &kRelease, &b->busy);
    } else {
        // Drawn, and never shown: the memory to show it from could not be had.
        b->image = QImage(size, QImage::Format_RGB32);
    }
    return b;
}

void SurfaceBacking::Resize(QSize size, const QColor& fill) {
    if (!buffers_.empty() && Image().size() == size) return;
    std::unique_ptr<Buffer> grown = MakeBuffer(size);
    grown->image.fill(fill);
    if (!buffers_.empty()) CopyPixels(grown->image, QPoint(0, 0), Image(), Whole() & grown->image.rect());
    buffers_.clear();
    buffers_.push_back(std::move(grown));
    current_ = 0;
    changed_.clear();
    Changed(Whole());
}

// The buffer to draw into: the current one while the compositor does not hold it, else one that
// it released, brought up to date where the drawing will not cover it.
QImage& SurfaceBacking::Target(const QRect& overwritten) {
    Buffer* now = buffers_[current_].get();
    if (!now->busy) return now->image;
    shm_.Dispatch();
    if (!now->busy) return now->image;
    std::size_t next = 0;
    while (next < buffers_.size() && buffers_[next]->busy) ++next;
    if (next == buffers_.size()) {
        std::unique_ptr<Buffer> more = buffers_.size() < kMostBuffers ? MakeBuffer(now->image.size()) : nullptr;
        // The compositor holds them all: draw where it reads, and the next frame mends what it
        // showed meanwhile.
        if (!more || !more->shm) return now->image;
        more->behind.assign(1, Whole());
        buffers_.push_back(std::move(more));
    }
    Buffer& to = *buffers_[next];
    for (const QRect& r : changed_) AddRect(to.behind, r);
    for (const QRect& r : to.behind) {
        QRect parts[4];
        const int count = RectsOutside(r, overwritten, parts);
        for (int k = 0; k < count; ++k) CopyPixels(to.image, parts[k].topLeft(), now->image, parts[k]);
    }
    to.behind.clear();
    current_ = next;
    return to.image;
}

void SurfaceBacking::Changed(const QRect& area) {
    AddRect(changed_, area);
    if (presentPosted_) return;
    presentPosted_ = true;
    QMetaObject::invokeMethod(
        &presents_, [this] { Present(); }, Qt::QueuedConnection);
}

void SurfaceBacking::Paint(const QRegion& logicalArea) {
    AddRect(changed_, pixels::CoveringDevice(logicalArea.boundingRect(), window_.Dpr()) & Whole());
    Present();
}

// The window's wl_surface while it shows. A surface that Qt made anew has nothing: it gets the
// whole image, and what the old one held is the compositor's to release.
wl_surface* SurfaceBacking::ShownSurface() {
    bool fresh = false;
    QWindow* window = watch_.Shown(window_.Widget(), fresh);
    if (!fresh) return surface_;
    QPlatformNativeInterface* native = window ? Native() : nullptr;
    auto* surface = native ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window)) : nullptr;
    if (surface && !surface_) {
        changed_.assign(1, Whole());
        scale_ = 0;
        for (const auto& b : buffers_) b->busy = false;
    }
    surface_ = surface;
    return surface_;
}

void SurfaceBacking::Present() {
    presentPosted_ = false;
    if (changed_.empty()) return;
    wl_surface* surface = ShownSurface();
    Buffer& b = *buffers_[current_];
    if (!surface || !b.shm) return;
    const int scale = static_cast<int>(std::lround(window_.Dpr()));
    if (scale != scale_) {
        wl_surface_set_buffer_scale(surface, scale);
        scale_ = scale;
    }
    wl_surface_attach(surface, b.shm->buffer(), 0, 0);
    const bool inBuffer =
        wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    for (const QRect& r : changed_) {
        const QRect d = inBuffer ? r : pixels::CoveringLogical(r, scale);
        (inBuffer ? wl_surface_damage_buffer : wl_surface_damage)(surface, d.x(), d.y(), d.width(), d.height());
    }
    wl_surface_commit(surface);
    wl_display_flush(shm_.display());
    b.busy = true;
    for (const auto& other : buffers_)
        if (other.get() != &b)
            for (const QRect& r : changed_) AddRect(other->behind, r);
    changed_.clear();
}

std::shared_ptr<const QtImage> SurfaceBacking::Snapshot() {
    // A copy of its own: the buffer's memory is drawn into again.
    return std::make_shared<QtImage>(Image().copy());
}
