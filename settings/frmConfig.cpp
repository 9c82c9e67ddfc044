// SPDX-License-Identifier: MIT
#include "settings/frmConfig.h"

#include "runtime/MessageBox.h"
#include "runtime/Picture.h"
#include "runtime/Program.h"
#include "settings/LaunchApp.h"
#include "settings/modInternetConnection.h"
#include "winapi/shell32.h"

#include <string>

namespace {

// The maker's page: shown on the web-site button and opened by it, so it is written once.
const std::string WebPageUrl = "http://www.brivantel.example/";

constexpr OLE_COLOR ButtonFace = 0x00FFC0FF;
constexpr OLE_COLOR StripBack = 0x008080FF;
constexpr OLE_COLOR TitleText = 0x00C000C0;

// The last tile index along one side: both lengths rounded, divided as 32-bit whole numbers,
// plus one, kept as a 16-bit index.
Integer LastTileIndex(Single length, Single tileLength) {
    return Integer::From((CLng(length).IntDiv(CLng(tileLength)) + Long(1)).Value());
}

}  // namespace

FrmConfig::FrmConfig()
    : Form("frmConfig"), Command2(*this), Picture1(*this), Command1(*this), Label1(*this), lblLabels(*this, 2) {
    SetCaption("ZUR ScreenSaver");
    SetBorderStyle(vbBSNone);
    SetControlBox(false);
    SetShowInTaskbar(false);
    Move(2265, 2805, 5010, 1995);
    SetFillColor(0x00404040);
    SetAutoRedraw(false);
    SetIcon(LoadResPicture(":/assets/velquine.ico"));

    Command2.SetCaption("Web Site : " + WebPageUrl);
    Command2.Move(120, 1560, 3735, 315);
    Command2.SetBackColor(ButtonFace);
    Command2.SetGraphicalStyle(true);
    Command2.SetTabIndex(4);
    Command2.OnClick = [this] { Command2_Click(); };

    Picture1.Move(0, 0, 735, 1095);
    Picture1.SetBackColor(vbWindowBackground);
    Picture1.SetForeColor(vbWindowText);
    Picture1.SetVisible(false);
    Picture1.SetPicture(LoadResPicture(":/assets/tile.jpg"));
    Picture1.SetTabIndex(3);

    Command1.SetCaption("OK");
    Command1.Move(3960, 1560, 915, 315);
    Command1.SetBackColor(ButtonFace);
    Command1.SetGraphicalStyle(true);
    Command1.SetTabIndex(0);
    Command1.OnClick = [this] { Command1_Click(); };

    // The blanks are part of the text: they push the words away from the strip's left edge.
    Label1.SetCaption("                More Celebrities Screen Savers available at :");
    Label1.Move(120, 1200, 4695, 255);
    Label1.SetBackColor(StripBack);
    Label1.SetForeColor(vbWhite);
    Label1.SetBackStyle(vbOpaque);
    Label1.SetTabIndex(5);

    lblLabels(1).SetCaption("30 Nov 1998");
    lblLabels(1).Move(1320, 600, 3015, 255);
    lblLabels(1).SetForeColor(TitleText);
    lblLabels(1).SetBackStyle(vbTransparent);
    lblLabels(1).SetFont(Font{"Arial", 9, false, false});
    lblLabels(1).SetTabIndex(2);

    lblLabels(0).SetCaption("Marivelle ScreenSaver");
    lblLabels(0).Move(1320, 240, 2535, 255);
    lblLabels(0).SetForeColor(TitleText);
    lblLabels(0).SetBackStyle(vbTransparent);
    lblLabels(0).SetFont(Font{"Arial", 11.25f, false, true});
    lblLabels(0).SetTabIndex(1);
}

void FrmConfig::Form_Paint() { TileBitmap(frmConfig(), frmConfig().Picture1); }

void FrmConfig::TileBitmap(Form& frm, PictureBox& pic) {
    pic.SetAutoSize(true);

    // Both bounds are inclusive and carry the +1: the surplus tiles fall outside and are clipped.
    const Integer lastColumn = LastTileIndex(frm.Width(), pic.Width());
    for (Integer i = 0; i <= lastColumn; i += 1) {
        const Integer lastRow = LastTileIndex(frm.Height(), pic.Height());
        for (Integer j = 0; j <= lastRow; j += 1) {
            frm.DrawPicture(pic.GetPicture(), static_cast<Single>(i) * pic.Width(),
                            static_cast<Single>(j) * pic.Height(), pic.Width(), pic.Height());
        }
    }
}

void FrmConfig::Command1_Click() { EndProgram(); }

void FrmConfig::Command2_Click() {
    if (InternetConnected() == True) {
        LaunchApp launcher;  // one object per click, released on return
        launcher.Launch(frmConfig(), WebPageUrl, "", "", "", SW_SHOWMAXIMIZED);
    } else {
        ShowMessage("You must establish an Internet connection first", vbOKOnly, "Visiting Brivantel web page");
    }
}

FrmConfig& frmConfig() { return FormInstance<FrmConfig>(); }
