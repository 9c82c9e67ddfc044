// SPDX-License-Identifier: MIT
// The host's screenshot: X server images in their layouts, read as the pixels they show.
#include "qtbackend/x11/HostScreenCapture.h"
#include "qtbackend/x11/ZPixmap.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstdint>
#include <vector>

namespace {

// Three pixels in a row, a second row below: red, green, blue / white, black, grey (128,64,32).
const QRgb kPixels[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                            {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 64, 32)}};

struct LayoutCase {
    const char* name;
    ZPixmapLayout layout;
    std::vector<std::uint8_t> data;  // both rows, with the padding the layout asks for
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ImageFromZPixmapTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(ImageFromZPixmapTest, ReadsEveryPixelInItsPlace) {
    const LayoutCase& c = GetParam();
    const QImage image = ImageFromZPixmap(c.data.data(), c.data.size(), 3, 2, c.layout);
    ASSERT_EQ(image.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(QColor(image.pixel(x, y)), QColor(kPixels[y][x])) << "at " << x << "," << y;
}

const LayoutCase kLayouts[] = {
    {"depth 24, 32 bits, LSB first",
     {32, 32, false, 0xff0000, 0x00ff00, 0x0000ff},
     {0, 0, 255, 0x11, 0, 255, 0, 0x22, 255, 0, 0, 0x33, 255, 255, 255, 0, 0, 0, 0, 0, 32, 64, 128, 0}},
    {"depth 32 with alpha, MSB first",
     {32, 32, true, 0xff0000, 0x00ff00, 0x0000ff},
     {0x80, 255, 0, 0, 0x80, 0, 255, 0, 0x80, 0, 0, 255, 0xff, 255, 255, 255, 0xff, 0, 0, 0, 0xff, 128, 64, 32}},
    {"red in the low byte",
     {32, 32, false, 0x0000ff, 0x00ff00, 0xff0000},
     {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0, 128, 64, 32, 0}},
    {"24 bits packed, rows padded to 32",
     {24, 32, false, 0xff0000, 0x00ff00, 0x0000ff},
     {0, 0, 255, 0, 255, 0, 255, 0, 0, 0xaa, 0xaa, 0xaa, 255, 255, 255, 0, 0, 0, 32, 64, 128, 0xaa, 0xaa, 0xaa}},
    {"depth 30, ten bits a channel",
     {32, 32, false, 0x3ff00000, 0x000ffc00, 0x000003ff},
     // 1023 << 20, 1023 << 10, 1023; then all ones, 0, (512,256,128)
     {0x00, 0x00, 0xf0, 0x3f, 0x00, 0xfc, 0x0f, 0x00, 0xff, 0x03, 0x00, 0x00,
      0xff, 0xff, 0xff, 0x3f, 0,    0,    0,    0,    0x80, 0x00, 0x04, 0x20}},
};
INSTANTIATE_TEST_SUITE_P(Layouts, ImageFromZPixmapTest, testing::ValuesIn(kLayouts));

// 5-6-5 cannot hold the grey of the table: its own pixels, scaled up to 8 bits.
TEST(ImageFromZPixmap16Bits, ScalesNarrowChannelsToTheFullRange) {
    const ZPixmapLayout layout{16, 16, false, 0xf800, 0x07e0, 0x001f};
    // (31, 63, 31), (0, 0, 0), (16, 32, 8)
    const std::uint8_t data[] = {0xff, 0xff, 0x00, 0x00, 0x08, 0x84};
    const QImage image = ImageFromZPixmap(data, sizeof data, 3, 1, layout);
    ASSERT_EQ(image.size(), QSize(3, 1));
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(image.pixel(1, 0)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(image.pixel(2, 0)), QColor(131, 129, 65));
}

TEST(ImageFromZPixmapRefusal, GivesNoImageForDataItCannotRead) {
    const std::vector<std::uint8_t> row(12, 0);
    const ZPixmapLayout standard;
    EXPECT_TRUE(ImageFromZPixmap(row.data(), row.size() - 1, 3, 1, standard).isNull()) << "short data";
    EXPECT_TRUE(ImageFromZPixmap(row.data(), row.size(), 3, 2, standard).isNull()) << "one row of two";
    EXPECT_TRUE(ImageFromZPixmap(nullptr, 0, 3, 1, standard).isNull());
    EXPECT_TRUE(ImageFromZPixmap(row.data(), row.size(), 0, 1, standard).isNull());
    ZPixmapLayout paletted = standard;
    paletted.bitsPerPixel = 8;
    EXPECT_TRUE(ImageFromZPixmap(row.data(), row.size(), 3, 1, paletted).isNull());
    ZPixmapLayout noBlue = standard;
    noBlue.blueMask = 0;
    EXPECT_TRUE(ImageFromZPixmap(row.data(), row.size(), 3, 1, noBlue).isNull());
}

TEST(HostScreenCaptureTest, GivesNoImageWithoutAnX11Display) {
    // The unit tests run on the offscreen platform: there is no X server to ask.
    EXPECT_TRUE(HostScreenCapture(static_cast<NativeWindow>(0x400001)).Grab().isNull());
}

}  // namespace
