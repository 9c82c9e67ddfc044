// SPDX-License-Identifier: MIT
#include "FormWindow.h"

#include "ControlPeers.h"
#include "FormWidget.h"
#include "HostWindow.h"
#include "Pixels.h"
#include "QtBackend.h"
#include "Xcb.h"
#include "x11/ScreenHold.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Goes to the nearest logical pixel: 100 device pixels at a ratio of 1.5 make 66.67, so 67.
int Logical(int devicePixels, qreal dpr) { return static_cast<int>(std::lround(devicePixels / dpr)); }

// The window while it paints, as the form's canvas: device pixels drawn at logical ones.
class PainterCanvas : public backend::Canvas {
public:
    // Holds the painter by reference, so the painter must outlive the canvas; PaintWindow declares
    // it first.
    PainterCanvas(QPainter& painter, qreal dpr) : painter_(painter), dpr_(dpr) {}
    void FillBox(backend::Rect box, backend::Rgb color, backend::Pen pen) override {
        // The save and restore keep the pen's composition mode to this one box; otherwise the next
        // image would be combined in the same way.
        painter_.save();
        painter_.setCompositionMode(CompositionFor(pen));
        painter_.fillRect(Logical(box), ToQColor(color));
        painter_.restore();
    }
    void DrawImage(const backend::Image& image, backend::Rect target) override {
        // The cast is unchecked: the image must be a QtImage. It is scaled to the target's device
        // size but drawn into the logical rectangle, so its pixels are not scaled twice: at 1.5 a
        // 300 by 150 target becomes 200 by 100 logical, which the painter spreads over 300 by 150
        // device pixels again.
        const auto& picture = static_cast<const QtImage&>(image);
        painter_.drawImage(Logical(target), picture.ScaledTo(QSize(target.width, target.height)));
    }

private:
    // Left unrounded, unlike the function of the same name outside the class: 5 / 1.5 = 3.33 comes
    // back to device pixel 5 when the painter scales it.
    QRectF Logical(backend::Rect r) const { return QRectF(r.x / dpr_, r.y / dpr_, r.width / dpr_, r.height / dpr_); }
    QPainter& painter_;
    qreal dpr_;
};

// Window managers leave a window out of the task bar and pager when its state says so before
// it is mapped; Qt keeps states it does not manage itself.
void MarkSkipTaskbar(WId window) {
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    const xcb_atom_t states[] = {InternAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 InternAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Appended, not replaced, so states already set on the window stay. The property is a list of
    // 32-bit atoms, here two.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window), InternAtom(c, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 2, states);
    // xcb only queues a request; the flush sends it before Show goes on to map the window.
    xcb_flush(c);
}

}  // namespace

// The widget gets a reference to a window still under construction, which works because its
// constructor only stores it.
FormWindow::FormWindow(QtBackend& backend, backend::WindowEvents& e)
    : events(e), backend_(backend), widget_(std::make_unique<FormWidget>(*this)) {
    ApplyWindowFlags();
}

FormWindow::~FormWindow() = default;

QWidget* FormWindow::Widget() const { return widget_.get(); }

// Asked several times a frame, read again only after a screen changed.
qreal FormWindow::Dpr() const {
    // The cached ratio holds while the backend's screen generation is the one it was read under. A
    // widget without a screen takes the primary screen's ratio, and with no screen at all the
    // ratio is 1.
    if (dprGeneration_ != backend_.ScreenGeneration()) {
        const QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
        dpr_ = screen ? screen->devicePixelRatio() : 1.0;
        dprGeneration_ = backend_.ScreenGeneration();
    }
    return dpr_;
}

// Computed back from the widget's logical size, so it can differ by a pixel from what
// SetClientSize was given: 100 at 1.5 is stored as 67 logical, which is 100.5 and rounds to 101
// here.
QSize FormWindow::DevicePixelSize() const {
    const qreal dpr = Dpr();
    return QSize(static_cast<int>(std::lround(widget_->width() * dpr)),
                 static_cast<int>(std::lround(widget_->height() * dpr)));
}

// Settings ------------------------------------------------------------------------------------

NativeWindow FormWindow::Handle() {
    // QWidget::winId() can still name the window a change of flags replaced; the QWindow knows
    // the one that exists.
    const WId made = widget_->winId();
    // The winId() call above comes first because it creates the native window when there is none
    // yet. Its own answer is used only if there is still no QWindow.
    const QWindow* window = widget_->windowHandle();
    return static_cast<NativeWindow>(window ? window->winId() : made);
}

void FormWindow::SetCaption(const std::string& caption) { widget_->setWindowTitle(QString::fromStdString(caption)); }

// Null leaves the present icon. An icon file's whole set of images is preferred; other pictures
// give an icon of their one image.
void FormWindow::SetIcon(std::shared_ptr<const backend::Image> icon) {
    if (!icon) return;
    const auto& image = static_cast<const QtImage&>(*icon);
    widget_->setWindowIcon(image.Icon().isNull() ? QIcon(QPixmap::fromImage(image.Pixels())) : image.Icon());
}

// Besides the palette, the colour fills whatever the backing gains later and the background that
// PaintWindow lays down. Pixels already in the backing stay as they are.
void FormWindow::SetBackColor(backend::Rgb color) {
    backColor_ = ToQColor(color);
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, backColor_);
    widget_->setPalette(palette);
}

void FormWindow::SetStyle(const backend::WindowStyle& style) {
    style_ = style;
    ApplyWindowFlags();
}

// Works the flags out afresh from the style, the full-screen state and the host. Without a host, a
// full-screen form discards the style's flags altogether; in a host's window it adds the host
// flags to them.
void FormWindow::ApplyWindowFlags() {
    Qt::WindowFlags flags = Qt::Window;
    if (style_.borderless) flags |= Qt::FramelessWindowHint;
    if (!style_.showInTaskbar) flags |= Qt::Tool;
    if (FullScreen() && backend_.Host() == NativeWindow::None)
        flags = Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
    else if (FullScreen()) flags |= HostWindowFlags();
    // Setting flags in Qt hides the widget and can replace its native window, so equal flags are
    // left alone and a visible widget is shown again afterwards.
    if (widget_->windowFlags() == flags) return;
    const bool visible = widget_->isVisible();
    widget_->setWindowFlags(flags);
    if (visible) widget_->show();
}

void FormWindow::SetGeometry(backend::Rect area) {
    const qreal dpr = Dpr();
    widget_->setGeometry(Logical(area.x, dpr), Logical(area.y, dpr), Logical(area.width, dpr),
                         Logical(area.height, dpr));
}

void FormWindow::SetClientSize(backend::Size size) {
    const qreal dpr = Dpr();
    widget_->resize(Logical(size.width, dpr), Logical(size.height, dpr));
}

backend::Size FormWindow::ClientSize() const {
    const QSize size = DevicePixelSize();
    return {size.width(), size.height()};
}

// Lifecycle -----------------------------------------------------------------------------------

void FormWindow::CoverScreen() {
    covers_ = true;
    // The flags come before the embedding: changing them later could replace the very window that
    // was put into the host's.
    ApplyWindowFlags();
    if (backend_.Host() != NativeWindow::None) {
        EmbedInHostWindow(widget_.get(), backend_.Host());
    } else {
        // With every monitor off there is nothing to cover, nor anyone to see it: a window of
        // one pixel would run the saver blind, holding the one-copy lock.
        if (!AnyMonitorActive(X11Connection())) {
            std::fprintf(stderr, "%s: no screen to cover: no monitor is active\n",
                         qPrintable(QCoreApplication::applicationName()));
            backend_.Exit(1);
        }
        // QScreen gives its geometry in logical pixels already, so it goes to the widget without
        // conversion.
        if (QScreen* screen = QGuiApplication::primaryScreen()) widget_->setGeometry(screen->geometry());
        if (!panels_ && QGuiApplication::platformName() == "xcb") panels_ = std::make_unique<MonitorPanels>(*this);
    }
    // Done once the size is settled, since Qt may hold back the resize event of a hidden widget
    // until it is shown.
    if (autoRedraw_) EnsureBacking();
}

void FormWindow::Show() {
    const bool inHost = backend_.Host() != NativeWindow::None && covers_;
    // Asking for winId() creates the native window, so that the state can be set on it before
    // show() maps it.
    if (!style_.showInTaskbar && !FullScreen() && !inHost) MarkSkipTaskbar(widget_->winId());
    // The panels are shown first so that the form comes up over them.
    if (panels_) panels_->SetVisible(true);
    widget_->show();
    // A window made anew at show (after a change of its flags) missed the override cursor.
    if (const QCursor* cursor = QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(*cursor);
    // In a host's window the host keeps the keyboard, the pointer and the stacking to itself.
    if (FullScreen() && !inHost && QGuiApplication::platformName() == "xcb") {
        // The hold gets a function rather than a list, so it can ask for the current window ids
        // after one was replaced. The function captures this window, so the hold must not outlive
        // it.
        if (!hold_) hold_ = std::make_unique<ScreenHold>(widget_.get(), [this] { return HeldWindows(); });
    } else if (!inHost) {
        widget_->activateWindow();  // a form opened by the user takes the keyboard focus
    }
}

void FormWindow::Hide() {
    // The hold goes before the windows it holds are hidden; the next Show makes a new one.
    hold_.reset();
    if (panels_) panels_->SetVisible(false);
    widget_->hide();
}
bool FormWindow::IsVisible() const { return widget_->isVisible(); }

// The windows of a held screen, the form's own over its panels.
std::vector<xcb_window_t> FormWindow::HeldWindows() const {
    std::vector<xcb_window_t> windows;
    if (panels_)
        for (unsigned panel : panels_->Windows()) windows.push_back(panel);
    windows.push_back(NativeId());
    return windows;
}

// The backing image -----------------------------------------------------------------------------

void FormWindow::SetAutoRedraw(bool on) {
    // The order matters: MayKeepBackingOnServer tests autoRedraw_, and server_ is known only after
    // EnsureBacking. When AutoRedraw goes off, WA_PaintOnScreen must go too, because FormWidget
    // has no paint engine while it is set and PaintWindow then needs a painter.
    autoRedraw_ = on;
    widget_->setAttribute(Qt::WA_OpaquePaintEvent, on);
    if (on) EnsureBacking();
    widget_->setAttribute(Qt::WA_PaintOnScreen, on && server_);
}

xcb_window_t FormWindow::NativeId() const {
    // The window's own id: QWidget::winId() can still name the window that a change of flags
    // replaced.
    const QWindow* window = widget_->windowHandle();
    // Does not create a window: before there is one, the result is XCB_WINDOW_NONE.
    return window ? static_cast<xcb_window_t>(window->winId()) : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// The window shows a backing kept by the server by copying it there, so nothing else may paint
// on it: no control that shows. The saver's form has none.
bool FormWindow::MayKeepBackingOnServer() const {
    if (!autoRedraw_) return false;
    // isHidden() speaks of the control alone, so a control counts even while the form itself is
    // not shown yet.
    return std::none_of(controls_.begin(), controls_.end(), [](const QWidget* c) { return !c->isHidden(); });
}

// Brings the backing to the window's present device size, keeping its content. The drawing and
// reading methods call it first, so they can rely on either server_ or backing_ being there. The
// server is tried only while no memory image exists; after that the image stays in memory.
void FormWindow::EnsureBacking() {
    const QSize size = DevicePixelSize();
    if (server_) {
        // Read before Resize, which would otherwise leave no trace of the old size.
        const QSize before = server_->Size();
        server_->Resize(size, backColor_);
        if (desktopBackdrop_ && size != before) {
            // Where the window grew, the backdrop it would have had.
            QImage grown(size, QImage::Format_RGB32);
            grown.fill(backColor_);
            FillWithBackdrop(grown);
            // Only the gained strips are written: from 800 by 600 to 1000 by 600 the difference is
            // one rectangle, 200 by 600 at x = 800. A smaller window leaves nothing to write.
            for (const QRect& r : QRegion(QRect(QPoint(0, 0), size)) - QRegion(QRect(QPoint(0, 0), before)))
                server_->Write(grown.copy(r), r.topLeft());
        }
        return;
    }
    if (backing_.isNull() && MayKeepBackingOnServer()) {
        // Creates the native window, as NativeId would otherwise name none.
        widget_->winId();
        server_ = ServerBacking::Create(X11Connection(), NativeId(), size);
        if (server_) {
            server_->Resize(size, backColor_);
            // Set here as well as in SetAutoRedraw, because a later drawing call can be the one
            // that makes the server's backing.
            widget_->setAttribute(Qt::WA_PaintOnScreen, autoRedraw_);
            return;
        }
    }
    if (backing_.size() == size) return;
    QImage grown(size, QImage::Format_RGB32);
    // The plain colour goes first: FillWithBackdrop leaves the image untouched when the desktop
    // cannot be read.
    grown.fill(backColor_);
    if (desktopBackdrop_) FillWithBackdrop(grown);  // where the window grew
    if (!backing_.isNull()) {
        QPainter p(&grown);
        // Source mode replaces pixels instead of blending. The old image lies over the new
        // backdrop, so the backdrop shows only where the window grew.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, backing_);
    }
    backing_ = std::move(grown);
}

void FormWindow::FillBox(backend::Rect box, backend::Rgb color, backend::Pen pen) {
    EnsureBacking();
    if (server_) {
        const QRect area = ToQRect(box) & QRect(QPoint(0, 0), server_->Size());
        if (area.isEmpty()) return;
        server_->Fill(area, ToQColor(color), pen);
        // Only a fill of the entire backing belongs to the backdrop; a partial box is not repeated
        // for new areas or on the panels.
        if (area == QRect(QPoint(0, 0), server_->Size())) NoteWholeFill(ToQColor(color), pen);
        BackingChanged(area);
        return;
    }
    const QRect area = ToQRect(box) & backing_.rect();
    if (area.isEmpty()) return;
    FillPixels(backing_, area, ToQColor(color), pen);
    if (area == backing_.rect()) NoteWholeFill(ToQColor(color), pen);
    BackingChanged(area);
}

void FormWindow::NoteWholeFill(const QColor& color, backend::Pen pen) {
    if (!desktopBackdrop_) return;
    // Kept in order, since FillWithBackdrop replays these fills over a fresh capture, and passed
    // on so that the panels match the form.
    backdropFills_.emplace_back(color, pen);
    if (panels_) panels_->Fill(color, pen);
}

QRect FormWindow::BackingRect() const { return server_ ? QRect(QPoint(0, 0), server_->Size()) : backing_.rect(); }

void FormWindow::CopiedScreen(const QRect& area) {
    // Only a copy that covers the whole backing makes the desktop its backdrop: for 800 by 600, an
    // area of 1024 by 768 from (0, 0) does, one of 400 by 600 does not. Earlier fills are dropped
    // because the copy has painted over them.
    if ((area & BackingRect()) != BackingRect()) return;
    desktopBackdrop_ = true;
    backdropFills_.clear();
    if (panels_) panels_->TakeDesktop();
}

// The desktop under the whole window as it is now (a host's screenshot read again for the
// window's new size, or else what is there), given the backdrop's fills.
void FormWindow::FillWithBackdrop(QImage& image) const {
    const QImage desktop = backend_.DesktopCapture().Grab();
    if (desktop.isNull()) return;
    QImage backdrop = DesktopPixels(desktop, QRect(backend_.DesktopOrigin(), image.size()));
    ApplyFills(backdrop, backdropFills_);
    CopyPixels(image, QPoint(0, 0), backdrop.convertToFormat(image.format()), backdrop.rect());
}

void FormWindow::DrawImage(const backend::Image& image, backend::Rect target) {
    const auto& picture = static_cast<const QtImage&>(image);
    const QRect whole = ToQRect(target);
    EnsureBacking();
    if (server_) {
        // Onto the window at once, once it is exposed: its first exposure shows it whole.
        const QWindow* window = widget_->windowHandle();
        const bool shows = window && window->isExposed() && widget_->isVisible();
        // Draw is given the window to show on, or none, so no BackingChanged follows as it does
        // for a memory image.
        server_->Draw(picture, whole, shows ? NativeId() : xcb_window_t{XCB_WINDOW_NONE});
        return;
    }
    // Scaled to the full target, not the clipped part, so that the picture's cached copy serves
    // again when it is drawn partly outside.
    const QImage& scaled = picture.ScaledTo(whole.size());
    const QRect area = whole & backing_.rect();
    if (area.isEmpty()) return;
    // The source is shifted by the target's corner: a target 100 wide at x = -10 covers columns 0
    // to 89 and is read from column 10 of the scaled picture.
    CopyPixels(backing_, area.topLeft(), scaled, area.translated(-whole.topLeft()));
    BackingChanged(area);
}

QImage FormWindow::ReadBacking(const QRect& area) {
    EnsureBacking();
    if (server_) return server_->Read(area);
    return backing_.copy(area & backing_.rect());
}

void FormWindow::WriteBacking(const QImage& pixels, QPoint at) {
    EnsureBacking();
    if (server_) {
        server_->Write(pixels, at);
        BackingChanged(QRect(at, pixels.size()) & QRect(QPoint(0, 0), server_->Size()));
        return;
    }
    const QRect area = QRect(at, pixels.size()) & backing_.rect();
    if (area.isEmpty()) return;
    QPainter p(&backing_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Likewise shifted: pixels placed at x = -4 are read from their column 4 on.
    p.drawImage(area.topLeft(), pixels, area.translated(-at));
    p.end();
    BackingChanged(area);
}

bool FormWindow::CopyOnServer(const ServerSource& source, const QRect& area, QPoint at) {
    EnsureBacking();
    // With the image in the program's memory nothing is copied, and the false result leaves the
    // caller to go through memory.
    if (!server_) return false;
    server_->Copy(source, area, at);
    BackingChanged(QRect(QPoint(0, 0), server_->Size()));
    return true;
}

HDC FormWindow::BackingDC() {
    // Made once and kept, so the handle stays the same for the window's life; after that
    // DeviceContext::From no longer finds it.
    if (!dc_) dc_ = std::make_unique<FormDeviceContext>(*this);
    return dc_->Handle();
}

std::shared_ptr<const backend::Image> FormWindow::CopyOfBacking() {
    EnsureBacking();
    if (server_) return server_->Snapshot();
    // QImage shares its data until one side is written to, so this copies no pixels yet.
    return std::make_shared<QtImage>(backing_);
}

void FormWindow::SetBackgroundPicture(std::shared_ptr<const backend::Image> picture) {
    picture_ = std::static_pointer_cast<const QtImage>(std::move(picture));
    // With AutoRedraw on, the window shows the backing and not this picture, so a repaint would
    // change nothing.
    if (!autoRedraw_) widget_->update();
}

QRegion FormWindow::ToDevice(const QRegion& logicalArea) const {
    const qreal dpr = Dpr();
    QRegion device;
    for (const QRect& r : logicalArea) {
        // Low edges round down and high edges up, so partly touched pixels count. QRect's right()
        // is the last column inside, hence the + 1: at 1.5, logical column 1 runs from 1.5 to 3
        // and gives device columns 1 and 2.
        const int x0 = static_cast<int>(std::floor(r.left() * dpr));
        const int y0 = static_cast<int>(std::floor(r.top() * dpr));
        const int x1 = static_cast<int>(std::ceil((r.right() + 1) * dpr));
        const int y1 = static_cast<int>(std::ceil((r.bottom() + 1) * dpr));
        device += QRect(x0, y0, x1 - x0, y1 - y0);
    }
    return device;
}

void FormWindow::BackingChanged(const QRect& area) {
    if (area.isEmpty() || !widget_->isVisible()) return;
    QWindow* window = widget_->windowHandle();
    if (server_) {
        // Straight onto the window, once it is exposed: its first exposure shows it whole.
        if (window && window->isExposed()) server_->Present(NativeId(), QRegion(area));
        return;
    }
    const qreal dpr = Dpr();
    // Grown outwards in the same way: at 1.5, device column 1 runs from 0.67 to 1.33, so logical
    // columns 0 and 1 are repainted. update() only asks for a paint, which comes later through
    // PaintWindow.
    const int x0 = static_cast<int>(std::floor(area.left() / dpr));
    const int y0 = static_cast<int>(std::floor(area.top() / dpr));
    const int x1 = static_cast<int>(std::ceil((area.right() + 1) / dpr));
    const int y1 = static_cast<int>(std::ceil((area.bottom() + 1) / dpr));
    widget_->update(QRect(x0, y0, x1 - x0, y1 - y0));
}

void FormWindow::PaintWindow(QWidget& widget, const QRegion& area) {
    // Must return before a QPainter is made, as the widget offers no paint engine in this state.
    if (autoRedraw_ && server_) {
        server_->Present(NativeId(), ToDevice(area));
        return;
    }
    QPainter p(&widget);
    const qreal dpr = Dpr();
    if (autoRedraw_ && !backing_.isNull()) {
        for (const QRect& r : area) {
            const QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
            p.drawImage(QRectF(r), backing_, source);
        }
        return;
    }
    // Without a persistent image the window is built up anew in layers: colour, picture at its own
    // device size, then whatever the form's Paint event draws.
    p.fillRect(widget.rect(), backColor_);
    if (picture_) {
        const QImage& image = picture_->Pixels();
        p.drawImage(QRectF(0, 0, image.width() / dpr, image.height() / dpr), image);
    }
    PainterCanvas canvas(p, dpr);
    events.Paint(canvas);
}

void FormWindow::ScreenChanged() { backend_.ScreensChanged(); }

void FormWindow::Resized() {
    // Without AutoRedraw there is no image to fit; the next paint draws everything.
    if (autoRedraw_) EnsureBacking();
}

// Controls --------------------------------------------------------------------------------------

void FormWindow::AddControl(QWidget* control) { controls_.push_back(control); }
// The list holds plain pointers that MayKeepBackingOnServer follows, so a control has to be taken
// out before its widget is destroyed.
void FormWindow::ForgetControl(QWidget* control) { std::erase(controls_, control); }

std::unique_ptr<backend::ControlPeer> FormWindow::MakeControl(backend::ControlKind kind,
                                                              std::function<void()> onClick) {
    return std::make_unique<QtControlPeer>(*this, kind, std::move(onClick));
}

void FormWindow::SetTabOrder(const std::vector<backend::ControlPeer*>& order) {
    std::vector<QWidget*> widgets;
    for (backend::ControlPeer* p : order) widgets.push_back(static_cast<QtControlPeer*>(p)->Widget());
    // Qt links the widgets in pairs: A, B, C gives A to B, then B to C. Fewer than two need no
    // link.
    for (std::size_t i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

// The form's device context ---------------------------------------------------------------------

QImage FormDeviceContext::Read(const QRect& area) {
    // Only a form with AutoRedraw has pixels to read; otherwise the null image says there are
    // none.
    if (!window_.AutoRedraw()) return {};
    return window_.ReadBacking(area);
}

bool FormDeviceContext::IsSurface() const { return window_.AutoRedraw(); }

void FormDeviceContext::Write(const QImage& pixels, QPoint at) { window_.WriteBacking(pixels, at); }

bool FormDeviceContext::CopyOnServer(const ServerSource& source, const QRect& area, QPoint at) {
    return window_.CopyOnServer(source, area, at);
}

void FormDeviceContext::CopiedScreen(const QRect& area) { window_.CopiedScreen(area); }
