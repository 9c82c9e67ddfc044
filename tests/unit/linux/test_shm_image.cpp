// SPDX-License-Identifier: MIT
// What the screencopy capture makes of a compositor's buffer: each handled wl_shm format read
// as the colour it names, the rows in the order the flags give, the stride's padding skipped,
// the result opaque; any other format refused with a reason.
#include "qtbackend/wayland/ShmBuffer.h"

#include <gtest/gtest.h>
#include <wayland-client-protocol.h>

#include <cstring>
#include <vector>

namespace {

// A 3 x 2 buffer, 4 bytes of padding a row: top row red, green, blue; bottom row the same
// colours' halves. Pixels are written byte by byte, in the memory order of `format`.
std::vector<uchar> Buffer(uint32_t format, int stride) {
    const uchar colours[2][3][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{128, 0, 0}, {0, 128, 0}, {0, 0, 128}}};
    std::vector<uchar> b(static_cast<size_t>(stride) * 2, 0xEE);
    const bool bgr = format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uchar* p = b.data() + y * stride + x * 4;
            const uchar* c = colours[y][x];
            // Little-endian XRGB8888 is B, G, R, X in memory; XBGR8888 is R, G, B, X. The
            // fourth byte is junk, as a compositor may leave it.
            p[0] = bgr ? c[0] : c[2];
            p[1] = c[1];
            p[2] = bgr ? c[2] : c[0];
            p[3] = 0x12;
        }
    return b;
}

struct Case {
    uint32_t format;
    bool yInvert;
};

class ShmImageFormats : public testing::TestWithParam<Case> {};

TEST_P(ShmImageFormats, ReadsTheColoursInTheirRowsOpaque) {
    const Case c = GetParam();
    const int stride = 3 * 4 + 4;
    const std::vector<uchar> b = Buffer(c.format, stride);
    std::string why;
    const QImage image = ShmImage(b.data(), 3, 2, stride, c.format, c.yInvert, why);
    ASSERT_FALSE(image.isNull()) << why;
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(3, 2));
    const int top = c.yInvert ? 1 : 0, bottom = 1 - top;
    const QRgb expected[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFF800000, 0xFF008000, 0xFF000080}};
    // The words as stored: pixel() would make them opaque itself.
    auto word = [&](int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; };
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(word(x, top), expected[0][x]) << "x " << x;
        EXPECT_EQ(word(x, bottom), expected[1][x]) << "x " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, ShmImageFormats,
                         testing::Values(Case{WL_SHM_FORMAT_XRGB8888, false}, Case{WL_SHM_FORMAT_ARGB8888, false},
                                         Case{WL_SHM_FORMAT_XBGR8888, false}, Case{WL_SHM_FORMAT_ABGR8888, false},
                                         Case{WL_SHM_FORMAT_XRGB8888, true}, Case{WL_SHM_FORMAT_XBGR8888, true}));

TEST(ShmImage, RefusesOtherFormatsAndImpossibleStrides) {
    const std::vector<uchar> b(64, 0);
    std::string why;
    EXPECT_TRUE(ShmImage(b.data(), 3, 2, 16, WL_SHM_FORMAT_RGB565, false, why).isNull());
    EXPECT_NE(why.find("pixel format not handled"), std::string::npos) << why;
    EXPECT_FALSE(ShmFormatHandled(WL_SHM_FORMAT_XRGB2101010));
    why.clear();
    EXPECT_TRUE(ShmImage(b.data(), 3, 2, 8, WL_SHM_FORMAT_XRGB8888, false, why).isNull());
    EXPECT_FALSE(why.empty());
}

}  // namespace
