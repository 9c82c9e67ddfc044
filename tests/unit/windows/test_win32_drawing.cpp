// SPDX-License-Identifier: MIT
// Drawing into a form's backing image on Windows: the form's hdc is a real device context over
// it, the mask pen is GDI's own, pictures ignore the pen, and the desktop copies in one to one.
#include "runtime/Form.h"
#include "runtime/testing/Seams.h"
#include "runtime/testing/TestRuntime.h"
#include "support/FakeScreen.h"
#include "support/Pictures.h"
#include "winapi/gdi32.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

namespace {

class DrawingForm : public Form {
public:
    DrawingForm() : Form("frmDrawing") {
        SetBorderStyle(vbBSNone);
        SetClientSize(9 * 15 * 10, 15 * 10);  // nine bands of 10 x 10 pixels
        SetAutoRedraw(true);
    }
};

// The colours of the tint's table, and what the mask of 0x00FAD2AA leaves of them (0xRRGGBB).
const struct {
    COLORREF before;
    unsigned after;
} kBands[] = {
    {RGB(255, 255, 255), 0xAAD2FA}, {RGB(0, 0, 0), 0x000000},       {RGB(128, 128, 128), 0x808080},
    {RGB(192, 192, 192), 0x80C0C0}, {RGB(200, 200, 200), 0x88C0C8}, {RGB(255, 0, 0), 0xAA0000},
    {RGB(0, 255, 0), 0x00D200},     {RGB(0, 0, 255), 0x0000FA},     {RGB(0, 128, 128), 0x008080},
};

class Win32DrawingTest : public testing::Test {
protected:
    void SetUp() override { ResetProgramForTest(); }
    void TearDown() override { ResetProgramForTest(); }

    // The bands, put into the backing through its device context.
    static void PaintBands(Form& form) {
        HDC dc = form.hdc();
        for (int band = 0; band < 9; ++band) {
            HBRUSH brush = CreateSolidBrush(kBands[band].before);
            const RECT r{band * 10, 0, band * 10 + 10, 10};
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        }
    }

    FakeScreen metrics{15360, 11520};  // 1024 x 768 pixels
    Seam<ScreenMetricsService>::Override metricsOverride{metrics};
};

TEST_F(Win32DrawingTest, TheMaskPenAndsEveryPixelOnce) {
    DrawingForm form;
    PaintBands(form);
    form.SetDrawMode(vbMaskPen);
    form.SetForeColor(0x00FAD2AA);
    form.Line(0, 0, 9 * 150, 150, LineForm::FilledBox);
    const Picture image = form.Image();
    ASSERT_EQ(image.PixelWidth(), 90);
    for (int band = 0; band < 9; ++band)
        for (const auto& [x, y] : {std::pair{band * 10, 0}, std::pair{band * 10 + 9, 9}, std::pair{band * 10 + 5, 5}})
            EXPECT_EQ(RgbAt(image, x, y), kBands[band].after) << "band " << band << " at " << x << ", " << y;
}

TEST_F(Win32DrawingTest, ThePensOfAFilledBox) {
    const struct {
        int pen;
        unsigned white, black;  // what becomes of white and of black under the colour 0x0000FF (red)
    } table[] = {
        {9, 0xFF0000, 0x000000},   // AND
        {13, 0xFF0000, 0xFF0000},  // copy
    };
    for (const auto& row : table) {
        DrawingForm form;
        PaintBands(form);
        form.SetDrawMode(row.pen);
        form.SetForeColor(0x000000FF);
        form.Line(0, 0, 9 * 150, 150, LineForm::FilledBox);
        const Picture image = form.Image();
        EXPECT_EQ(RgbAt(image, 5, 5), row.white) << "pen " << row.pen;
        EXPECT_EQ(RgbAt(image, 15, 5), row.black) << "pen " << row.pen;
    }
}

TEST_F(Win32DrawingTest, PicturesIgnoreThePenAndAreScaledIntoTheirRectangle) {
    DrawingForm form;
    PaintBands(form);
    form.SetDrawMode(vbMaskPen);
    form.SetForeColor(0);
    form.DrawPicture(SolidPicture(0x00FFFFFF, 4, 4), 150, 30, 300, 60);  // 20 x 4 pixels at (10, 2)
    const Picture image = form.Image();
    EXPECT_EQ(RgbAt(image, 10, 2), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(image, 29, 5), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(image, 30, 5), 0xC0C0C0u) << "right of the picture: the band as it was";
    EXPECT_EQ(RgbAt(image, 15, 6), 0x000000u) << "below it";
}

// The desktop's context is the screen as it shows now; the copy of a rectangle the size of the
// screen in twips lands one to one, clipped to the backing image.
TEST_F(Win32DrawingTest, TheDesktopCopiesInOneToOne) {
    DrawingForm form;
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(BitBlt(form.hdc(), 0, 0, 15360, 11520, screen, 0, 0, SRCCOPY));
    const Picture image = form.Image();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{89, 9}, std::pair{45, 3}}) {
        const COLORREF shown = GetPixel(screen, x, y);
        const unsigned rgb = GetRValue(shown) << 16 | GetGValue(shown) << 8 | GetBValue(shown);
        EXPECT_EQ(RgbAt(image, x, y), rgb) << x << ", " << y;
    }
    EXPECT_EQ(ReleaseDC(desktop, screen), 1);
}

}  // namespace
