// SPDX-License-Identifier: MIT
#include "SharedBacking.h"

#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Keeps an image's pixels in a memory segment shared with the X server, so that showing them sends
// no pixel data. Create lays the caller's image over the segment, and Adopt brings an image stored
// elsewhere back into it. Put asks for the copies and leaves a fence behind them, which
// WaitForPuts waits on before the memory is written again.
std::unique_ptr<SharedBacking> SharedBacking::Create(QSize size, QImage& image) {
    std::shared_ptr<XShmSegment> segment = XShmSegment::Create(size);
    if (!segment) return nullptr;
    std::unique_ptr<SharedBacking> backing(new SharedBacking(segment));
    image = XShmSegment::ImageOver(segment);
    return backing;
}

SharedBacking::SharedBacking(std::shared_ptr<XShmSegment> segment) : segment_(std::move(segment)) {
    xcb_connection_t* c = segment_->Connection();
    gc_ = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_create_gc(c, gc_, XShmRoot(c), XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

SharedBacking::~SharedBacking() {
    xcb_connection_t* c = segment_->Connection();
    if (fence_) xcb_discard_reply(c, fence_->sequence);
    xcb_free_gc(c, gc_);
}

bool SharedBacking::Holds(const QImage& image) const {
    // An image that shares its data would move to other memory at its next write, so the address
    // alone is not enough.
    return image.constBits() == segment_->Memory() && image.isDetached();
}

void SharedBacking::Adopt(QImage& image) {
    WaitForPuts();
    const QImage content = image.convertToFormat(QImage::Format_RGB32);
    QImage shared = XShmSegment::ImageOver(segment_);
    const int rows = std::min(content.height(), shared.height());
    // RGB32 takes 4 bytes a pixel: content 100 wide over a segment 80 wide copies 320 bytes a row.
    const auto rowBytes = static_cast<size_t>(std::min(content.width(), shared.width())) * 4;
    for (int y = 0; y < rows; ++y) std::memcpy(shared.scanLine(y), content.constScanLine(y), rowBytes);
    image = std::move(shared);
}

void SharedBacking::Put(unsigned long window, const QRegion& area) {
    xcb_connection_t* c = segment_->Connection();
    const QSize size = segment_->Size();
    bool sent = false;
    for (const QRect& r : area) {
        const QRect part = r & QRect(QPoint(0, 0), size);
        if (part.isEmpty()) continue;
        xcb_shm_put_image(c, static_cast<xcb_window_t>(window), gc_, static_cast<uint16_t>(size.width()),
                          static_cast<uint16_t>(size.height()), static_cast<uint16_t>(part.x()),
                          static_cast<uint16_t>(part.y()), static_cast<uint16_t>(part.width()),
                          static_cast<uint16_t>(part.height()), static_cast<int16_t>(part.x()),
                          static_cast<int16_t>(part.y()), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_->Id(), 0);
        sent = true;
    }
    // With nothing sent, an earlier fence still stands for the puts before it.
    if (!sent) return;
    if (fence_) xcb_discard_reply(c, fence_->sequence);
    // The server answers a connection's requests in order, so this reply means the puts before it
    // are done. It covers the older fence too, whose reply was discarded.
    fence_ = xcb_get_input_focus(c);
    xcb_flush(c);
}

void SharedBacking::WaitForPuts() {
    if (!fence_) return;
    std::free(xcb_get_input_focus_reply(segment_->Connection(), *fence_, nullptr));
    fence_.reset();
}
