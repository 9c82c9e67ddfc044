// SPDX-License-Identifier: MIT
#pragma once
// A form's window on Qt: a top-level QWidget, its backing image, the device context over that
// image, the panels over the other monitors, and the controls' widgets. What is particular to
// a window system it asks of that system's part (WindowSystem).
#include "Backing.h"
#include "DeviceContext.h"
#include "MonitorPanels.h"
#include "WindowSystem.h"
#include "backend/Window.h"
#include "qtbackend/QtImage.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <vector>

class FormWidget;
class QtBackend;
class QtWindow;

// The device context of a form: its backing image.
class FormDeviceContext : public DeviceContext {
public:
    explicit FormDeviceContext(QtWindow& window) : window_(window) {}
    QImage Read(const QRect& area) override;
    bool IsSurface() const override;
    void Write(const QImage& pixels, QPoint at) override;
    bool CopyKept(const KeptPixels& source, const QRect& area, QPoint at) override;
    void CopiedScreen(const QRect& area) override;

private:
    QtWindow& window_;
};

class QtWindow : public backend::Window, private backend::Canvas, private BackingWindow, private CoverForm {
public:
    QtWindow(QtBackend& backend, backend::WindowEvents& events);
    ~QtWindow() override;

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

    // For the widget, the device context, the panels and the controls.
    backend::WindowEvents& events;
    QWidget& Widget() const override;
    bool AutoRedraw() const { return autoRedraw_; }
    qreal Dpr() const override;
    // The backing image, sized to the window, keeping what it held.
    void EnsureBacking();
    QImage ReadBacking(const QRect& area);
    void WriteBacking(const QImage& pixels, QPoint at);
    bool CopyKept(const KeptPixels& source, const QRect& area, QPoint at);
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
    const BackdropFills& Fills() const override { return backdropFills_; }

private:
    // For a cover.
    backend::WindowEvents& Events() override { return events; }
    const std::string& Caption() const override { return caption_; }
    // The backing, as the form's canvas.
    void FillBox(backend::Rect box, backend::Rgb color, backend::Pen pen) override;
    void DrawImage(const backend::Image& image, backend::Rect target) override;

    bool FullScreen() const { return style_.coversScreen; }
    bool InHost() const;
    QRect BackingRect() const;
    void NoteWholeFill(const QColor& color, backend::Pen pen);
    void FillWithBackdrop(const QRect& grown);
    bool BackingMayBeKept() const;
    void ApplyWindowFlags();
    void KeepSize(QSize size);
    QSize DevicePixelSize() const;

    QtBackend& backend_;
    std::unique_ptr<FormWidget> widget_;
    backend::WindowStyle style_;
    bool covers_ = false;  // CoverScreen was called
    bool autoRedraw_ = false;
    ::Backing* backing_ = nullptr;  // kept while AutoRedraw is on: ownBacking_, or the cover's image
    std::unique_ptr<::Backing> ownBacking_;
    std::unique_ptr<Cover> cover_;  // a full-screen form that the window system's part shows itself
    std::string caption_;
    QColor backColor_;
    std::shared_ptr<const QtImage> picture_;  // the background picture
    std::unique_ptr<FormDeviceContext> dc_;
    std::vector<QWidget*> controls_;
    mutable qreal dpr_ = 1.0;
    mutable unsigned dprGeneration_ = 0;
    mutable QSize sizeFrom_;  // the logical size that deviceSize_ was reckoned from, at sizeDpr_
    mutable qreal sizeDpr_ = 0.0;
    mutable QSize deviceSize_;
    bool desktopBackdrop_ = false;
    BackdropFills backdropFills_;
    std::unique_ptr<MonitorPanels> panels_;     // gone before the widget
    std::unique_ptr<WindowSystem::Hold> hold_;  // while a full-screen form shows; gone before its windows
};
