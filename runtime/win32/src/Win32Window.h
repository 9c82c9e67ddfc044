// SPDX-License-Identifier: MIT
#pragma once
// A form's window on Windows: a top-level window of the form class, its backing image (a DIB
// section in a memory DC: the form's hdc), and the controls on it. Buttons are child windows;
// labels and pictures are drawn by the window itself, over what the form paints.
#include "MonitorPanels.h"
#include "backend/Window.h"
#include "win32backend/Dib.h"
#include "win32backend/Win32Image.h"

#include <memory>
#include <vector>

class Win32Backend;
class Win32ControlPeer;

class Win32Window : public backend::Window, private backend::Canvas {
public:
    Win32Window(Win32Backend& backend, backend::WindowEvents& events);
    ~Win32Window() override;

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

    // For the controls.
    HWND Hwnd() const { return hwnd_; }
    Win32Backend& Backend() const { return backend_; }
    void Forget(Win32ControlPeer* control);
    void Redraw(backend::Rect area);
    // Tab and Shift+Tab from a button: the focus goes to the next visible one in the order.
    void MoveFocus(Win32ControlPeer* from, bool backwards);

    // For its window procedure.
    LRESULT OnMessage(HWND window, UINT message, WPARAM w, LPARAM l);

private:
    void Paint();
    void PaintWithoutBacking(HDC target, const RECT& area);

    void FillBox(backend::Rect box, backend::Rgb color, backend::Pen pen) override;
    void DrawImage(const backend::Image& image, backend::Rect target) override;

    Dib& EnsureBacking();  // sized to the client area, keeping what it held
    // What was drawn into the backing there, onto the window: copied at once while it shows,
    // else painted when it does.
    void ShowBacking(backend::Rect area);
    void ApplyStyle();
    // The client area's size and the visibility, read again whenever they may have changed.
    void NoteGeometry();
    // Over the primary monitor, with panels over the others.
    void PlaceOverMonitors();

    Win32Backend& backend_;
    backend::WindowEvents& events_;
    HWND hwnd_ = nullptr;
    HDC windowDc_ = nullptr;  // the window's own (CS_OWNDC)
    backend::WindowStyle style_;
    bool autoRedraw_ = false;
    bool covers_ = false;  // CoverScreen was called
    backend::Size clientSize_;
    bool visible_ = false;
    Dib backing_;
    Backdrop backdrop_;
    std::unique_ptr<MonitorPanels> panels_;  // of a full-screen form; gone before the window
    COLORREF backColor_ = RGB(240, 240, 240);
    std::shared_ptr<const Win32Image> picture_;
    std::shared_ptr<const Win32Image> icon_;
    std::vector<Win32ControlPeer*> controls_;  // in the order they were made
    std::vector<Win32ControlPeer*> tabOrder_;
};
