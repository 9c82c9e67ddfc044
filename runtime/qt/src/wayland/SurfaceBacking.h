// SPDX-License-Identifier: MIT
#pragma once
// A form's backing in wl_shm buffers that the window's own wl_surface shows. What is drawn goes
// into the buffer that the compositor gets next, and a frame is that buffer attached with only
// the changed rectangles damaged, once per turn of the event loop. Two buffers take turns (a
// third while the compositor holds both); before one is drawn into again it catches up on what
// was drawn into the others since it was last shown, so that the buffer drawn into always
// holds the whole image. Qt's own backing store would copy the whole window into its buffer
// every frame.
//
// The window must have no control that shows (Qt would paint it into a buffer of its own), and
// a whole number of device pixels a logical one (the buffer's scale is an integer).
#include "MemoryBacking.h"
#include "ShmBuffer.h"
#include "WindowWatch.h"

#include <QObject>
#include <QRect>

#include <memory>
#include <vector>

struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

// Qt's connection to the compositor, with the compositor's wl_shm bound on an event queue of
// its own, so that the buffers' events are dispatched only when a backing looks for a free one.
class SurfaceShm {
public:
    // Null when Qt's platform gives no connection or the compositor has no wl_shm.
    static std::unique_ptr<SurfaceShm> Create();
    ~SurfaceShm();
    SurfaceShm(const SurfaceShm&) = delete;
    SurfaceShm& operator=(const SurfaceShm&) = delete;

    wl_display* display() const { return display_; }
    wl_shm* shm() const { return shm_; }
    // Handles the events that have come (buffers released), without waiting.
    void Dispatch();

private:
    SurfaceShm() = default;
    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_shm* shm_ = nullptr;
};

class SurfaceBacking final : public ImageBacking {
public:
    // Null where the window's ratio is not a whole number.
    static std::unique_ptr<SurfaceBacking> Create(SurfaceShm& shm, BackingWindow& window);
    ~SurfaceBacking() override;

    void Resize(QSize size, const QColor& fill) override;
    std::shared_ptr<const QtImage> Snapshot() override;
    void Paint(const QRegion& logicalArea) override;
    bool PaintsOnScreen() const override { return true; }

private:
    SurfaceBacking(SurfaceShm& shm, BackingWindow& window) : shm_(shm), window_(window) {}

    struct Buffer {
        std::unique_ptr<ShmBuffer> shm;  // null where the memory could not be had
        QImage image;                    // over the buffer's memory
        bool busy = false;               // attached, and not yet released by the compositor
        std::vector<QRect> behind;       // drawn into the others since this one was current
    };
    std::unique_ptr<Buffer> MakeBuffer(QSize size);

    const QImage& Image() const override { return buffers_[current_]->image; }
    QImage& Target(const QRect& overwritten) override;
    void Changed(const QRect& area) override;
    // Shows what was drawn since the last frame, once the window shows.
    void Present();
    wl_surface* ShownSurface();

    SurfaceShm& shm_;
    BackingWindow& window_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    std::size_t current_ = 0;     // the buffer that holds the whole image
    std::vector<QRect> changed_;  // drawn since the last frame
    bool presentPosted_ = false;
    QObject presents_;  // the posted frames' receiver: they go with the backing
    WindowWatch watch_;
    wl_surface* surface_ = nullptr;
    int scale_ = 0;  // the buffer scale the surface has
};
