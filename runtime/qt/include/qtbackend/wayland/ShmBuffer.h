// SPDX-License-Identifier: MIT
#pragma once
// A wl_shm buffer in memory of its own (a memfd, mapped here), and what its pixels show as an
// opaque RGB32 image. The buffer knows whether the compositor holds it: from the commit that
// showed it until the compositor releases it, it must not be written.
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

struct wl_buffer;
struct wl_shm;

class ShmBuffer {
public:
    // Nothing, with `why`, when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height, int stride, uint32_t format,
                                             std::string& why);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    // Shown by a commit, and not yet released.
    bool held() const { return held_; }
    void Committed() { held_ = true; }
    const uchar* data() const { return static_cast<const uchar*>(map_); }
    uchar* data() { return static_cast<uchar*>(map_); }

    // What a compositor copied into the buffer, in wl_shm `format` (the last row first when
    // `yInvert`), made an opaque RGB32 image where it lies, without a copy: the image keeps the
    // memory, and the wl_buffer goes. A null image, with `why`, for a format not handled.
    static QImage TakeImage(std::unique_ptr<ShmBuffer> buffer, uint32_t format, bool yInvert, std::string& why);

private:
    ShmBuffer() = default;
    static void OnRelease(void* data, wl_buffer*);
    void* map_ = nullptr;
    size_t size_ = 0;
    wl_buffer* buffer_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
    bool held_ = false;
};

// Whether ShmImage reads pixels of this wl_shm format, and what to say of one it does not.
bool ShmFormatHandled(uint32_t format);
std::string ShmFormatRefused(uint32_t format);

// Rows of `stride` bytes in a wl_shm format, the last row first when `yInvert`, as an opaque
// RGB32 image of the same size. A null image, with `why`, for a format not handled.
QImage ShmImage(const uchar* data, int width, int height, int stride, uint32_t format, bool yInvert, std::string& why);
