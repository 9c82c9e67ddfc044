#pragma once
// Inside the platform and runtime only (Qt types): the desktop as a screen-saver host hands it
// over. xscreensaver saves a screenshot of the desktop before it blanks the screen and stores it
// on its window as the property _SCREENSAVER_SCREENSHOT (one PIXMAP); by the time the saver
// starts, the screen itself may already be black.
#include "platform/ScreenCapture.h"

#include <cstddef>
#include <cstdint>

class HostScreenCapture : public ScreenCapture {
public:
    explicit HostScreenCapture(unsigned long window) : window_(window) {}

    // The desktop under the host's window, one image pixel per device pixel, in the window's
    // size: from the host's screenshot where it has one, from the window's root as displayed
    // now elsewhere. Null when the window or the display is gone.
    QImage Grab() override;

private:
    unsigned long window_;
};

// How the X server lays out the pixels of a ZPixmap image (from its setup and the visual).
struct ZPixmapLayout {
    int bitsPerPixel = 32;         // 16, 24 or 32
    int scanlinePad = 32;          // each row starts on this many bits
    bool msbFirst = false;         // the server's image byte order
    std::uint32_t redMask = 0xff0000, greenMask = 0x00ff00, blueMask = 0x0000ff;
};

// The pixels of a TrueColor ZPixmap image as opaque RGB32; null when the data is too short for
// the size or the layout is not one of the above.
QImage ImageFromZPixmap(const std::uint8_t* data, std::size_t length, int width, int height,
                        const ZPixmapLayout& layout);
