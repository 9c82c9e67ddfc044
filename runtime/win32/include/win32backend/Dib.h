// SPDX-License-Identifier: MIT
#pragma once
// A 32-bit top-down DIB section selected into a memory DC of its own: pixels that GDI draws
// into and that the program reads and writes directly (0x00RRGGBB words, as GDI lays them).
#include "backend/Geometry.h"
#include "winapi/WinTypes.h"

#include <cstdint>

class Dib {
public:
    Dib() = default;
    explicit Dib(backend::Size size);  // the pixels start black
    ~Dib();
    Dib(Dib&& other) noexcept;
    Dib& operator=(Dib&& other) noexcept;
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    bool IsNull() const { return dc_ == nullptr; }
    backend::Size Size() const { return size_; }
    HDC Dc() const { return dc_; }
    // GDI's drawing finished first, so that the words are what it drew.
    std::uint32_t* Pixels() const;

private:
    void Release();
    backend::Size size_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};
