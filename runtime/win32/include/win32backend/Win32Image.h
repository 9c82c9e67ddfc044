// SPDX-License-Identifier: MIT
#pragma once
// A picture as the Win32 backend holds it: its pixels in a DIB, the same picture scaled to the
// size it was last drawn at, and for an icon file the icons Windows shows on a window.
#include "backend/Image.h"
#include "win32backend/Dib.h"

#include <memory>
#include <string>

class Win32Image : public backend::Image {
public:
    explicit Win32Image(Dib pixels);
    ~Win32Image() override;

    backend::Size PixelSize() const override { return pixels_.Size(); }
    backend::Rgb PixelAt(int x, int y) const override;

    const Dib& Pixels() const { return pixels_; }
    // The picture scaled smoothly to `size`, kept for the next call: a picture is drawn at one
    // size again and again, so it is scaled once.
    const Dib& ScaledTo(backend::Size size) const;

    HICON BigIcon() const { return bigIcon_; }
    HICON SmallIcon() const { return smallIcon_; }
    void SetIcons(HICON big, HICON little);

private:
    Dib pixels_;
    mutable Dib scaled_;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
};

// The embedded picture of this name (":/assets/picture0.jpg" is the resource PICTURE0_JPG;
// an .ico file is the program's icon); null when it cannot be found or decoded.
std::shared_ptr<Win32Image> DecodeResourcePicture(const std::string& name);

// A copy of a DIB's pixels, as a picture of their own.
std::shared_ptr<Win32Image> CopyOf(const Dib& pixels);
