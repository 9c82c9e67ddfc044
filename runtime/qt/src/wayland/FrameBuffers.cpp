// SPDX-License-Identifier: MIT
#include "qtbackend/wayland/FrameBuffers.h"

#include "Pixels.h"

#include <algorithm>

namespace {

// More rectangles than this in a region become their bounding one: a frame changes one or two.
constexpr int kMostRects = 8;
// Frames after which a buffer that was not drawn into goes.
constexpr int kIdleFrames = 60;

void Add(QRegion& region, const QRect& area) {
    region += area;
    if (region.rectCount() > kMostRects) region = region.boundingRect();
}

}  // namespace

FrameBuffers::Kept* FrameBuffers::Add(QSize size) {
    std::unique_ptr<FrameBuffer> buffer = make_(size);
    if (!buffer) return nullptr;
    auto kept = std::make_unique<Kept>();
    kept->buffer = std::move(buffer);
    kept->missed = QRect(QPoint(0, 0), size);
    buffers_.push_back(std::move(kept));
    return buffers_.back().get();
}

bool FrameBuffers::Resize(QSize size, const QColor& fill) {
    if (latest_ && Size() == size) return true;
    Kept* fresh = size.isEmpty() ? nullptr : Add(size);
    if (fresh) {
        QImage& pixels = fresh->buffer->Pixels();
        if (fill.isValid()) pixels.fill(fill);
        if (latest_) {
            const QImage& old = latest_->buffer->Pixels();
            CopyPixels(pixels, QPoint(0, 0), old, old.rect() & pixels.rect());
        }
        fresh->missed = QRegion();
    }
    // The old buffers go: the compositor keeps showing what it was last given until the new
    // size's first frame.
    std::erase_if(buffers_, [&](const auto& b) { return b.get() != fresh; });
    latest_ = fresh;
    damage_ = fresh ? QRegion(QRect(QPoint(0, 0), size)) : QRegion();
    return fresh != nullptr;
}

// The free buffer that missed the least, other than the latest; null when the compositor holds
// them all.
FrameBuffers::Kept* FrameBuffers::LeastBehind() const {
    Kept* chosen = nullptr;
    auto area = [](const QRegion& r) { return r.boundingRect().width() * r.boundingRect().height(); };
    for (const auto& b : buffers_) {
        if (b.get() == latest_ || b->buffer->Held()) continue;
        if (!chosen || area(b->missed) < area(chosen->missed)) chosen = b.get();
    }
    return chosen;
}

QImage* FrameBuffers::Writable(const QRect& overwritten) {
    if (!latest_) return nullptr;
    if (!latest_->buffer->Held()) return &latest_->buffer->Pixels();
    Kept* chosen = LeastBehind();
    if (!chosen && buffers_.size() > 1 && await_) {
        await_([this] {
            return std::any_of(buffers_.begin(), buffers_.end(), [](const auto& b) { return !b->buffer->Held(); });
        });
        if (!latest_->buffer->Held()) return &latest_->buffer->Pixels();
        chosen = LeastBehind();
    }
    if (!chosen) chosen = Add(Size());
    if (!chosen) return nullptr;
    QImage& pixels = chosen->buffer->Pixels();
    const QImage& from = latest_->buffer->Pixels();
    for (const QRect& r : chosen->missed - overwritten) CopyPixels(pixels, r.topLeft(), from, r);
    chosen->missed = QRegion();
    chosen->idleFrames = 0;
    latest_ = chosen;
    return &pixels;
}

void FrameBuffers::Changed(const QRect& area) {
    if (!latest_ || area.isEmpty()) return;
    ::Add(damage_, area);
    for (const auto& b : buffers_)
        if (b.get() != latest_) ::Add(b->missed, area);
}

const QImage& FrameBuffers::Latest() const { return latest_ ? latest_->buffer->Pixels() : none_; }

FrameBuffer* FrameBuffers::Frame(QRegion& damage) {
    if (!latest_ || damage_.isEmpty()) return nullptr;
    damage = damage_;
    return latest_->buffer.get();
}

void FrameBuffers::Shown() {
    damage_ = QRegion();
    // A buffer the compositor gave back and that nothing drew into for a while is not needed.
    std::erase_if(buffers_, [&](const auto& b) {
        if (b.get() == latest_) return false;
        return !b->buffer->Held() && ++b->idleFrames > kIdleFrames;
    });
}

void FrameBuffers::DamageAll() {
    if (latest_) damage_ = QRect(QPoint(0, 0), Size());
}
