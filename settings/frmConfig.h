// SPDX-License-Identifier: MIT
#pragma once
// The settings box: a small borderless window with the saver's name, its date, a line about
// more savers, OK and a web-site button, over a tiled picture. There is nothing to set.
#include "runtime/Controls.h"
#include "runtime/Form.h"

class FrmConfig : public Form {
public:
    FrmConfig();

    // The controls, in the order the form creates them.
    CommandButton Command2;
    PictureBox Picture1;
    CommandButton Command1;
    Label Label1;
    ControlArray<Label> lblLabels;

    // Handlers are public so that tests can raise them as the runtime does.
    void Form_Paint() override;
    void Command1_Click();
    void Command2_Click();

    // Covers frm with pic's picture at one screen pixel per picture pixel, column by column.
    void TileBitmap(Form& frm, PictureBox& pic);
};

FrmConfig& frmConfig();
