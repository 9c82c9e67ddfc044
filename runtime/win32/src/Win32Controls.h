// SPDX-License-Identifier: MIT
#pragma once
// The controls on Windows. A command button is an owner-drawn child window: flat in its face
// colour with a two-pixel raised edge, sunken while pressed, and a dotted focus mark; Enter
// clicks it as Space does, and Tab moves on. Labels, picture boxes and images have no window:
// their form draws them over what it paints.
#include "backend/Window.h"
#include "win32backend/Win32Image.h"

#include <functional>
#include <memory>
#include <string>

class Win32Window;

class Win32ControlPeer : public backend::ControlPeer {
public:
    Win32ControlPeer(Win32Window& window, backend::ControlKind kind, std::function<void()> onClick);
    ~Win32ControlPeer() override;

    void SetGeometry(backend::Rect area) override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return visible_; }
    void SetColors(backend::Rgb back, backend::Rgb fore) override;
    void SetFont(const Font& font) override;
    void SetCaption(const std::string& caption) override;
    void SetGraphical(bool graphical) override;
    void SetOpaque(bool opaque) override;
    void SetPicture(std::shared_ptr<const backend::Image> picture, bool stretch) override;

    HWND Button() const { return button_; }
    void Click();
    void Focus() override;
    // The button's face, for WM_DRAWITEM.
    void DrawButton(const DRAWITEMSTRUCT& item) const;
    // A label or picture, on its form's paint.
    void DrawWindowless(HDC dc) const;

private:
    static LRESULT CALLBACK ButtonProcedure(HWND button, UINT message, WPARAM w, LPARAM l);
    void Redraw();

    Win32Window& window_;
    backend::ControlKind kind_;
    std::function<void()> onClick_;
    HWND button_ = nullptr;
    WNDPROC buttonDefault_ = nullptr;
    backend::Rect area_;
    bool visible_ = true;
    backend::Rgb back_ = 0x00F0F0F0, fore_ = 0;
    HFONT font_ = nullptr;  // our own, or null for the backend's default
    std::string caption_;
    bool opaque_ = true;
    std::shared_ptr<const Win32Image> picture_;
    bool stretch_ = false;
};
