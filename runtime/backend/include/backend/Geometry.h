// SPDX-License-Identifier: MIT
#pragma once
// Device pixels and colours as a backend sees them: the runtime has done the twips.
#include <algorithm>
#include <cstdint>

namespace backend {

struct Size {
    int width = 0, height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(Size, Size) = default;
};

// x and y are the top-left corner; right and bottom lie just outside.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    Rect Intersected(Rect o) const {
        const int l = std::max(x, o.x), t = std::max(y, o.y);
        const int r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
        return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{};
    }
    friend bool operator==(Rect, Rect) = default;
};

// A colour as 0x00BBGGRR, system colours already resolved.
using Rgb = std::uint32_t;

constexpr int RedOf(Rgb c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }

}  // namespace backend
