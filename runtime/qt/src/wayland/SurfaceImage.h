// SPDX-License-Identifier: MIT
#pragma once
// An image that a surface of the Wayland part shows: the saver's form on the primary output, the
// backdrop on each other one. It is drawn into shared-memory buffers kept to the buffer contract
// (FrameBuffers) and shown on a surface by Present, which attaches the buffer that holds
// everything drawn with only what changed damaged. The window system reads it from there:
// nothing is painted.
#include "MemoryBacking.h"
#include "qtbackend/wayland/FrameBuffers.h"

struct wl_shm;
struct wl_surface;

class SurfaceImage final : public ImageBacking {
public:
    explicit SurfaceImage(wl_shm* shm, FrameBuffers::AwaitRelease await = {});

    void Resize(QSize size, const QColor& fill) override;
    std::shared_ptr<const QtImage> Snapshot() override;
    void Paint(const QRegion&) override {}
    bool PaintsOnScreen() const override { return true; }

    // Shows what changed since the last frame on `surface`, whose buffers are in device pixels;
    // `damageInBuffer`: the surface takes damage in the buffer's pixels (else in its own, at
    // `scale` device pixels each). False when nothing changed.
    bool Present(wl_surface* surface, bool damageInBuffer, int scale);
    // The image is shown on a surface made anew: all of it goes in the next frame.
    void ShowAllAgain() { buffers_.DamageAll(); }
    // `image` holds what the image holds now (the desktop it was just given): a snapshot shares
    // it rather than copying, until the image changes.
    void SameAs(const QImage& image);
    std::size_t BufferCount() const { return buffers_.Count(); }

private:
    QImage* Target(const QRect& area, bool overwrites) override {
        return buffers_.Writable(overwrites ? area : QRect());
    }
    const QImage& Current() const override { return buffers_.Latest(); }
    void Changed(const QRect& area) override {
        same_ = QImage();
        buffers_.Changed(area);
    }

    FrameBuffers buffers_;
    QImage same_;
};
