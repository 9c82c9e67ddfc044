// SPDX-License-Identifier: MIT
#pragma once
// The desktop of a Wayland session as one picture: each output's snapshot, taken by the first
// of the compositor's ways that gives it, laid at the output's place in the layout, one image
// pixel per device pixel of the primary output (where Qt's screens lie at logical × its ratio).
// Where no way gives it, the desktop is plain white, and one line on stderr says why: the saver
// then tints white. A snapshot is kept while the outputs stay as they are: once the saver's
// windows show, what the user sees is the saver.
#include "OutputCapture.h"
#include "qtbackend/ScreenCapture.h"

#include <QRect>

#include <memory>
#include <string>
#include <vector>

class WaylandDesktop : public ScreenCapture {
public:
    explicit WaylandDesktop(std::vector<std::unique_ptr<OutputCapture>> ways) : ways_(std::move(ways)) {}
    QImage Grab() override;

    // The shots laid out over `layout` (logical pixels, from (0, 0)) at `dpr`; white where no
    // shot lies.
    static QImage Compose(const std::vector<OutputShot>& shots, const QRect& layout, qreal dpr);

private:
    std::vector<std::unique_ptr<OutputCapture>> ways_;
    std::vector<QRect> outputs_;  // the screens the snapshot was taken of
    QImage snapshot_;
    bool told_ = false;
};
