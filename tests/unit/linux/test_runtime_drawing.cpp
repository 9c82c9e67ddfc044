// SPDX-License-Identifier: MIT
// Drawing into a form's backing image: the block copy from the desktop, the mask pen, and
// pictures that no pen touches.
#include "qtbackend/QtImage.h"
#include "qtbackend/ScreenCapture.h"
#include "runtime/Form.h"
#include "runtime/testing/Seams.h"
#include "runtime/testing/TestRuntime.h"
#include "support/FakeScreen.h"
#include "winapi/gdi32.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Grab() hands out whatever `pixels` holds at that moment, so a test sets the field before it asks
// for a screen context. A null image plays a capture that failed, and the same field later serves
// as the expected result.
struct Desktop : ScreenCapture {
    QImage pixels;
    QImage Grab() override { return pixels; }
};

// At 15 twips a pixel the client area is 1024 x 768 pixels, exactly the size of the fake desktop,
// so pixel (x, y) of the form matches pixel (x, y) of the screen.
class DrawingForm : public Form {
public:
    DrawingForm() : Form("frmDrawing") { SetClientSize(15360, 11520); }
};

class RuntimeDrawingTest : public testing::Test {
protected:
    void SetUp() override {
        ResetProgramForTest();
        desktop.pixels = QImage(1024, 768, QImage::Format_RGB32);
        // Red follows x and green follows y, so a copy shifted by a single pixel no longer
        // matches. Pixel (300, 10) is red 44, green 10, blue 38.
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) desktop.pixels.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    }
    void TearDown() override { ResetProgramForTest(); }
    static QImage ImageOf(Form& form) { return QtImageOf(form.Image()).Pixels(); }

    // The fakes stand before the overrides built from them: members are destroyed in reverse
    // order, so the overrides go first.
    FakeScreen metrics{15360, 11520};  // 1024 x 768 pixels
    Desktop desktop;
    Seam<ScreenMetricsService>::Override metricsOverride{metrics};
    Seam<ScreenCapture>::Override desktopOverride{desktop};
};

TEST_F(RuntimeDrawingTest, BlockCopyInTwipsSizedRequestCopiesExactlyTheScreen) {
    DrawingForm form;
    form.SetAutoRedraw(true);
    HWND desk = GetDesktopWindow();
    HDC screen = GetDC(desk);
    ASSERT_NE(screen, nullptr);
    // The size is in twips although BitBlt counts pixels, so the request is 15 times too large
    // each way. It must be cut off at the screen's edge, not scaled.
    EXPECT_TRUE(BitBlt(form.hdc(), 0, 0, 15360, 11520, screen, 0, 0, SRCCOPY));
    EXPECT_EQ(ReleaseDC(desk, screen), 1);
    EXPECT_EQ(ReleaseDC(desk, screen), 0) << "a released context is gone";

    const QImage image = ImageOf(form);
    ASSERT_EQ(image.size(), QSize(1024, 768));
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), desktop.pixels);
}

TEST_F(RuntimeDrawingTest, BlockCopyRefusesUnknownContextsAndOtherOperations) {
    DrawingForm form;
    form.SetAutoRedraw(true);
    HDC screen = GetDC(GetDesktopWindow());
    const QImage before = ImageOf(form);
    EXPECT_FALSE(BitBlt(reinterpret_cast<HDC>(0x1234), 0, 0, 10, 10, screen, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(form.hdc(), 0, 0, 10, 10, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(form.hdc(), 0, 0, 10, 10, screen, 0, 0, 0x00EE0086 /* SRCPAINT */));
    EXPECT_EQ(ImageOf(form), before);
    ReleaseDC(GetDesktopWindow(), screen);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x99)), nullptr);
}

TEST_F(RuntimeDrawingTest, FailedCaptureGivesNoContextAndTheCopyChangesNothing) {
    // This has to come before GetDC, which reports a failed capture by returning null.
    desktop.pixels = QImage();
    DrawingForm form;
    form.SetAutoRedraw(true);
    HDC screen = GetDC(GetDesktopWindow());
    EXPECT_EQ(screen, nullptr);
    const QImage before = ImageOf(form);
    EXPECT_FALSE(BitBlt(form.hdc(), 0, 0, 15360, 11520, screen, 0, 0, SRCCOPY));
    EXPECT_EQ(ImageOf(form), before);
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), screen), 0);
}

TEST_F(RuntimeDrawingTest, MaskPenAndsAndPicturesIgnoreThePen) {
    DrawingForm form;
    form.SetAutoRedraw(true);
    HDC screen = GetDC(GetDesktopWindow());
    BitBlt(form.hdc(), 0, 0, 1024, 768, screen, 0, 0, SRCCOPY);
    ReleaseDC(GetDesktopWindow(), screen);

    form.SetDrawMode(vbMaskPen);
    form.SetForeColor(0x00FAD2AA);
    // The colour is laid out as 0x00BBGGRR: red 0xAA, green 0xD2, blue 0xFA. The pixel at (200,
    // 100), C8 64 AC, therefore becomes 88 40 A8.
    form.Line(0, 0, 15360, 11520, LineForm::FilledBox);
    // White under the mask pen would turn into the pen's colour, so white that stays white shows
    // that the pen was left out.
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    form.DrawPicture(PictureFromImage(white), 150, 300, 300, 450);  // 20 x 30 pixels at (10, 20)

    const QImage image = ImageOf(form);
    // The picture covers x 10 to 29 and y 20 to 49. (9, 20) and (30, 19) lie just outside it and
    // must still show the masked desktop.
    for (const QPoint p : {QPoint(0, 0), QPoint(1023, 767), QPoint(200, 100), QPoint(9, 20), QPoint(30, 19)}) {
        const QRgb before = desktop.pixels.pixel(p);
        EXPECT_EQ(image.pixel(p) & 0xFFFFFF,
                  qRgb(qRed(before) & 0xAA, qGreen(before) & 0xD2, qBlue(before) & 0xFA) & 0xFFFFFF)
            << p.x() << "," << p.y();
    }
    for (const QPoint p : {QPoint(10, 20), QPoint(29, 49), QPoint(20, 35)})
        EXPECT_EQ(image.pixel(p) & 0xFFFFFF, 0xFFFFFFu) << p.x() << "," << p.y();
    EXPECT_NE(image.pixel(30, 50) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(RuntimeDrawingTest, PictureIsScaledOnceForItsDrawnSize) {
    DrawingForm form;
    form.SetAutoRedraw(true);
    QImage source(4, 4, QImage::Format_RGB32);
    source.fill(Qt::red);
    const Picture picture = PictureFromImage(source);
    form.DrawPicture(picture, 0, 0, 3200, 4600);
    // 3200 twips are 213.3 pixels and 4600 are 306.7, hence 213 x 307. constBits() does not
    // detach, so an equal address after the second draw means the same scaled pixels were used
    // again.
    const uchar* first = QtImageOf(picture).ScaledTo(QSize(213, 307)).constBits();
    form.DrawPicture(picture, 45, 40, 3200, 4600);
    EXPECT_EQ(QtImageOf(picture).ScaledTo(QSize(213, 307)).constBits(), first);
}

}  // namespace
