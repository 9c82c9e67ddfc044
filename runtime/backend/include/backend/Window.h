// SPDX-License-Identifier: MIT
#pragma once
// A form's window, as the backend makes it: a top-level window with a persistent backing
// image and the controls on it. Positions are device pixels: of the screen for the window, of
// the window's client area for its controls and its events.
#include "backend/Canvas.h"
#include "backend/Image.h"
#include "runtime/Font.h"
#include "runtime/NativeWindow.h"
#include "winapi/WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace backend {

struct WindowStyle {
    bool borderless = false;  // no title bar, no frame
    bool showInTaskbar = true;
    bool coversScreen = false;  // maximised and borderless: the whole screen, above all else
};

// What the window tells its form. The runtime runs the form's handlers from here, so a
// backend calls these from its event dispatch and never expects an exception out of them.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    // button: 1 left, 2 right, 4 middle, 0 any other (the wheel among them); buttons: those
    // held; shift: 1 Shift, 2 Ctrl, 4 Alt.
    virtual void MouseDown(int button, int shift, double x, double y) = 0;
    virtual void MouseMove(int buttons, int shift, double x, double y) = 0;
    // keyCode: Windows' virtual-key code (letters and digits as their upper-case characters).
    virtual void KeyDown(int keyCode, int shift) = 0;
    // The window must be drawn while the backing image is off: draw on `window`, which the
    // backend has filled with the background colour and picture, under the controls.
    virtual void Paint(Canvas& window) = 0;
    // A request to close the window: the window manager's, or the host's window went away.
    virtual void CloseRequested() = 0;
};

enum class ControlKind { CommandButton, Label, PictureBox, Image };

class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void SetGeometry(Rect area) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetColors(Rgb back, Rgb fore) = 0;
    virtual void SetFont(const Font& font) = 0;  // an empty name: the default font
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetGraphical(bool graphical) = 0;  // a button's face in its back colour
    virtual void SetOpaque(bool opaque) = 0;        // a label's background
    // At its own size from the top-left corner, or stretched over the control; null: none.
    virtual void SetPicture(std::shared_ptr<const Image> picture, bool stretch) = 0;
    // Takes the keyboard focus within its window (a control that can take it).
    virtual void Focus() = 0;
};

class Window {
public:
    virtual ~Window() = default;

    // The native window, made (hidden) at the latest by this call.
    virtual NativeWindow Handle() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetIcon(std::shared_ptr<const Image> icon) = 0;
    virtual void SetBackColor(Rgb color) = 0;
    virtual void SetStyle(const WindowStyle& style) = 0;
    // Places the window; until then the system places it.
    virtual void SetGeometry(Rect area) = 0;
    virtual void SetClientSize(Size size) = 0;
    virtual Size ClientSize() const = 0;
    // Covers the screen, or the host's window when running in one; call after SetStyle.
    virtual void CoverScreen() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;

    // The persistent backing image, while on: what is drawn into it goes to the window, which
    // shows it and repaints from it; it keeps its content when the window changes size.
    virtual void SetAutoRedraw(bool on) = 0;
    virtual Canvas& Backing() = 0;
    virtual HDC BackingDC() = 0;  // a device context that draws into the backing
    virtual std::shared_ptr<const Image> CopyOfBacking() = 0;
    // The window's background picture, shown under what a paint handler draws.
    virtual void SetBackgroundPicture(std::shared_ptr<const Image> picture) = 0;

    // onClick: for buttons, called on a click (the mouse, Enter or Space).
    virtual std::unique_ptr<ControlPeer> MakeControl(ControlKind kind, std::function<void()> onClick) = 0;
    // The order in which Tab moves the focus among the focusable controls.
    virtual void SetTabOrder(const std::vector<ControlPeer*>& order) = 0;
};

}  // namespace backend
