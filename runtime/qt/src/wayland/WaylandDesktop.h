// SPDX-License-Identifier: MIT
#pragma once
// The desktop of a Wayland session as each output showed it before the saver: each output's
// snapshot, taken by the first of the compositor's ways that gives it, at that output's own
// device pixels. The desktop's context reads the primary output's, whose top-left corner is
// its (0, 0); each other output's backdrop takes its own. Where no way gives a snapshot, the
// desktop is plain white and one line on stderr says why: the saver then tints white. The
// snapshots go once they serve no more (Release): what an output shows later is the saver, so
// an output that changes afterwards is given the plain backdrop, never the saver's own frame.
#include "qtbackend/ScreenCapture.h"
#include "qtbackend/wayland/OutputCapture.h"
#include "qtbackend/wayland/WaylandGlobals.h"
#include "qtbackend/wayland/WaylandLink.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class WaylandDesktop : public ScreenCapture {
public:
    WaylandDesktop(WaylandLink& link, WaylandGlobals& globals);
    // The primary output's desktop at its device pixels: its snapshot (taken now, with every
    // other output's, if not yet), else plain white.
    QImage Grab() override;
    // An output's snapshot, taken out (it serves one backdrop); null when it has none.
    QImage TakeOut(const std::string& name);
    // What Grab() gave last, until Release.
    const QImage& Grabbed() const { return grabbed_; }
    // The snapshot of an output that came during the run, taken now, before the saver covers
    // it; null when none can be had.
    QImage TakeShot(const WaylandOutput& output);
    // The snapshots serve no more.
    void Release() {
        shots_.clear();
        grabbed_ = QImage();
    }

private:
    std::optional<std::vector<OutputShot>> Capture(const std::vector<std::string>& names, std::string& why);

    WaylandGlobals& globals_;
    std::vector<std::unique_ptr<OutputCapture>> ways_;
    std::map<std::string, QImage> shots_;
    QImage grabbed_;
    bool taken_ = false;
};
