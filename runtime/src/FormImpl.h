// SPDX-License-Identifier: MIT
#pragma once
// Inside the runtime: a form's settings and state, its window from the backend, and the way
// the window's events reach the form's handlers.
#include "backend/Window.h"
#include "runtime/Controls.h"
#include "runtime/Form.h"

#include <memory>
#include <string>
#include <vector>

struct Form::Impl : backend::WindowEvents {
    Impl(Form& owner, std::string name);

    Form& owner;
    std::string name;
    std::string caption;
    std::unique_ptr<backend::Window> window;
    bool loaded = false;
    bool borderless = false;
    bool showInTaskbar = true;
    bool maximized = false;
    bool autoRedraw = false;
    Picture icon;
    Picture picture;  // the background picture
    int drawMode = vbCopyPen;
    OLE_COLOR foreColor = vbButtonText;
    OLE_COLOR fillColor = vbBlack;
    backend::Canvas* paintCanvas = nullptr;  // the window, while Form_Paint runs
    std::vector<Control*> controls;          // in the order the form created them

    void ApplyStyle();
    void ApplyTabOrder();
    // A request to close the form: Form_QueryUnload decides.
    void RequestClose(int unloadMode);
    void Unload();
    void CloseForEnd();  // hides without running a handler

    void MouseDown(int button, int shift, double x, double y) override;
    void MouseMove(int buttons, int shift, double x, double y) override;
    void KeyDown(int keyCode, int shift) override;
    void Paint(backend::Canvas& window) override;
    void CloseRequested() override;
};

// The runtime's way into a form: its state and its protected handlers.
struct FormAccess {
    static Form::Impl& Of(Form& f) { return *f.d_; }
    static const Form::Impl& Of(const Form& f) { return *f.d_; }
    static void Load(Form& f) { f.Form_Load(); }
    static void MouseDown(Form& f, Integer b, Integer s, Single x, Single y) { f.Form_MouseDown(b, s, x, y); }
    static void MouseMove(Form& f, Integer b, Integer s, Single x, Single y) { f.Form_MouseMove(b, s, x, y); }
    static void KeyDown(Form& f, Integer k, Integer s) { f.Form_KeyDown(k, s); }
    static void Paint(Form& f) { f.Form_Paint(); }
    static void QueryUnload(Form& f, Integer& c, Integer m) { f.Form_QueryUnload(c, m); }
};
