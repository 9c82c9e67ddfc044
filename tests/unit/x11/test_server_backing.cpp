// SPDX-License-Identifier: MIT
// The backing that the X server keeps, on a real X server (Xvfb), through the backing
// interface: what is drawn into it is what reads back, pictures drawn ahead of the pixmap go
// in as if each had gone in when drawn, and a resize keeps what it held.
#include "Backing.h"
#include "ServerBacking.h"
#include "Xcb.h"
#include "qtbackend/QtImage.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Window : public BackingWindow {
public:
    Window() {
        widget.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        widget.setGeometry(0, 0, 64, 48);
        widget.setAttribute(Qt::WA_PaintOnScreen);
        widget.winId();
    }
    QWidget& Widget() const override { return widget; }
    qreal Dpr() const override { return 1.0; }
    mutable QWidget widget;
};

QImage Solid(QSize size, QRgb color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QRgb At(Backing& backing, int x, int y) { return backing.Read(QRect(x, y, 1, 1)).pixel(0, 0) & 0xFFFFFF; }

class ServerBackingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(X11Connection(), nullptr) << "needs Qt's xcb platform on an X server";
        backing = ServerBacking::Create(X11Connection(), window, QSize(64, 48));
        ASSERT_NE(backing, nullptr) << "Xvfb's 24-bit visual is one the pixmap serves";
        backing->Resize(QSize(64, 48), QColor(10, 20, 30));
    }
    Window window;
    std::unique_ptr<Backing> backing;
};

TEST_F(ServerBackingTest, ANewPixmapTakesTheFillAndTheMaskPenAnds) {
    EXPECT_EQ(At(*backing, 0, 0), 0x0A141Eu);
    backing->Fill(QRect(0, 0, 64, 48), QColor(255, 255, 255), backend::Pen::Copy);
    backing->Fill(QRect(8, 8, 8, 8), QColor(0xAA, 0xD2, 0xFA), backend::Pen::Mask);
    EXPECT_EQ(At(*backing, 8, 8), 0xAAD2FAu);
    EXPECT_EQ(At(*backing, 15, 15), 0xAAD2FAu);
    EXPECT_EQ(At(*backing, 16, 16), 0xFFFFFFu) << "the box ends where it says";
    backing->Fill(QRect(-10, -10, 1000, 1000), QColor(0xC0, 0xC0, 0xC0), backend::Pen::Mask);
    EXPECT_EQ(At(*backing, 63, 47), 0xC0C0C0u) << "a box far larger than the pixmap is clipped to it";
    EXPECT_EQ(At(*backing, 8, 8), 0x80C0C0u);
}

// Pictures reach the pixmap later than the window; a read must see them as drawn, in order,
// each later one over those before it.
TEST_F(ServerBackingTest, PicturesDrawnAheadOfThePixmapReadBackInTheOrderDrawn) {
    const QtImage red(Solid(QSize(4, 4), qRgb(255, 0, 0)));
    const QtImage green(Solid(QSize(4, 4), qRgb(0, 255, 0)));
    backing->Draw(red, QRect(0, 0, 20, 20));
    backing->Draw(green, QRect(10, 10, 20, 20));
    backing->Draw(red, QRect(25, 25, 10, 10));
    EXPECT_EQ(At(*backing, 5, 5), 0xFF0000u);
    EXPECT_EQ(At(*backing, 15, 15), 0x00FF00u) << "the later picture over the earlier";
    EXPECT_EQ(At(*backing, 27, 27), 0xFF0000u);
    EXPECT_EQ(At(*backing, 40, 40), 0x0A141Eu) << "the fill where no picture went";
    // A fill after the pictures lies over them: the pictures went in first.
    backing->Fill(QRect(0, 0, 64, 48), QColor(0x80, 0x80, 0x80), backend::Pen::Mask);
    EXPECT_EQ(At(*backing, 15, 15), 0x008000u);
}

// Against the same pictures painted in order into an image: walks of small steps that turn
// back over their own trail, a picture that only a later one than the next covers, one the
// next covers whole, pictures beyond the edges, and more than the backing holds back at once.
TEST_F(ServerBackingTest, PicturesDrawnAheadEndAsIfPaintedInOrder) {
    struct Case {
        const char* name;
        std::vector<QRect> targets;
    };
    std::vector<QRect> walk;
    for (int i = 0, x = 0, y = 0, dx = 3, dy = 2; i < 120; ++i, x += dx, y += dy) {
        if (x < 0 || x > 50) dx = -dx;
        if (y < 0 || y > 34) dy = -dy;
        walk.emplace_back(x, y, 14, 12);
    }
    const std::vector<Case> cases = {
        {"covered by a later one than the next", {{0, 0, 20, 20}, {10, 10, 20, 20}, {2, 2, 20, 20}}},
        {"covered whole by the next", {{10, 10, 8, 8}, {5, 5, 20, 20}, {30, 5, 10, 10}}},
        {"beyond the edges", {{-5, -5, 20, 20}, {50, 40, 30, 30}, {-10, 30, 90, 6}}},
        {"a walk that turns back, past what is held back at once", walk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backing->Fill(QRect(0, 0, 64, 48), QColor(10, 20, 30), backend::Pen::Copy);
        QImage expected = Solid(QSize(64, 48), qRgb(10, 20, 30));
        std::vector<std::unique_ptr<QtImage>> pictures;
        for (std::size_t i = 0; i < c.targets.size(); ++i) {
            const QRgb color = qRgb(static_cast<int>(i * 37 % 256), static_cast<int>(i * 91 % 256), 200);
            pictures.push_back(std::make_unique<QtImage>(Solid(QSize(2, 2), color)));
            backing->Draw(*pictures.back(), c.targets[i]);
            const QRect inside = c.targets[i] & expected.rect();
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x) expected.setPixel(x, y, color);
        }
        const QImage read = backing->Read(QRect(0, 0, 64, 48)).convertToFormat(QImage::Format_RGB32);
        int wrong = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) wrong += (read.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0) << "pixels unlike the pictures painted in order";
    }
}

TEST_F(ServerBackingTest, WritesSnapshotsAndResizesKeepThePixels) {
    backing->Write(Solid(QSize(10, 10), qRgb(1, 2, 3)), QPoint(60, 40));
    EXPECT_EQ(At(*backing, 63, 47), 0x010203u) << "a write past the edge keeps what lies inside";
    const std::shared_ptr<const QtImage> snapshot = backing->Snapshot();
    backing->Fill(QRect(0, 0, 64, 48), QColor(0, 0, 0), backend::Pen::Copy);
    EXPECT_EQ(snapshot->PixelSize().width, 64);
    EXPECT_EQ(snapshot->PixelAt(63, 47), 0x030201u) << "the snapshot is the pixmap as it was (0x00BBGGRR)";
    backing->Write(Solid(QSize(1, 1), qRgb(9, 9, 9)), QPoint(63, 47));
    backing->Resize(QSize(100, 60), QColor(255, 0, 255));
    EXPECT_EQ(backing->Size(), QSize(100, 60));
    EXPECT_EQ(At(*backing, 63, 47), 0x090909u) << "what it held stays";
    EXPECT_EQ(At(*backing, 99, 59), 0xFF00FFu) << "where it grew takes the fill";
}

// The screen as the X server holds it comes in on the server, however large the request.
TEST_F(ServerBackingTest, ACopyFromTheRootTakesWhatLiesInsideBoth) {
    xcb_connection_t* c = X11Connection();
    const xcb_screen_t* screen = X11Screen(c);
    ASSERT_NE(screen, nullptr);
    const KeptPixels root{screen->root, QSize(screen->width_in_pixels, screen->height_in_pixels), QPoint(0, 0)};
    const std::uint32_t white = 0xFFFFFF;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, screen->root, XCB_GC_FOREGROUND, &white);
    const xcb_rectangle_t all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_poly_fill_rectangle(c, screen->root, gc, 1, &all);
    xcb_free_gc(c, gc);
    EXPECT_TRUE(backing->Copy(root, QRect(0, 0, 15360, 11520), QPoint(0, 0)));
    EXPECT_EQ(At(*backing, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(*backing, 63, 47), 0xFFFFFFu);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
