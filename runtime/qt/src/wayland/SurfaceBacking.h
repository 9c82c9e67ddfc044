// SPDX-License-Identifier: MIT
#pragma once
// A form's backing in a wl_shm buffer that the window's own wl_surface shows. What is drawn
// goes into the buffer, and a frame is the buffer attached again with only the changed
// rectangles damaged, once per turn of the event loop, right after the drawing. Qt's own
// backing store would copy the whole window into a buffer of its own every frame.
//
// One buffer, drawn into while the compositor still holds it: each change reaches the
// compositor with its damage within the same turn, which makes what it shows whole again. A
// compositor either keeps a buffer that is attached again without releasing it (wlroots, KWin)
// or copies it and releases it at once (mutter). Two buffers taking turns would each be
// released every frame everywhere, and each release wakes Qt's Wayland threads and its main
// thread, some six wake-ups a frame where the saver needs one.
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
// its own, so that Qt's dispatching never sees the buffers' events.
class SurfaceShm {
public:
    // Null when Qt's platform gives no connection or the compositor has no wl_shm.
    static std::unique_ptr<SurfaceShm> Create();
    ~SurfaceShm();
    SurfaceShm(const SurfaceShm&) = delete;
    SurfaceShm& operator=(const SurfaceShm&) = delete;

    wl_display* display() const { return display_; }
    wl_shm* shm() const { return shm_; }
    // Handles the events that have come, without waiting: nothing of them is needed.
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

    void Resize(QSize size, const QColor& fill) override;
    std::shared_ptr<const QtImage> Snapshot() override;
    void Paint(const QRegion& logicalArea) override;
    bool PaintsOnScreen() const override { return true; }

private:
    SurfaceBacking(SurfaceShm& shm, BackingWindow& window) : shm_(shm), window_(window) {}

    void Changed(const QRect& area) override;
    // Shows what was drawn since the last frame, once the window shows.
    void Present();
    wl_surface* ShownSurface();

    SurfaceShm& shm_;
    BackingWindow& window_;
    // image_ lies over the buffer's memory, else over memory of its own.
    std::unique_ptr<ShmBuffer> buffer_;  // null where the memory could not be had
    std::vector<QRect> changed_;         // drawn since the last frame
    bool presentPosted_ = false;
    QObject presents_;  // the posted frames' receiver: they go with the backing
    WindowWatch watch_;
    wl_surface* surface_ = nullptr;
    int scale_ = 0;                // the buffer scale the surface has
    bool damageInBuffer_ = false;  // the surface takes damage in the buffer's pixels
};
