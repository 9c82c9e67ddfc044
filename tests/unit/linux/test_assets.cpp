// SPDX-License-Identifier: MIT
// The embedded pictures, tile and icon must keep the exact encodings the
// program and its decoders were built around, so these tests read the bytes
// themselves instead of trusting any one decoder, then check Qt reads them.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

namespace {

enum class Kind { Jpeg, Gif };

// The rows are filled by position. A GIF row stops after the height, which leaves the JPEG fields
// at 0.
struct ImageCase {
    const char* name;
    Kind kind;
    int width;
    int height;
    // JPEG only:
    int components = 0;
    int lumaH = 0;  // sampling factors of the first component
    int lumaV = 0;
    int restartInterval = 0;  // 0: no DRI segment, no RSTn markers
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

// The order matters: the GIF test takes its row by index 7. The names also serve as the expected
// resource listing, so a picture added to the assets needs a row here.
const ImageCase kImages[] = {
    {"picture0.jpg", Kind::Jpeg, 335, 317, 3, 2, 2, 8},  {"picture1.jpg", Kind::Jpeg, 196, 323, 3, 1, 1, 0},
    {"picture2.jpg", Kind::Jpeg, 202, 270, 1, 1, 1, 0},  {"picture3.jpg", Kind::Jpeg, 269, 395, 3, 1, 1, 34},
    {"picture4.jpg", Kind::Jpeg, 261, 338, 3, 1, 1, 0},  {"picture5.jpg", Kind::Jpeg, 277, 323, 3, 1, 1, 0},
    {"picture6.jpg", Kind::Jpeg, 225, 340, 3, 1, 1, 0},  {"picture7.gif", Kind::Gif, 234, 347},
    {"picture8.jpg", Kind::Jpeg, 589, 396, 3, 1, 1, 12}, {"tile.jpg", Kind::Jpeg, 85, 80, 3, 2, 2, 6},
};

// Leaves the GIF out, since the JPEG tests would fail on it at the first two bytes.
std::vector<ImageCase> jpegCases() {
    std::vector<ImageCase> out;
    for (const auto& c : kImages)
        if (c.kind == Kind::Jpeg) out.push_back(c);
    return out;
}

QString resourcePath(const char* name) { return QStringLiteral(":/assets/") + QLatin1String(name); }

// A resource that cannot be opened gives an empty array. parseJpeg reports that as "no SOI", and
// the GIF and icon tests stop at their first size assertion.
QByteArray readResource(const char* name) {
    QFile f(resourcePath(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The cast matters where char is signed: without it a 0xFF byte would read as -1 and match no
// marker. The callers check the bounds.
int u8(const QByteArray& b, qsizetype i) { return static_cast<std::uint8_t>(b.at(i)); }
// JPEG stores its numbers high byte first: 0x01 0x4F is 335.
int be16(const QByteArray& b, qsizetype i) { return u8(b, i) << 8 | u8(b, i + 1); }
// GIF and ICO store the low byte first: 0xEA 0x00 is 234.
int le16(const QByteArray& b, qsizetype i) { return u8(b, i) | u8(b, i + 1) << 8; }
// Both halves become unsigned before the shift, so a set top bit does not overflow an int.
std::uint32_t le32(const QByteArray& b, qsizetype i) {
    return std::uint32_t(le16(b, i)) | std::uint32_t(le16(b, i + 2)) << 16;
}

// ------------------------------------------------------------------ JPEG

struct Component {
    int h, v;
};

// What parseJpeg found. The error stays empty only if the walk reached an EOI marker; otherwise
// the other fields hold what was read up to that point.
struct JpegLayout {
    bool jfifFirst = false;         // APP0 "JFIF\0" right after SOI
    std::vector<int> frameMarkers;  // every SOFn seen
    int precision = 0, width = 0, height = 0;
    std::vector<Component> components;
    bool huffmanTables = false;
    // Empty means that no DRI segment was seen, which differs from a segment that gives an
    // interval of 0.
    std::optional<int> restartInterval;
    int scans = 0;
    int restartMarkers = 0;
    bool restartsInSequence = true;  // RST0..RST7, wrapping
    bool endsWithEoi = false;
    QString error;
};

// Walks the file from marker to marker. Ordinary segments are stepped over by their length, but
// the data after a scan header has none and must be searched for the next marker.
JpegLayout parseJpeg(const QByteArray& b) {
    JpegLayout j;
    if (b.size() < 4 || u8(b, 0) != 0xFF || u8(b, 1) != 0xD8) {
        j.error = "no SOI";
        return j;
    }
    qsizetype p = 2;
    bool first = true;
    // On each turn p stands where a marker must begin.
    while (p + 2 <= b.size()) {
        if (u8(b, p) != 0xFF) {
            j.error = QString("expected a marker at %1").arg(p);
            return j;
        }
        const int marker = u8(b, p + 1);
        if (marker == 0xD9) {
            // The walk ends at the first EOI. Bytes after it are not an error here but leave
            // endsWithEoi false, which the frame test checks.
            j.endsWithEoi = (p + 2 == b.size());
            return j;
        }
        if (p + 4 > b.size()) break;
        // The length counts its own two bytes but not the marker: with len 16 the body has 14
        // bytes, and the next marker is at body + 14.
        const int len = be16(b, p + 2);
        const qsizetype body = p + 4;
        if (body + len - 2 > b.size()) {
            j.error = "segment runs past the end";
            return j;
        }
        // The explicit size of 5 keeps the closing NUL in the comparison. A JFIF segment in a
        // later place does not count, because first is cleared after one segment.
        if (first && marker == 0xE0 && len >= 16 && b.mid(body, 5) == QByteArray("JFIF\0", 5)) j.jfifFirst = true;
        first = false;

        // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) lie within the SOF
        // range but are not frame headers.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            j.frameMarkers.push_back(marker);
            j.precision = u8(b, body);
            // The frame header gives the height before the width.
            j.height = be16(b, body + 1);
            j.width = be16(b, body + 3);
            const int n = u8(b, body + 5);
            for (int i = 0; i < n; ++i) {
                // A component takes three bytes: id, sampling factors, quantisation table. The
                // middle one packs two factors, so 0x22 gives h = 2 and v = 2.
                const int hv = u8(b, body + 6 + 3 * i + 1);
                j.components.push_back({hv >> 4, hv & 15});
            }
        } else if (marker == 0xC4) {
            j.huffmanTables = true;
        } else if (marker == 0xDD) {
            j.restartInterval = be16(b, body);
        }
        // For a scan header this is the first byte of the coded data, where the search below
        // starts.
        p = body + len - 2;

        if (marker == 0xDA) {
            ++j.scans;
            // Entropy-coded data runs to the next marker that is neither a
            // stuffed 0xFF00 nor a restart marker.
            int expected = 0;
            // The search stops with p on the 0xFF of the next marker, so the outer loop goes on
            // from there. If the data runs out first, the outer loop ends too and the result is
            // "no EOI".
            for (; p + 1 < b.size(); ++p) {
                if (u8(b, p) != 0xFF) continue;
                const int next = u8(b, p + 1);
                if (next == 0x00) {
                    ++p;
                } else if (next >= 0xD0 && next <= 0xD7) {
                    ++j.restartMarkers;
                    // One marker out of turn clears the flag for good. The count starts again at
                    // RST0 with each scan.
                    if (next - 0xD0 != expected) j.restartsInSequence = false;
                    expected = (expected + 1) % 8;
                    ++p;
                } else {
                    break;
                }
            }
        }
    }
    j.error = "no EOI";
    return j;
}

class JpegFile : public ::testing::TestWithParam<ImageCase> {};

TEST_P(JpegFile, IsBaselineHuffmanJfifWithTheExpectedFrame) {
    const ImageCase& c = GetParam();
    const JpegLayout j = parseJpeg(readResource(c.name));
    ASSERT_TRUE(j.error.isEmpty()) << j.error.toStdString();
    EXPECT_TRUE(j.jfifFirst);
    EXPECT_TRUE(j.endsWithEoi);
    // Only SOF0: anything else would be extended, progressive, lossless or
    // arithmetic-coded.
    EXPECT_EQ(j.frameMarkers, std::vector<int>{0xC0});
    EXPECT_TRUE(j.huffmanTables);
    EXPECT_EQ(j.scans, 1);
    EXPECT_EQ(j.precision, 8);
    EXPECT_EQ(j.width, c.width);
    EXPECT_EQ(j.height, c.height);
    // This must be an assertion that stops the test, because components[0] is read next.
    ASSERT_EQ(int(j.components.size()), c.components);
    EXPECT_EQ(j.components[0].h, c.lumaH);
    EXPECT_EQ(j.components[0].v, c.lumaV);
    // With the other components at 1x1, luma factors of 2x2 mean chroma at half size both ways,
    // and 1x1 means full size.
    for (size_t i = 1; i < j.components.size(); ++i) {
        EXPECT_EQ(j.components[i].h, 1) << "component " << i;
        EXPECT_EQ(j.components[i].v, 1) << "component " << i;
    }
}

TEST_P(JpegFile, RestartMarkersMatchTheInterval) {
    const ImageCase& c = GetParam();
    const JpegLayout j = parseJpeg(readResource(c.name));
    ASSERT_TRUE(j.error.isEmpty()) << j.error.toStdString();
    if (c.restartInterval == 0) {
        EXPECT_FALSE(j.restartInterval.has_value());
        EXPECT_EQ(j.restartMarkers, 0);
        return;
    }
    ASSERT_TRUE(j.restartInterval.has_value());
    EXPECT_EQ(*j.restartInterval, c.restartInterval);
    // A single-component scan is coded block by block; otherwise an MCU
    // covers the luma sampling factors times 8 pixels.
    const int mcuW = c.components == 1 ? 8 : 8 * c.lumaH;
    const int mcuH = c.components == 1 ? 8 : 8 * c.lumaV;
    // Partial MCUs at the right and bottom edges count as whole ones. For picture0.jpg, 335x317
    // with 16x16 MCUs gives 21 * 20 = 420.
    const int mcus = ((c.width + mcuW - 1) / mcuW) * ((c.height + mcuH - 1) / mcuH);
    // Markers stand between intervals, with none after the last MCU, hence the minus one. The 420
    // MCUs of picture0.jpg at interval 8 give 419 / 8 = 52. The tile has 6 * 5 = 30 at interval 6:
    // five full intervals, but 29 / 6 = 4 markers.
    EXPECT_EQ(j.restartMarkers, (mcus - 1) / c.restartInterval);
    EXPECT_TRUE(j.restartsInSequence);
}

// Test names may not contain a dot, so the extension is cut off: "picture0".
INSTANTIATE_TEST_SUITE_P(Assets, JpegFile, ::testing::ValuesIn(jpegCases()),
                         [](const auto& info) { return QString(info.param.name).section('.', 0, 0).toStdString(); });

// ------------------------------------------------------------------ GIF

TEST(GifFile, IsGif87aWithOneImageAndAFullGlobalPalette) {
    const ImageCase& c = kImages[7];
    ASSERT_EQ(c.kind, Kind::Gif);
    const QByteArray b = readResource(c.name);
    // 13 bytes of header and screen descriptor, then 256 colours of 3 bytes. This keeps the fixed
    // reads below within the data.
    ASSERT_GT(b.size(), 13 + 768);
    EXPECT_EQ(b.left(6), QByteArray("GIF87a"));
    EXPECT_EQ(le16(b, 6), c.width);
    EXPECT_EQ(le16(b, 8), c.height);
    const int flags = u8(b, 10);
    EXPECT_TRUE(flags & 0x80) << "no global colour table";
    EXPECT_EQ(flags & 7, 7) << "global table is not 256 entries";

    // The low three bits hold n for a table of 2^(n+1) colours: 7 gives 2 << 7 = 256, so the first
    // block is at 13 + 768 = 781.
    qsizetype p = 13 + 3 * (2 << (flags & 7));
    int images = 0;
    while (p < b.size() && u8(b, p) != 0x3B) {
        // An extension must stop the test, since the walk below can only step over image blocks.
        ASSERT_NE(u8(b, p), 0x21) << "extension block at " << p;
        ASSERT_EQ(u8(b, p), 0x2C) << "unexpected block at " << p;
        ++images;
        ASSERT_LE(p + 11, b.size());
        EXPECT_EQ(le16(b, p + 1), 0);
        EXPECT_EQ(le16(b, p + 3), 0);
        EXPECT_EQ(le16(b, p + 5), c.width);
        EXPECT_EQ(le16(b, p + 7), c.height);
        EXPECT_EQ(u8(b, p + 9) & 0x80, 0) << "local colour table";
        // The sub-blocks follow, each a length byte and that many data bytes, until a length of 0.
        p += 10 + 1;  // descriptor, LZW minimum code size
        while (p < b.size() && u8(b, p) != 0) p += 1 + u8(b, p);
        ++p;  // block terminator
    }
    EXPECT_EQ(images, 1);
    // Running off the end without a trailer stops here, before the read below.
    ASSERT_LT(p, b.size());
    EXPECT_EQ(u8(b, p), 0x3B);
    EXPECT_EQ(p + 1, b.size()) << "bytes after the trailer";
}

// ------------------------------------------------------------------ decoding

class DecodedImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(DecodedImage, QtReadsItAtItsSize) {
    const ImageCase& c = GetParam();
    QImageReader reader(resourcePath(c.name));
    EXPECT_EQ(reader.format(), c.kind == Kind::Jpeg ? QByteArray("jpeg") : QByteArray("gif"));
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(img.size(), QSize(c.width, c.height));
    // The one greyscale picture should stay grey, the rest should not lose colour.
    EXPECT_EQ(img.isGrayscale(), c.kind == Kind::Jpeg && c.components == 1);
}

// Here the dot becomes an underscore, as in "picture7_gif".
INSTANTIATE_TEST_SUITE_P(Assets, DecodedImage, ::testing::ValuesIn(kImages),
                         [](const auto& info) { return QString(info.param.name).replace('.', '_').toStdString(); });

// ------------------------------------------------------------------ ICO

TEST(IconFile, HoldsSixPaletteBitmapsWithMasks) {
    const QByteArray b = readResource("velquine.ico");
    ASSERT_GE(b.size(), 6);
    EXPECT_EQ(le16(b, 0), 0);
    EXPECT_EQ(le16(b, 2), 1);
    ASSERT_EQ(le16(b, 4), 6);
    // The header takes 6 bytes and each directory entry 16, so the loop can read all six entries.
    ASSERT_GE(b.size(), 6 + 6 * 16);

    // Six entries must fill six wanted pairs, so a duplicate also fails the comparison at the end.
    std::set<std::pair<int, int>> seen;  // (size, bits per pixel)
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        const qsizetype e = 6 + 16 * i;
        const int size = u8(b, e);
        const int colours = u8(b, e + 2);
        const int bpp = le16(b, e + 6);
        const std::uint32_t bytes = le32(b, e + 8);
        const std::uint32_t offset = le32(b, e + 12);
        EXPECT_EQ(u8(b, e + 1), size);
        EXPECT_EQ(u8(b, e + 3), 0);
        EXPECT_EQ(le16(b, e + 4), 1);
        ASSERT_TRUE(bpp == 4 || bpp == 8) << bpp;
        // 256 colours do not fit in the byte, so an 8-bit entry stores 0.
        EXPECT_EQ(colours, bpp == 4 ? 16 : 0);
        seen.insert({size, bpp});
        // Widened before adding, so that a huge offset cannot wrap round in 32 bits and pass.
        ASSERT_LE(qsizetype(offset) + qsizetype(bytes), b.size());

        const qsizetype h = offset;
        // An icon entry may hold a whole PNG instead of a bitmap, and the header fields below
        // would then mean nothing.
        ASSERT_NE(b.mid(h, 4), QByteArray("\x89PNG", 4));
        EXPECT_EQ(le32(b, h), 40u);  // BITMAPINFOHEADER
        EXPECT_EQ(int(le32(b, h + 4)), size);
        EXPECT_EQ(int(le32(b, h + 8)), 2 * size) << "height must cover XOR bitmap and AND mask";
        EXPECT_EQ(le16(b, h + 12), 1);
        EXPECT_EQ(le16(b, h + 14), bpp);
        EXPECT_EQ(le32(b, h + 16), 0u);  // BI_RGB
        const std::uint32_t used = le32(b, h + 32);
        // A count of 0 in the header stands for the full palette of the depth.
        const int palette = used ? int(used) : 1 << bpp;
        EXPECT_EQ(palette, 1 << bpp);

        // Rows of both bitmaps are padded to 32 bits. At 48 pixels and 4 bits the colour row takes
        // 24 bytes and the mask row 8, so the entry has 40 + 64 + 32 * 48 = 1640 bytes.
        const int xorStride = (size * bpp + 31) / 32 * 4;
        const int andStride = (size + 31) / 32 * 4;
        EXPECT_EQ(bytes, std::uint32_t(40 + 4 * palette + (xorStride + andStride) * size));
    }
    const std::set<std::pair<int, int>> wanted = {{16, 4}, {16, 8}, {32, 4}, {32, 8}, {48, 4}, {48, 8}};
    EXPECT_EQ(seen, wanted);
}

TEST(IconFile, QtReadsEveryImageWithTransparentCorners) {
    QImageReader reader(resourcePath("velquine.ico"));
    ASSERT_EQ(reader.imageCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "image " << i);
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        const int s = img.width();
        EXPECT_TRUE(s == 16 || s == 32 || s == 48);
        EXPECT_EQ(img.height(), s);
        // The emblem is a disc: a mask that is missing or inverted shows up here.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(s - 1, s - 1)), 0);
        // The opaque centre rules out a mask that hides everything, which the corners alone would
        // let through.
        EXPECT_EQ(qAlpha(img.pixel(s / 2, s / 2)), 255);
    }
}

// ------------------------------------------------------------------ resources

TEST(AssetResources, EmbedExactlyTheExpectedFiles) {
    // Sorted like the directory listing, so the comparison catches both a missing file and an
    // extra one.
    QStringList expected;
    for (const auto& c : kImages) expected << QString(c.name);
    expected << "velquine.ico";
    expected.sort();
    EXPECT_EQ(QDir(":/assets").entryList(QDir::Files, QDir::Name), expected);
}

}  // namespace
