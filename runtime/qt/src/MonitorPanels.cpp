// SPDX-License-Identifier: MIT
#include "MonitorPanels.h"

#include "FormWindow.h"
#include "Pixels.h"
#include "QtBackend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

QRect DeviceRect(const QRect& logical, qreal dpr) {
    const int x0 = static_cast<int>(std::lround(logical.x() * dpr));
    const int y0 = static_cast<int>(std::lround(logical.y() * dpr));
    const int x1 = static_cast<int>(std::lround((logical.x() + logical.width()) * dpr));
    const int y1 = static_cast<int>(std::lround((logical.y() + logical.height()) * dpr));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

// A borderless window over one monitor, above everything like the form's own; what the mouse
// does over it goes to the form's window, as if done there.
class PanelWidget : public QWidget {
public:
    PanelWidget(QWidget* form, const QRect& logical, QImage image) : form_(form), image_(std::move(image)) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                       Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(logical);
    }

    QImage& Image() { return image_; }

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

private:
    QWidget* form_;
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

MonitorPanels::MonitorPanels(FormWindow& form) : form_(form) {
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

QRect MonitorPanels::FormArea() const { return form_.Widget()->geometry(); }

QImage MonitorPanels::Backdrop(const QImage& desktop, const QRect& logical) const {
    QImage image = DesktopPixels(desktop, DeviceRect(logical, form_.Dpr()));
    ApplyFills(image, form_.BackdropFills());
    return image;
}

// Every monitor that the form's window does not cover has a panel, one for each area.
void MonitorPanels::Update() {
    const QRect form = FormArea();
    std::vector<QRect> wanted;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        if (area.isEmpty() || form.contains(area) || std::count(wanted.begin(), wanted.end(), area)) continue;
        wanted.push_back(area);
    }
    std::erase_if(panels_, [&](const std::unique_ptr<PanelWidget>& panel) {
        return std::find(wanted.begin(), wanted.end(), panel->geometry()) == wanted.end();
    });
    QImage desktop;
    bool added = false;
    for (const QRect& area : wanted) {
        if (std::any_of(panels_.begin(), panels_.end(), [&](const auto& p) { return p->geometry() == area; })) continue;
        // A monitor that came during the run: its desktop is what it shows now, under the fills.
        QImage image;
        if (form_.HasDesktopBackdrop()) {
            if (desktop.isNull()) desktop = QtBackend::Get().DesktopCapture().Grab();
            image = Backdrop(desktop, area);
        } else {
            image = QImage(DeviceRect(area, form_.Dpr()).size(), QImage::Format_RGB32);
            image.fill(Qt::black);
        }
        panels_.push_back(std::make_unique<PanelWidget>(form_.Widget(), area, std::move(image)));
        added = true;
    }
    if (added && visible_) SetVisible(true);
}

void MonitorPanels::TakeDesktop() {
    if (panels_.empty()) return;
    const QImage desktop = QtBackend::Get().DesktopCapture().Grab();
    for (auto& panel : panels_) {
        panel->Image() = Backdrop(desktop, panel->geometry());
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
        form_.Widget()->raise();  // over a panel that overlaps its monitor
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(*cursor);
    }
}

std::vector<unsigned> MonitorPanels::Windows() const {
    std::vector<unsigned> windows;
    if (!visible_) return windows;
    for (const auto& panel : panels_)
        if (const QWindow* window = panel->windowHandle()) windows.push_back(static_cast<unsigned>(window->winId()));
    return windows;
}
