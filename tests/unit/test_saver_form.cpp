// SPDX-License-Identifier: MIT
// The saver form as it is created: its settings, its state record and its nine pictures.
#include "support/SaverTest.h"

namespace {

class SaverForm : public SaverTest {};

TEST_F(SaverForm, FormSettings) {
    FrmSaver& saver = frmSaver();
    EXPECT_EQ(saver.Caption(), "Velquine  Screen Saver");
    EXPECT_EQ(saver.BorderStyle(), vbBSNone);
    EXPECT_FALSE(saver.ShowInTaskbar());
    EXPECT_EQ(saver.FillColor(), vbWhite);
    EXPECT_FALSE(saver.Icon().IsNone());
    EXPECT_FALSE(saver.IsLoaded());
    EXPECT_EQ(&saver, &frmSaver()) << "one program-wide instance";

    const SaverState& s = saver.state;
    for (Integer field : {s.PicIndex, s.StepY, s.StepX, s.PicWidth, s.PicHeight}) EXPECT_EQ(field.Value(), 0);
    for (Long field : {s.PicY, s.PicX, s.LastMouseX, s.LastMouseY}) EXPECT_EQ(field.Value(), 0);
    EXPECT_FALSE(s.StopSaver.IsTrue());
}

// Each member holds its own picture: the nine differ in size, so the sizes tell them apart.
TEST_F(SaverForm, HoldsTheNinePicturesInOrderInInvisibleControls) {
    FrmSaver& saver = frmSaver();
    const struct {
        int width, height;
    } sizes[] = {
        {335, 317}, {196, 323}, {202, 270}, {269, 395}, {261, 338}, {277, 323}, {225, 340}, {234, 347}, {589, 396},
    };
    ASSERT_EQ(saver.imgPicture.Count(), 9);
    for (int i = 0; i < 9; ++i) {
        const ImageBox& image = saver.imgPicture(static_cast<std::int16_t>(i));
        EXPECT_FALSE(image.Visible()) << i;
        const Picture picture = image.GetPicture();
        ASSERT_FALSE(picture.IsNone()) << i;
        EXPECT_EQ(picture.PixelWidth(), sizes[i].width) << i;
        EXPECT_EQ(picture.PixelHeight(), sizes[i].height) << i;
    }
}

}  // namespace
