// SPDX-License-Identifier: MIT
#pragma once
// A decoded picture. Copies share the decoded pixels; a picture is decoded once and kept.
#include "runtime/Color.h"

#include <memory>
#include <string>

namespace backend {
class Image;
}

class Picture {
public:
    Picture() = default;  // no picture
    // The runtime's own: a picture over what the window system's backend decoded or drew.
    explicit Picture(std::shared_ptr<const backend::Image> image) : image_(std::move(image)) {}

    // Decodes an embedded picture file (":/assets/picture0.jpg"): baseline JPEG, GIF or icon.
    // Raises run-time error 481 (Invalid picture) when it cannot.
    static Picture FromResource(const std::string& path);

    bool IsNone() const { return !image_; }
    int PixelWidth() const;
    int PixelHeight() const;
    // The colour of the pixel at (x, y), counted in picture pixels from the top-left corner;
    // raises run-time error 5 outside the picture.
    OLE_COLOR PixelAt(int x, int y) const;

    // The same decoded picture: copies of one another.
    friend bool operator==(const Picture& a, const Picture& b) { return a.image_ == b.image_; }

    const std::shared_ptr<const backend::Image>& Image() const { return image_; }

private:
    std::shared_ptr<const backend::Image> image_;
};

inline Picture LoadResPicture(const std::string& path) { return Picture::FromResource(path); }
