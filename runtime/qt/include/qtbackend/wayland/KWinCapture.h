// SPDX-License-Identifier: MIT
#pragma once
// Each output's picture from KWin, through its D-Bus interface org.kde.KWin.ScreenShot2: one
// CaptureScreen per output, all asked at once, at device pixels, the raw image read from the
// pipe it writes to. KWin names its outputs on Wayland as CaptureScreen takes them. Qt's
// application object must exist: the calls go through Qt's D-Bus module.
//
// KWin answers only programs it authorises: one whose installed .desktop file names its path
// and lists the interface (data/velquine-kwin.desktop.in). The session bus is the one the
// environment names; no bus is ever started for it.
#include "qtbackend/wayland/OutputCapture.h"

class KWinCapture final : public OutputCapture {
public:
    std::optional<std::vector<OutputShot>> Capture(const std::vector<std::string>& outputs, Deadline deadline,
                                                   std::string& why) override;
};
