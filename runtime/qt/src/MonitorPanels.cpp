// SPDX-License-Identifier: MIT
#include "MonitorPanels.h"

#include "DevicePixels.h"
#include "MemoryBacking.h"
#include "Pixels.h"
#include "QtBackend.h"
#include "QtWindow.h"
#include "WindowSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

// A borderless window over one monitor, above everything like the form's own; what the mouse
// and the keyboard do over it goes to the form's window, as if done there. Its backdrop is a
// backing of its own, kept where the window system keeps one (on X11 a pixmap of the server),
// so that a monitor costs the program no memory, else in the program's memory.
class PanelWidget : public QWidget, public BackingWindow {
public:
    PanelWidget(QtWindow& form, QScreen& screen) : form_(form), area_(screen.geometry()) {
        setWindowFlags(QtBackend::Get().System().CoverFlags(Qt::Window) | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        QtBackend::Get().System().CoverMonitor(*this, screen);
        QtBackend::Get().PointerEntered(*this);  // hidden on it too, while it is hidden
        const QSize size = pixels::PlaceToDevice(area_, Dpr()).size();
        winId();
        backing_ = QtBackend::Get().System().KeptBacking(*this, size);
        if (!backing_) backing_ = std::make_unique<MemoryBacking>(*this);
        setAttribute(Qt::WA_PaintOnScreen, backing_->PaintsOnScreen());
        backing_->Resize(size, Qt::black);
    }

    ::Backing& Backdrop() { return *backing_; }
    // The monitor's area it was made for, logical pixels of the screen.
    const QRect& Area() const { return area_; }
    QWidget& Widget() const override { return const_cast<PanelWidget&>(*this); }
    qreal Dpr() const override { return form_.Dpr(); }

protected:
    void paintEvent(QPaintEvent* e) override { backing_->Paint(e->region()); }
    QPaintEngine* paintEngine() const override {
        return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
    }
    void mousePressEvent(QMouseEvent* e) override {
        QWidget* form = &form_.Widget();
        QMouseEvent moved(e->type(), form->mapFromGlobal(e->globalPosition()), e->globalPosition(), e->button(),
                          e->buttons(), e->modifiers());
        QCoreApplication::sendEvent(form, &moved);
    }
    void mouseMoveEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void wheelEvent(QWheelEvent* e) override {
        QWidget* form = &form_.Widget();
        QWheelEvent moved(form->mapFromGlobal(e->globalPosition()), e->globalPosition(), e->pixelDelta(),
                          e->angleDelta(), e->buttons(), e->modifiers(), e->phase(), e->inverted());
        QCoreApplication::sendEvent(form, &moved);
    }
    void keyPressEvent(QKeyEvent* e) override { QCoreApplication::sendEvent(&form_.Widget(), e); }
    void enterEvent(QEnterEvent*) override { QtBackend::Get().PointerEntered(*this); }

private:
    QtWindow& form_;
    QRect area_;
    std::unique_ptr<::Backing> backing_;
};

QImage DesktopPixels(const QImage& desktop, const QRect& deviceArea) {
    QImage image(deviceArea.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    const QRect source = deviceArea & desktop.rect();
    if (!source.isEmpty()) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(source.topLeft() - deviceArea.topLeft(), desktop, source);
    }
    return image;
}

void ApplyFills(QImage& image, const MonitorPanels::Fills& fills) {
    for (const auto& [color, pen] : fills) FillPixels(image, image.rect(), color, pen);
}

MonitorPanels::MonitorPanels(QtWindow& form) : form_(form) {
    const auto schedule = [this] {
        if (updateDue_) return;
        updateDue_ = true;
        QTimer::singleShot(0, this, [this] {
            updateDue_ = false;
            Update();
        });
    };
    const auto watch = [this, schedule](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, schedule);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, schedule](QScreen* screen) {
        watch(screen);
        schedule();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, schedule);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, schedule);
    Update();
}

MonitorPanels::~MonitorPanels() = default;

QRect MonitorPanels::FormArea() const { return form_.Widget().geometry(); }

// The panel's backing takes its monitor's desktop as it is now, under the backdrop's fills: a
// copy that the window system makes where it keeps the desktop, else from `desktop`, grabbed
// once for all.
void MonitorPanels::TakeBackdrop(PanelWidget& panel, QImage& desktop) const {
    ::Backing& backing = panel.Backdrop();
    const QRect device = pixels::PlaceToDevice(panel.Area(), form_.Dpr());
    const QRect whole(QPoint(0, 0), backing.Size());
    bool copied = false;
    if (const auto screen = QtBackend::Get().DesktopCapture().Kept()) {
        // What lies beyond the screen is black, as in the desktop's pixels.
        if (!QRect(QPoint(0, 0), screen->size).contains(device)) backing.Fill(whole, Qt::black, backend::Pen::Copy);
        copied = backing.Copy(*screen, device, QPoint(0, 0));
    }
    if (!copied) {
        if (desktop.isNull()) desktop = QtBackend::Get().DesktopCapture().Grab();
        backing.Write(DesktopPixels(desktop, device), QPoint(0, 0));
    }
    for (const auto& [color, pen] : form_.Fills()) backing.Fill(whole, color, pen);
}

// Every monitor that the form's window does not cover has a panel, one for each area.
void MonitorPanels::Update() {
    const QRect form = FormArea();
    std::vector<QScreen*> wanted;
    const auto areaWanted = [&](const QRect& area) {
        return std::any_of(wanted.begin(), wanted.end(), [&](QScreen* s) { return s->geometry() == area; });
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        if (area.isEmpty() || form.contains(area) || areaWanted(area)) continue;
        wanted.push_back(screen);
    }
    std::erase_if(panels_, [&](const std::unique_ptr<PanelWidget>& panel) { return !areaWanted(panel->Area()); });
    QImage desktop;
    bool added = false;
    for (QScreen* screen : wanted) {
        const QRect area = screen->geometry();
        if (std::any_of(panels_.begin(), panels_.end(), [&](const auto& p) { return p->Area() == area; })) continue;
        // A monitor that came during the run: its desktop is what it shows now, under the fills.
        panels_.push_back(std::make_unique<PanelWidget>(form_, *screen));
        if (form_.HasDesktopBackdrop()) TakeBackdrop(*panels_.back(), desktop);
        added = true;
    }
    if (added && visible_) SetVisible(true);
}

void MonitorPanels::TakeDesktop() {
    if (panels_.empty()) return;
    QImage desktop;
    for (auto& panel : panels_) TakeBackdrop(*panel, desktop);
}

void MonitorPanels::Fill(const QColor& color, backend::Pen pen) {
    for (auto& panel : panels_) {
        ::Backing& backing = panel->Backdrop();
        backing.Fill(QRect(QPoint(0, 0), backing.Size()), color, pen);
    }
}

void MonitorPanels::SetVisible(bool visible) {
    visible_ = visible;
    for (auto& panel : panels_) {
        if (!visible) {
            panel->hide();
            continue;
        }
        panel->show();
        panel->raise();
    }
    if (visible && !panels_.empty()) {
        form_.Widget().raise();  // over a panel that overlaps its monitor
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(*cursor);
    }
}

std::vector<QWidget*> MonitorPanels::Windows() const {
    std::vector<QWidget*> windows;
    if (!visible_) return windows;
    for (const auto& panel : panels_) windows.push_back(panel.get());
    return windows;
}
