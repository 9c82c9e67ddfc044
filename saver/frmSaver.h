// SPDX-License-Identifier: MIT
#pragma once
// The saver form: a borderless window over the whole screen that shows the tinted desktop and
// the bouncing pictures until the mouse (or a key, or a request to close) stops it.
//
// Form_Load is the whole saver: it never returns, and everything else (the mouse, the key and
// the timer handlers) runs nested inside the event pumps at the end of each AnimateStep.
#include "runtime/Controls.h"
#include "runtime/Form.h"
#include "runtime/Types.h"

// All zero when the form is created. Positions are in twips of the form, which covers the
// screen, so they are screen coordinates.
struct SaverState {
    Integer PicIndex;  // the member of imgPicture drawn, 0 to 8
    // PicY, PicX, LastMouseX and LastMouseY are 32-bit: in 16 bits they overflow on any
    // screen wider or higher than 32,767 twips (2,185 pixels at 15 twips per pixel).
    Long PicY;         // top edge of the picture
    Long PicX;         // left edge of the picture
    Integer StepY;     // twips per frame, +40 or -40
    Integer StepX;     // twips per frame, +45 or -45
    Integer PicWidth;  // the size the bounce tests use
    Integer PicHeight;
    Long LastMouseX;  // the last accepted mouse position; 0 in either means none
    Long LastMouseY;
    Boolean StopSaver;
};

class FrmSaver : public Form {
public:
    FrmSaver();

    Timer Timer1;
    ControlArray<ImageBox> imgPicture;
    SaverState state;

    // The form's procedures and handlers are public so that tests can drive them one by one;
    // in the program only Form_Load and the runtime's event delivery call them.
    void ResetMotion();
    void AnimateStep();
    void Timer1_Timer();

    void Form_Load() override;
    void Form_MouseDown(Integer button, Integer shift, Single x, Single y) override;
    void Form_MouseMove(Integer button, Integer shift, Single x, Single y) override;
    void Form_KeyDown(Integer keyCode, Integer shift) override;
    void Form_QueryUnload(Integer& cancel, Integer unloadMode) override;

private:
    void Stop();
};

FrmSaver& frmSaver();
