// SPDX-License-Identifier: MIT
#include "win32backend/Dib.h"

#include <utility>

// Makes a bitmap together with the memory DC it is selected into, and frees or hands over the two
// as one. A failed step leaves dc_ null, which IsNull reports, though size_ keeps the size asked
// for. A move empties the source, so one object at a time owns the handles.
Dib::Dib(backend::Size size) : size_(size) {
    if (size.IsEmpty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.width;
    info.bmiHeader.biHeight = -size.height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_) return;
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_) {
        DeleteObject(bitmap_);
        bitmap_ = nullptr;
        return;
    }
    previous_ = SelectObject(dc_, bitmap_);
    bits_ = static_cast<std::uint32_t*>(bits);
}

Dib::~Dib() { Release(); }

// The members' own initial values are set first, so the Release inside the assignment finds
// nothing to free.
Dib::Dib(Dib&& other) noexcept { *this = std::move(other); }

Dib& Dib::operator=(Dib&& other) noexcept {
    if (this != &other) {
        Release();
        size_ = std::exchange(other.size_, {});
        dc_ = std::exchange(other.dc_, nullptr);
        bitmap_ = std::exchange(other.bitmap_, nullptr);
        previous_ = std::exchange(other.previous_, nullptr);
        bits_ = std::exchange(other.bits_, nullptr);
    }
    return *this;
}

std::uint32_t* Dib::Pixels() const {
    GdiFlush();
    return bits_;
}

void Dib::Release() {
    if (dc_) {
        // GDI does not delete a bitmap that is selected into a DC, so the DC's first bitmap goes
        // back in before either is deleted.
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    bits_ = nullptr;
    size_ = {};
}
