// SPDX-License-Identifier: MIT
#include "QtWindow.h"

#include "DevicePixels.h"
#include "FormWidget.h"
#include "MemoryBacking.h"
#include "Pixels.h"
#include "QtBackend.h"
#include "QtControls.h"
#include "WindowSystem.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The window while it paints, as the form's canvas: device pixels drawn at logical ones.
class PainterCanvas : public backend::Canvas {
public:
    PainterCanvas(QPainter& painter, qreal dpr) : painter_(painter), dpr_(dpr) {}
    void FillBox(backend::Rect box, backend::Rgb color, backend::Pen pen) override {
        painter_.save();
        // The pen's composition mode would stay on the painter for later drawing, hence the save
        // and restore around it.
        painter_.setCompositionMode(CompositionFor(pen));
        painter_.fillRect(Logical(box), ToQColor(color));
        painter_.restore();
    }
    void DrawImage(const backend::Image& image, backend::Rect target) override {
        const auto& picture = static_cast<const QtImage&>(image);
        // The picture is scaled to the target's device pixels and then drawn into the logical
        // rectangle of the same extent, so one pixel of the scaled image falls on one device
        // pixel.
        painter_.drawImage(Logical(target), picture.ScaledTo(QSize(target.width, target.height)));
    }

private:
    // With a ratio of 1.5, a box at x 150 and 300 wide becomes x 100 and 200 wide; the painter's
    // own scaling takes it back to device pixels. The result is a QRectF so that fractions
    // survive.
    QRectF Logical(backend::Rect r) const { return QRectF(r.x / dpr_, r.y / dpr_, r.width / dpr_, r.height / dpr_); }
    QPainter& painter_;
    qreal dpr_;
};

}  // namespace

QtWindow::QtWindow(QtBackend& backend, backend::WindowEvents& e)
    : events(e), backend_(backend), widget_(std::make_unique<FormWidget>(*this)) {
    ApplyWindowFlags();
}

QtWindow::~QtWindow() = default;

QWidget& QtWindow::Widget() const { return *widget_; }

bool QtWindow::InHost() const { return backend_.System().InHost(); }

// Asked several times a frame, read again only after a screen changed.
qreal QtWindow::Dpr() const {
    if (cover_) return cover_->Dpr();
    if (dprGeneration_ != backend_.ScreenGeneration()) {
        const QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
        dpr_ = screen ? screen->devicePixelRatio() : 1.0;
        dprGeneration_ = backend_.ScreenGeneration();
    }
    return dpr_;
}

// Asked at every frame; reckoned again only when the size or the ratio changed.
QSize QtWindow::DevicePixelSize() const {
    if (cover_) return cover_->PixelSize();
    const QSize logical = widget_->size();
    const qreal dpr = Dpr();
    if (logical != sizeFrom_ || dpr != sizeDpr_) {
        sizeFrom_ = logical;
        sizeDpr_ = dpr;
        deviceSize_ = pixels::SizeToDevice(logical, dpr);
    }
    return deviceSize_;
}

// Settings ------------------------------------------------------------------------------------

NativeWindow QtWindow::Handle() {
    // QWidget::winId() can still name the window a change of flags replaced; the QWindow knows
    // the one that exists.
    const WId made = widget_->winId();
    const QWindow* window = widget_->windowHandle();
    return static_cast<NativeWindow>(window ? window->winId() : made);
}

void QtWindow::SetCaption(const std::string& caption) {
    caption_ = caption;
    widget_->setWindowTitle(QString::fromStdString(caption));
}

void QtWindow::SetIcon(std::shared_ptr<const backend::Image> icon) {
    // A null icon leaves the present one in place.
    if (!icon) return;
    const auto& image = static_cast<const QtImage&>(*icon);
    widget_->setWindowIcon(image.Icon().isNull() ? QIcon(QPixmap::fromImage(image.Pixels())) : image.Icon());
}

void QtWindow::SetBackColor(backend::Rgb color) {
    // The colour is also kept here because PaintWindow fills with it and a new or grown backing
    // takes it.
    backColor_ = ToQColor(color);
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, backColor_);
    widget_->setPalette(palette);
}

void QtWindow::SetStyle(const backend::WindowStyle& style) {
    style_ = style;
    ApplyWindowFlags();
    KeepSize(widget_->size());
}

void QtWindow::ApplyWindowFlags() {
    Qt::WindowFlags flags = Qt::Window;
    if (style_.borderless) flags |= Qt::FramelessWindowHint;
    if (!style_.showInTaskbar) flags |= Qt::Tool;
    if (FullScreen()) flags = backend_.System().CoverFlags(flags);
    // setWindowFlags hides the widget and may replace its native window, so it is skipped when
    // nothing changes. Otherwise a window that was showing has to be shown again, which is why its
    // visibility is read first.
    if (widget_->windowFlags() == flags) return;
    const bool visible = widget_->isVisible();
    widget_->setWindowFlags(flags);
    if (visible) widget_->show();
}

void QtWindow::SetGeometry(backend::Rect area) {
    const QRect place = pixels::PlaceToLogical(ToQRect(area), Dpr());
    widget_->move(place.topLeft());
    KeepSize(place.size());
}

void QtWindow::SetClientSize(backend::Size size) {
    KeepSize(pixels::PlaceToLogical(QRect(0, 0, size.width, size.height), Dpr()).size());
}

// A form without a border has no edge to resize it by: its window has the one size the form
// gives it, which is also what tiling window managers and compositors float at its own size.
void QtWindow::KeepSize(QSize size) {
    if (style_.borderless && !FullScreen()) {
        widget_->setFixedSize(size);
        return;
    }
    widget_->setMinimumSize(0, 0);
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget_->resize(size);
}

backend::Size QtWindow::ClientSize() const {
    const QSize size = DevicePixelSize();
    return {size.width(), size.height()};
}

// Lifecycle -----------------------------------------------------------------------------------

void QtWindow::CoverScreen() {
    covers_ = true;
    WindowSystem& system = backend_.System();
    // Where the window system's part shows a full-screen form itself, Qt's window never shows.
    if (!cover_ && !InHost()) cover_ = system.MakeCover(*this);
    if (cover_) {
        backing_ = nullptr;
        ownBacking_.reset();
        if (autoRedraw_) EnsureBacking();
        return;
    }
    ApplyWindowFlags();
    // With every monitor off there is nothing to cover, nor anyone to see it: a window of one
    // pixel would run the saver blind, holding the one-copy lock.
    if (!system.CoverPrimary(*widget_)) {
        std::fprintf(stderr, "%s: no screen to cover: no monitor is active\n",
                     qPrintable(QCoreApplication::applicationName()));
        backend_.Exit(1);
    }
    if (!panels_ && !system.InHost() && system.PanelsOverOtherMonitors())
        panels_ = std::make_unique<MonitorPanels>(*this);
    if (autoRedraw_) EnsureBacking();
}

void QtWindow::Show() {
    if (cover_) {
        cover_->SetVisible(true);
        return;
    }
    const bool inHost = InHost() && covers_;
    if (!style_.showInTaskbar && !FullScreen() && !inHost) backend_.System().KeepOutOfTaskbar(*widget_);
    if (panels_) panels_->SetVisible(true);
    widget_->show();
    // A window made anew at show (after a change of its flags) missed the override cursor.
    if (const QCursor* cursor = QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(*cursor);
    // In a host's window the host keeps the keyboard, the pointer and the stacking to itself.
    if (FullScreen() && !inHost) {
        if (!hold_)
            hold_ = backend_.System().HoldScreen(*widget_, [this] {
                std::vector<QWidget*> windows = panels_ ? panels_->Windows() : std::vector<QWidget*>{};
                windows.push_back(widget_.get());
                return windows;
            });
    } else if (!inHost) {
        widget_->activateWindow();  // a form opened by the user takes the keyboard focus
    }
}

void QtWindow::Hide() {
    if (cover_) cover_->SetVisible(false);
    hold_.reset();
    if (panels_) panels_->SetVisible(false);
    widget_->hide();
}
bool QtWindow::IsVisible() const { return cover_ ? cover_->Visible() : widget_->isVisible(); }

void QtWindow::ScreenChanged() { backend_.ScreensChanged(); }

void QtWindow::Resized() {
    // The backing follows the window's size while AutoRedraw is on; without it, PaintWindow draws
    // everything from the background up.
    if (autoRedraw_) EnsureBacking();
}

// Controls --------------------------------------------------------------------------------------

void QtWindow::AddControl(QWidget* control) { controls_.push_back(control); }
void QtWindow::ForgetControl(QWidget* control) { std::erase(controls_, control); }

std::unique_ptr<backend::ControlPeer> QtWindow::MakeControl(backend::ControlKind kind, std::function<void()> onClick) {
    // Each peer made here is a QtControlPeer, which the cast in SetTabOrder relies on.
    return std::make_unique<QtControlPeer>(*this, kind, std::move(onClick));
}

void QtWindow::SetTabOrder(const std::vector<backend::ControlPeer*>& order) {
    std::vector<QWidget*> widgets;
    for (backend::ControlPeer* p : order) widgets.push_back(static_cast<QtControlPeer*>(p)->Widget());
    // Neighbours are linked pair by pair: for A, B, C the calls are (A, B) and then (B, C).
    // Starting at 1 leaves an empty list or a single control alone.
    for (std::size_t i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

// Painting --------------------------------------------------------------------------------------

void QtWindow::PaintWindow(QWidget& widget, const QRegion& area) {
    // With a backing the form's Paint event is not raised, since the image already holds what was
    // drawn.
    if (autoRedraw_ && backing_) {
        backing_->Paint(area);
        return;
    }
    QPainter p(&widget);
    const qreal dpr = Dpr();
    p.fillRect(widget.rect(), backColor_);
    if (picture_) {
        const QImage& image = picture_->Pixels();
        // The picture keeps its own size in device pixels: 1920 wide at a ratio of 1.5 is drawn
        // 1280 logical units wide.
        p.drawImage(QRectF(0, 0, image.width() / dpr, image.height() / dpr), image);
    }
    PainterCanvas canvas(p, dpr);
    // The form paints last, over the colour and the picture.
    events.Paint(canvas);
}

void QtWindow::SetBackgroundPicture(std::shared_ptr<const backend::Image> picture) {
    // A null picture stays null through the cast and takes the background picture away.
    picture_ = std::static_pointer_cast<const QtImage>(std::move(picture));
    if (!autoRedraw_) widget_->update();
}
