// SPDX-License-Identifier: MIT
#include "saver/frmSaver.h"

#include "runtime/Picture.h"     // LoadResPicture
#include "runtime/Program.h"     // EndProgram
#include "runtime/PumpEvents.h"  // PumpEvents
#include "runtime/Screen.h"      // ScreenWidth, ScreenHeight, PixelTwipsX, PixelTwipsY
#include "saver/PaintTranslucentBackdrop.h"
#include "winapi/user32.h"  // ShowCursor

#include <cmath>
#include <string>

namespace {

constexpr int kPictureCount = 9;
const char* const kPictureFiles[kPictureCount] = {
    ":/assets/picture0.jpg", ":/assets/picture1.jpg", ":/assets/picture2.jpg",
    ":/assets/picture3.jpg", ":/assets/picture4.jpg", ":/assets/picture5.jpg",
    ":/assets/picture6.jpg", ":/assets/picture7.gif", ":/assets/picture8.jpg",
};

// Every picture is drawn at this size, whatever its own.
constexpr Single kDrawWidth = 3200;
constexpr Single kDrawHeight = 4600;

constexpr int kPumpsPerFrame = 501;  // the frame's only delay; it is not a clock

// The image controls never show; they only hold the pictures.
void PlacePictureControls(ControlArray<ImageBox>& images) {
    images(0).Move(0, 0, 3330, 4665);
    const Single lefts[] = {3600, 4320, 5040};
    const Single tops[] = {1560, 2520, 3480};
    for (int i = 1; i < kPictureCount; ++i) {
        images(static_cast<std::int16_t>(i)).Move(lefts[(i - 1) % 3], tops[(i - 1) / 3], 690, 945);
    }
}

}  // namespace

FrmSaver::FrmSaver() : Form("frmSaver"), Timer1(*this), imgPicture(*this, kPictureCount) {
    SetCaption("Velquine  Screen Saver");
    SetBorderStyle(vbBSNone);
    SetShowInTaskbar(false);
    SetIcon(LoadResPicture(":/assets/velquine.ico"));
    SetFillColor(vbWhite);
    SetClientSize(5865, 4620);

    Timer1.SetInterval(30000);
    Timer1.OnTimer = [this] { Timer1_Timer(); };

    PlacePictureControls(imgPicture);
    for (int i = 0; i < kPictureCount; ++i) {
        ImageBox& image = imgPicture(static_cast<std::int16_t>(i));
        image.SetVisible(false);
        image.SetStretch(true);
        image.SetPicture(LoadResPicture(kPictureFiles[i]));
    }
}

void FrmSaver::Form_Load() {
    state.StopSaver = False;
    Maximize();
    ShowCursor(FALSE);
    PaintTranslucentBackdrop(*this);
    Show();
    ResetMotion();
    do {
        AnimateStep();
    } while (!state.StopSaver.IsTrue());
    ShowCursor(TRUE);
    EndProgram();
}

void FrmSaver::Form_MouseDown(Integer, Integer, Single, Single) { Stop(); }

void FrmSaver::Form_MouseMove(Integer, Integer, Single x, Single y) {
    SaverState& s = state;
    if (s.LastMouseX == Long(0) || s.LastMouseY == Long(0)) {
        s.LastMouseX = CLng(x);
        s.LastMouseY = CLng(y);
    }
    const Single limitX = 2 * PixelTwipsX();
    const Single limitY = 2 * PixelTwipsY();
    if (std::fabs(Single(s.LastMouseX) - x) > limitX || std::fabs(Single(s.LastMouseY) - y) > limitY) {
        Stop();
    } else {
        s.LastMouseX = CLng(x);
        s.LastMouseY = CLng(y);
    }
}

// A key stops the saver the way a mouse button does.
void FrmSaver::Form_KeyDown(Integer, Integer) { Stop(); }

// Closing the window directly would skip the pointer's return and the orderly end of
// Form_Load, so a close request (the window manager's, or SIGTERM) only asks the loop to end.
void FrmSaver::Form_QueryUnload(Integer& cancel, Integer) {
    state.StopSaver = True;
    cancel = Integer(True.Value());
}

void FrmSaver::Stop() {
    state.StopSaver = True;
    state.LastMouseX = 0;
    state.LastMouseY = 0;
}

void FrmSaver::ResetMotion() {
    SaverState& s = state;
    s.PicWidth = 3200;
    s.PicHeight = 4600;
    s.PicX = 0;
    s.PicY = 0;
    s.StepX = 45;
    s.StepY = 40;
}

void FrmSaver::AnimateStep() {
    SaverState& s = state;
    s.PicY = s.PicY + Long(s.StepY);
    s.PicX = s.PicX + Long(s.StepX);

    // A bounce only turns the next move; the position is never clamped.
    if (Single(s.PicY) >= ScreenHeight() - Single(s.PicHeight) || Single(s.PicY) <= 0) {
        s.StepY = -s.StepY;
    }
    if (Single(s.PicX) >= ScreenWidth() - Single(s.PicWidth) || Single(s.PicX) <= 0) {
        s.StepX = -s.StepX;
    }

    // Nothing is erased: earlier copies leave their trailing edges behind as a trail.
    DrawPicture(imgPicture(s.PicIndex).GetPicture(), Single(s.PicX), Single(s.PicY), kDrawWidth, kDrawHeight);

    // Every pump runs, even after a stop in the first: a frame that has begun completes.
    for (int i = 0; i < kPumpsPerFrame; ++i) PumpEvents();
}

void FrmSaver::Timer1_Timer() {
    state.PicIndex = state.PicIndex + Integer(1);
    if (state.PicIndex == Integer(9)) state.PicIndex = 0;
}

FrmSaver& frmSaver() { return FormInstance<FrmSaver>(); }
