#pragma once
// A decoded picture. Copies share the decoded pixels; a picture is decoded once and kept.
#include <memory>
#include <string>

class Picture {
public:
    Picture() = default;  // no picture

    // Decodes an embedded picture file (":/assets/picture0.jpg"): baseline JPEG, GIF or icon.
    // Raises run-time error 481 (Invalid picture) when it cannot.
    static Picture FromResource(const std::string& path);

    bool IsNone() const { return !d_; }
    int PixelWidth() const;
    int PixelHeight() const;

    struct Data;  // the runtime's
    const std::shared_ptr<Data>& GetData() const { return d_; }
    explicit Picture(std::shared_ptr<Data> d) : d_(std::move(d)) {}

private:
    std::shared_ptr<Data> d_;
};

inline Picture LoadResPicture(const std::string& path) { return Picture::FromResource(path); }
