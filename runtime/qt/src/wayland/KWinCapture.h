// SPDX-License-Identifier: MIT
#pragma once
// Each output's picture from KWin, through its D-Bus interface org.kde.KWin.ScreenShot2: one
// CaptureScreen per output, at device pixels, the raw image read from the pipe it writes to.
// The outputs are Qt's screens (a QGuiApplication on Qt's wayland platform must exist): on
// KWin their names are KWin's own, which CaptureScreen takes.
//
// KWin answers only programs it authorises: one whose installed .desktop file names its path
// and lists the interface (data/velquine-kwin.desktop.in). The session bus is the one the
// environment names; no bus is ever started for it.
#include "OutputCapture.h"

class KWinCapture final : public OutputCapture {
public:
    std::optional<std::vector<OutputShot>> Capture(std::chrono::milliseconds limit, std::string& why) override;
};
