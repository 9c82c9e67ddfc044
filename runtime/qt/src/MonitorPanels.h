// SPDX-License-Identifier: MIT
#pragma once
// The monitors beyond a full-screen form's own. The form covers the primary monitor, the
// screen whose size the program is told; every other monitor gets a panel of the form that
// shows the same backdrop there (the desktop that monitor showed, under the form's whole-form
// fills) and hands the form the mouse's presses and moves, in the form's coordinates, so that
// the user is seen coming back anywhere. Monitors that come or go while the form runs get or
// lose their panels. A panel keeps its backdrop where the window system keeps the form's
// backing (a monitor then costs the program no memory of its own), else in the program's
// memory.
#include "Cover.h"
#include "backend/Canvas.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>

#include <memory>
#include <utility>
#include <vector>

class QtWindow;
class PanelWidget;

class MonitorPanels : public QObject {
public:
    // The fills that make the backdrop: applied in order over the desktop's pixels.
    using Fills = BackdropFills;

    explicit MonitorPanels(QtWindow& form);
    ~MonitorPanels() override;

    // The whole desktop was copied into the form: each panel takes its own monitor's part.
    void TakeDesktop();
    // The form was filled whole: so is each panel.
    void Fill(const QColor& color, backend::Pen pen);
    void SetVisible(bool visible);
    // The panels' windows, while they show.
    std::vector<QWidget*> Windows() const;

private:
    void Update();
    void TakeBackdrop(PanelWidget& panel, QImage& desktop) const;
    QRect FormArea() const;  // the form's window, logical pixels of the screen

    QtWindow& form_;
    std::vector<std::unique_ptr<PanelWidget>> panels_;
    bool visible_ = false;
    bool updateDue_ = false;
};

// The pixels of the desktop at `deviceArea` of the screen; those outside it are black.
QImage DesktopPixels(const QImage& desktop, const QRect& deviceArea);
// The fills over an image, as the form's canvas does them.
void ApplyFills(QImage& image, const MonitorPanels::Fills& fills);
