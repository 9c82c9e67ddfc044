// SPDX-License-Identifier: MIT
// The tinted desktop backdrop, over a synthetic snapshot of the screen.
#include "linux/LinuxSaverTest.h"

#include "saver/PaintTranslucentBackdrop.h"

#include <string>

namespace {

// The desktop of the test: one band per colour, each band a column of the screen.
const QColor kBands[] = {
    {255, 255, 255}, {0, 0, 0},   {128, 128, 128}, {192, 192, 192}, {200, 200, 200},
    {255, 0, 0},     {0, 255, 0}, {0, 0, 255},     {0, 128, 128},
};
const unsigned kTinted[] = {
    0xAAD2FA, 0x000000, 0x808080, 0x80C0C0, 0x88C0C8, 0xAA0000, 0x00D200, 0x0000FA, 0x008080,
};
constexpr int kBandCount = 9;

class SaverBackdrop : public LinuxSaverTest {
protected:
    // A maximised borderless form as the saver has it before the backdrop, with a desktop of
    // bands that is exactly as large as the screen the metrics report.
    Form& PreparedForm() {
        form_ = std::make_unique<Form>("frmBackdropTest");
        form_->SetBorderStyle(vbBSNone);
        form_->SetShowInTaskbar(false);
        form_->Load();
        form_->Maximize();
        // The form's size in device pixels, read without making its backing image.
        const QSize size(static_cast<int>(form_->Width() / 15), static_cast<int>(form_->Height() / 15));
        screen.width = static_cast<Single>(size.width() * 15);
        screen.height = static_cast<Single>(size.height() * 15);
        capture.snapshot = QImage(size, QImage::Format_RGB32);
        for (int x = 0; x < size.width(); ++x) {
            const QColor color = kBands[x * kBandCount / size.width()];
            for (int y = 0; y < size.height(); ++y) capture.snapshot.setPixelColor(x, y, color);
        }
        return *form_;
    }

    static unsigned Masked(QRgb pixel, OLE_COLOR tint) {
        const unsigned bgr = (qRed(pixel) | qGreen(pixel) << 8 | qBlue(pixel) << 16) & tint;
        return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    }

    // Counts the pixels of the backing image that are not the snapshot masked with `tint`.
    int TintMismatches(Form& form, OLE_COLOR tint) {
        const QImage image = BackingOf(form);
        EXPECT_EQ(image.size(), capture.snapshot.size());
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (RgbAt(image, x, y) != Masked(capture.snapshot.pixel(x, y), tint)) ++wrong;
        return wrong;
    }

    std::unique_ptr<Form> form_;
};

TEST_F(SaverBackdrop, TheDefaultTintMasksEveryChannel) {
    Form& form = PreparedForm();
    PaintTranslucentBackdrop(form);
    const QImage image = BackingOf(form);
    const int bandWidth = image.width() / kBandCount;
    for (int band = 0; band < kBandCount; ++band) {
        const int x = band * bandWidth + bandWidth / 2;
        EXPECT_EQ(RgbAt(image, x, image.height() / 2), kTinted[band])
            << "band " << band << " " << kBands[band].name().toStdString();
    }
    EXPECT_EQ(TintMismatches(form, kDefaultTint), 0);
}

TEST_F(SaverBackdrop, GivenColoursAreUsedUnchanged) {
    const struct {
        OLE_COLOR color;
        const char* what;
    } table[] = {
        {0x00FFFFFF, "white leaves the snapshot as it was"},
        {0x00000000, "black blacks it out"},
        {0x000000FF, "red keeps only the red channel"},
    };
    for (const auto& row : table) {
        Form& form = PreparedForm();
        PaintTranslucentBackdrop(form, row.color);
        EXPECT_EQ(TintMismatches(form, row.color), 0) << row.what;
        EXPECT_EQ(form.ForeColor(), row.color) << row.what;
    }
}

TEST_F(SaverBackdrop, LeavesTheFormShownWithTheMaskPenAndBothImages) {
    Form& form = PreparedForm();
    PaintTranslucentBackdrop(form);
    EXPECT_TRUE(form.AutoRedraw());
    EXPECT_EQ(form.DrawMode(), vbMaskPen);
    EXPECT_EQ(form.ForeColor(), kDefaultTint);
    EXPECT_EQ(form.ForeColor(), 0x00FAD2AAu);
    EXPECT_TRUE(form.IsVisible());
    ASSERT_FALSE(form.GetPicture().IsNone());
    const QImage picture = QtImageOf(form.GetPicture()).Pixels().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture, capture.snapshot) << "the background picture is the untinted snapshot";
    EXPECT_EQ(TintMismatches(form, kDefaultTint), 0) << "the backing image is the tinted one";
}

// The desktop is captured once, with the form hidden and the hide handled, so that the saver's
// own window is not in it.
TEST_F(SaverBackdrop, CapturesOnceWhileTheFormIsHidden) {
    Form& form = PreparedForm();
    form.Show();
    bool visibleAtGrab = true;
    int pumpsAtGrab = 0;
    capture.onGrab = [&] {
        visibleAtGrab = form.IsVisible();
        pumpsAtGrab = pumps.count;
    };
    PaintTranslucentBackdrop(form);
    EXPECT_EQ(capture.grabs, 1);
    EXPECT_FALSE(visibleAtGrab);
    EXPECT_EQ(pumpsAtGrab, 1);
    EXPECT_EQ(pumps.count, 1);
}

TEST_F(SaverBackdrop, AFailedCaptureStillGivesAShownTintedForm) {
    Form& form = PreparedForm();
    form.SetBackColor(vbWhite);
    capture.snapshot = QImage();
    PaintTranslucentBackdrop(form);
    EXPECT_TRUE(form.IsVisible());
    const QImage image = BackingOf(form);
    ASSERT_FALSE(image.isNull());
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (RgbAt(image, x, y) != 0xAAD2FAu) ++wrong;
    EXPECT_EQ(wrong, 0) << "white under the tint is the tint itself";
}

}  // namespace
