// SPDX-License-Identifier: MIT
#include "qtbackend/wayland/ShmBuffer.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

// wl_shm's formats name their bytes in little-endian order, as QImage's RGB32 is laid out here.
static_assert(std::endian::native == std::endian::little);

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height, int stride, uint32_t format,
                                             std::string& why) {
    std::unique_ptr<ShmBuffer> b(new ShmBuffer);
    // Whole rows with their padding: a stride of 7680 and 1080 rows make 8294400 bytes.
    b->size_ = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const int fd = memfd_create("velquine-shm", MFD_CLOEXEC);
    // A new memfd is empty, so it has to be given its size before it is mapped and shared;
    // touching pages past its end would raise SIGBUS.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(b->size_)) != 0) {
        // The text is made before close, which could change errno.
        why = std::string("cannot make shared memory: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return nullptr;
    }
    // MAP_SHARED is what lets the compositor's writes through the descriptor show up here. A size
    // of 0 fails at this step, as mmap refuses an empty length.
    void* map = mmap(nullptr, b->size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        why = std::string("cannot map shared memory: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    b->map_ = map;
    // The request carries a copy of the descriptor; the pool can go once the buffer exists.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(b->size_));
    b->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    wl_shm_pool_destroy(pool);
    // The mapping stays valid without the descriptor.
    close(fd);
    b->width_ = width;
    b->height_ = height;
    b->stride_ = stride;
    static const wl_buffer_listener listener{OnRelease};
    // The listener keeps the object's heap address, which does not change when the unique_ptr is
    // returned.
    wl_buffer_add_listener(b->buffer_, &listener, b.get());
    return b;
}

void ShmBuffer::OnRelease(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->held_ = false; }

ShmBuffer::~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    // Null when mapping failed, or when TakeImage has handed the memory to an image.
    if (map_) munmap(map_, size_);
}

namespace {

// QImage passes its cleanup function a single pointer, so the address and the length munmap needs
// travel together in this.
struct Mapping {
    void* map;
    size_t size;
};

void Unmap(void* info) {
    auto* m = static_cast<Mapping*>(info);
    munmap(m->map, m->size);
    delete m;
}

// One row made opaque RGB32 where it lies.
void MakeOpaque(uint32_t* row, int width, bool swap) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        // The swap exchanges red and blue and leaves green: 0x00112233 becomes 0xFF332211. Either
        // way the top byte is replaced, so an alpha in the source is dropped.
        row[x] = swap ? 0xFF000000u | (p & 0x0000FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu) : 0xFF000000u | p;
    }
}

}  // namespace

// Turns the buffer's own memory into the image without copying it. The compositor must have
// finished writing, since the pixels are changed in place and the wl_buffer is destroyed.
QImage ShmBuffer::TakeImage(std::unique_ptr<ShmBuffer> buffer, uint32_t format, bool yInvert, std::string& why) {
    if (!ShmFormatHandled(format)) {
        why = ShmFormatRefused(format);
        return {};
    }
    const int width = buffer->width_, height = buffer->height_, stride = buffer->stride_;
    // Rows are read as 32-bit words, so a stride has to be a multiple of 4 and hold at least
    // `width` of them.
    if (width <= 0 || height <= 0 || stride < width * 4 || stride % 4 != 0) {
        why = "the screen copy has an impossible size";
        return {};
    }
    const bool swap = format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
    auto* data = buffer->data();
    auto row = [&](int y) { return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride); };
    for (int y = 0; y < height; ++y) MakeOpaque(row(y), width, swap);
    if (yInvert) {
        // Swaps rows from both ends towards the middle; of 5 rows, 0 and 4 change places, then 1
        // and 3, and row 2 stays.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(row(top), row(top) + width, row(bottom));
    }
    // The memory goes with the image; the buffer, which the compositor has done with, now.
    auto* mapping = new Mapping{buffer->map_, buffer->size_};
    // Cleared so that the destructor run by the reset leaves the memory mapped; from here on Unmap
    // frees it, when the last image sharing it goes.
    buffer->map_ = nullptr;
    buffer.reset();
    return QImage(data, width, height, stride, QImage::Format_RGB32, Unmap, mapping);
}

// A format added here must also be placed on the right side of the `swap` tests in TakeImage and
// ShmImage.
bool ShmFormatHandled(uint32_t format) {
    switch (format) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888:
    case WL_SHM_FORMAT_XBGR8888:
    case WL_SHM_FORMAT_ABGR8888: return true;
    default: return false;
    }
}

std::string ShmFormatRefused(uint32_t format) {
    return "the screen copy comes in a pixel format not handled (wl_shm format 0x" +
           QByteArray::number(format, 16).toStdString() + ")";
}

// The copying counterpart of TakeImage: `data` is only read and stays the caller's, and the image
// owns its pixels. `data` must hold `height` rows of `stride` bytes.
QImage ShmImage(const uchar* data, int width, int height, int stride, uint32_t format, bool yInvert, std::string& why) {
    if (!ShmFormatHandled(format)) {
        why = ShmFormatRefused(format);
        return {};
    }
    if (width <= 0 || height <= 0 || stride < width * 4 || stride % 4 != 0) {
        why = "the screen copy has an impossible size";
        return {};
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        why = "no memory for the screen's picture";
        return {};
    }
    const bool swap = format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
    for (int y = 0; y < height; ++y) {
        // With yInvert the rows are read from the bottom up: for a height of 1080, row 0 of the
        // image comes from row 1079.
        const uchar* in = data + static_cast<size_t>(yInvert ? height - 1 - y : y) * static_cast<size_t>(stride);
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
        std::memcpy(out, in, static_cast<size_t>(width) * 4);
        MakeOpaque(out, width, swap);
    }
    return image;
}
