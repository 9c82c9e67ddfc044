// SPDX-License-Identifier: MIT
#include "MonitorPanels.h"

#include "DevicePixels.h"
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
// and the keyboard do over it goes to the form's window, as if done there.
class PanelWidget : public QWidget {
public:
    PanelWidget(QWidget* form, QScreen& screen, QImage image)
        : form_(form), area_(screen.geometry()), image_(std::move(image)) {
        setWindowFlags(QtBackend::Get().System().CoverFlags(Qt::Window) | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        QtBackend::Get().System().CoverMonitor(*this, screen);
        QtBackend::Get().PointerEntered(*this);  // hidden on it too, while it is hidden
    }

    QImage& Image() { return image_; }
    // The monitor's area it was made for, logical pixels of the screen.
    const QRect& Area() const { return area_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QRectF(rect()), image_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        QMouseEvent moved(e->type(), form_->mapFromGlobal(e->globalPosition()), e->globalPosition(), e->button(),
                          e->buttons(), e->modifiers());
        QCoreApplication::sendEvent(form_, &moved);
    }
    void mouseMoveEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void wheelEvent(QWheelEvent* e) override {
        QWheelEvent moved(form_->mapFromGlobal(e->globalPosition()), e->globalPosition(), e->pixelDelta(),
                          e->angleDelta(), e->buttons(), e->modifiers(), e->phase(), e->inverted());
        QCoreApplication::sendEvent(form_, &moved);
    }
    void keyPressEvent(QKeyEvent* e) override { QCoreApplication::sendEvent(form_, e); }
    void enterEvent(QEnterEvent*) override { QtBackend::Get().PointerEntered(*this); }

private:
    QWidget* form_;
    QRect area_;
    QImage image_;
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

QImage MonitorPanels::Backdrop(const QImage& desktop, const QRect& logical) const {
    QImage image = DesktopPixels(desktop, pixels::PlaceToDevice(logical, form_.Dpr()));
    ApplyFills(image, form_.BackdropFills());
    return image;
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
        QImage image;
        if (form_.HasDesktopBackdrop()) {
            if (desktop.isNull()) desktop = QtBackend::Get().DesktopCapture().Grab();
            image = Backdrop(desktop, area);
        } else {
            image = QImage(pixels::PlaceToDevice(area, form_.Dpr()).size(), QImage::Format_RGB32);
            image.fill(Qt::black);
        }
        panels_.push_back(std::make_unique<PanelWidget>(&form_.Widget(), *screen, std::move(image)));
        added = true;
    }
    if (added && visible_) SetVisible(true);
}

void MonitorPanels::TakeDesktop() {
    if (panels_.empty()) return;
    const QImage desktop = QtBackend::Get().DesktopCapture().Grab();
    for (auto& panel : panels_) {
        panel->Image() = Backdrop(desktop, panel->Area());
        panel->update();
    }
}

void MonitorPanels::Fill(const QColor& color, backend::Pen pen) {
    for (auto& panel : panels_) {
        QImage& image = panel->Image();
        FillPixels(image, image.rect(), color, pen);
        panel->update();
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
