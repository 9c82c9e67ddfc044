// SPDX-License-Identifier: MIT
#include "SurfaceImage.h"

#include "DevicePixels.h"
#include "qtbackend/wayland/ShmBuffer.h"

#include <wayland-client.h>

namespace {

class ShmFrameBuffer final : public FrameBuffer {
public:
    explicit ShmFrameBuffer(std::unique_ptr<ShmBuffer> buffer)
        : buffer_(std::move(buffer)),
          pixels_(buffer_->data(), buffer_->width(), buffer_->height(), buffer_->stride(), QImage::Format_RGB32) {}
    QImage& Pixels() override { return pixels_; }
    bool Held() const override { return buffer_->held(); }
    ShmBuffer& Buffer() { return *buffer_; }

private:
    std::unique_ptr<ShmBuffer> buffer_;
    QImage pixels_;  // over the buffer's memory
};

}  // namespace

SurfaceImage::SurfaceImage(wl_shm* shm, FrameBuffers::AwaitRelease await)
    : buffers_(
          [shm](QSize size) -> std::unique_ptr<FrameBuffer> {
              std::string why;
              auto buffer =
                  ShmBuffer::Create(shm, size.width(), size.height(), size.width() * 4, WL_SHM_FORMAT_XRGB8888, why);
              if (!buffer) return nullptr;
              return std::make_unique<ShmFrameBuffer>(std::move(buffer));
          },
          std::move(await)) {}

void SurfaceImage::Resize(QSize size, const QColor& fill) {
    if (size != buffers_.Size()) same_ = QImage();
    buffers_.Resize(size, fill);
}

void SurfaceImage::SameAs(const QImage& image) {
    if (image.format() == QImage::Format_RGB32 && image == Current()) same_ = image;
}

std::shared_ptr<const QtImage> SurfaceImage::Snapshot() {
    // A copy of its own, since the buffers are drawn into again; none while the image is still
    // the one it was given whole.
    return std::make_shared<QtImage>(same_.isNull() ? Current().copy() : same_);
}

bool SurfaceImage::Present(wl_surface* surface, bool damageInBuffer, int scale) {
    QRegion damage;
    FrameBuffer* frame = buffers_.Frame(damage);
    if (!frame) {
        // A frame without a change all the same: a buffer given back and no longer needed goes.
        buffers_.Shown();
        return false;
    }
    auto& shown = static_cast<ShmFrameBuffer&>(*frame).Buffer();
    wl_surface_attach(surface, shown.buffer(), 0, 0);
    for (const QRect& r : damage) {
        if (damageInBuffer) {
            wl_surface_damage_buffer(surface, r.x(), r.y(), r.width(), r.height());
        } else {
            const QRect d = pixels::CoveringLogical(r, scale);
            wl_surface_damage(surface, d.x(), d.y(), d.width(), d.height());
        }
    }
    wl_surface_commit(surface);
    shown.Committed();
    buffers_.Shown();
    return true;
}
