// SPDX-License-Identifier: MIT
#pragma once
// A form's window on Qt: a top-level QWidget, its backing image (kept by the X server where it
// can be), the device context over that image, the panels over the other monitors, and the
// controls' widgets.
#include "DeviceContext.h"
#include "MonitorPanels.h"
#include "ServerBacking.h"
#include "backend/Window.h"
#include "qtbackend/QtImage.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <vector>

class FormWidget;
class FormWindow;
class QtBackend;
class ScreenHold;

// The device context of a form: its backing image.
class FormDeviceContext : public DeviceContext {
public:
    explicit FormDeviceContext(FormWindow& window) : window_(window) {}
    QImage Read(const QRect& area) override;
    bool IsSurface() const override;
    void Write(const QImage& pixels, QPoint at) override;
    bool CopyOnServer(const ServerSource& source, const QRect& area, QPoint at) override;
    void CopiedScreen(const QRect& area) override;

private:
    FormWindow& window_;
};

class FormWindow : public backend::Window, private backend::Canvas {
public:
    FormWindow(QtBackend& backend, backend::WindowEvents& events);
    ~FormWindow() override;

    NativeWindow Handle() override;
    void SetCaption(const std::string& caption) override;
    void SetIcon(std::shared_ptr<const backend::Image> icon) override;
    void SetBackColor(backend::Rgb color) override;
    void SetStyle(const backend::WindowStyle& style) override;
    void SetGeometry(backend::Rect area) override;
    void SetClientSize(backend::Size size) override;
    backend::Size ClientSize() const override;
    void CoverScreen() override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    void SetAutoRedraw(bool on) override;
    backend::Canvas& Backing() override { return *this; }
    HDC BackingDC() override;
    std::shared_ptr<const backend::Image> CopyOfBacking() override;
    void SetBackgroundPicture(std::shared_ptr<const backend::Image> picture) override;
    std::unique_ptr<backend::ControlPeer> MakeControl(backend::ControlKind kind,
                                                      std::function<void()> onClick) override;
    void SetTabOrder(const std::vector<backend::ControlPeer*>& order) override;

    // For the widget, the device context and the controls.
    backend::WindowEvents& events;
    QWidget* Widget() const;
    bool AutoRedraw() const { return autoRedraw_; }
    qreal Dpr() const;
    // The backing image, sized to the window, keeping what it held: kept by the X server where
    // it can be, in memory of our own elsewhere.
    void EnsureBacking();
    QImage ReadBacking(const QRect& area);
    void WriteBacking(const QImage& pixels, QPoint at);
    bool CopyOnServer(const ServerSource& source, const QRect& area, QPoint at);
    // Shows a changed area (device pixels) of the backing on the window.
    void BackingChanged(const QRect& deviceArea);
    // Paints the window: the backing image, or the background and then the form's Paint.
    void PaintWindow(QWidget& widget, const QRegion& logicalArea);
    void Resized();
    void ScreenChanged();
    // The controls' widgets, children of the window's; a control goes before its window.
    void AddControl(QWidget* control);
    void ForgetControl(QWidget* control);

    // The backdrop: `area` of the backing now holds the desktop, copied from the screen's
    // context. A copy of the whole desktop starts a backdrop; the fills of the whole backing
    // that follow are kept, so that desktop the window did not cover yet (where a host's window
    // grows, other monitors) can be given the same look.
    void CopiedScreen(const QRect& deviceArea);
    bool HasDesktopBackdrop() const { return desktopBackdrop_; }
    const MonitorPanels::Fills& BackdropFills() const { return backdropFills_; }
    QRect BackingRect() const;

private:
    // The backing, as the form's canvas.
    void FillBox(backend::Rect box, backend::Rgb color, backend::Pen pen) override;
    void DrawImage(const backend::Image& image, backend::Rect target) override;

    bool FullScreen() const { return style_.coversScreen; }
    void NoteWholeFill(const QColor& color, backend::Pen pen);
    void FillWithBackdrop(QImage& image) const;
    bool MayKeepBackingOnServer() const;
    void ApplyWindowFlags();
    QRegion ToDevice(const QRegion& logicalArea) const;
    xcb_window_t NativeId() const;
    QSize DevicePixelSize() const;

    QtBackend& backend_;
    std::unique_ptr<FormWidget> widget_;
    backend::WindowStyle style_;
    bool covers_ = false;  // CoverScreen was called
    bool autoRedraw_ = false;
    // Device pixels, kept while AutoRedraw is on: by the X server, or else in backing_.
    std::unique_ptr<ServerBacking> server_;
    QImage backing_;
    QColor backColor_;
    std::shared_ptr<const QtImage> picture_;  // the background picture
    std::unique_ptr<FormDeviceContext> dc_;
    std::vector<QWidget*> controls_;
    mutable qreal dpr_ = 1.0;
    mutable unsigned dprGeneration_ = 0;
    bool desktopBackdrop_ = false;
    MonitorPanels::Fills backdropFills_;
    std::unique_ptr<MonitorPanels> panels_;  // gone before the widget
    std::vector<xcb_window_t> HeldWindows() const;
    std::unique_ptr<ScreenHold> hold_;  // while a full-screen form shows; gone before its windows
};
