// SPDX-License-Identifier: MIT
#pragma once
// A form: a top-level window with a persistent backing image, drawing in twips, and events.
//
// A form of the system derives from Form, creates its controls as members with their
// design-time settings in its constructor, and overrides the handlers it answers. Handlers run
// one at a time on the one thread, inside LoadForm, Show, PumpEvents, ShowMessage or the
// runtime's own loop; a run-time error or EndProgram in one never crosses the window system's
// dispatch.
//
// Units: every position and size is in twips. The backing image has one image pixel per device
// pixel, so a snapshot of the screen fits it one to one.
#include "runtime/Color.h"
#include "runtime/Picture.h"
#include "runtime/Types.h"
#include "winapi/WinTypes.h"

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

inline constexpr int vbCopyPen = 13;  // the default pen: the pen colour replaces the pixel
inline constexpr int vbMaskPen = 9;   // the pixel becomes pixel AND pen colour

inline constexpr int vbBSNone = 0;
inline constexpr int vbFixedSingle = 1;

inline constexpr int vbNormal = 0;  // window states
inline constexpr int vbMaximized = 2;

enum class LineForm { FilledBox };  // Line ... , BF

inline constexpr int vbFormControlMenu = 0;  // unload modes of Form_QueryUnload
inline constexpr int vbAppTaskManager = 3;

class Form {
public:
    explicit Form(const std::string& name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Design-time settings.
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetBorderStyle(int style);  // vbBSNone: no title bar, no frame
    int BorderStyle() const;
    void SetShowInTaskbar(bool show);
    bool ShowInTaskbar() const;
    void SetControlBox(bool box);  // max/min buttons and system menu
    void SetIcon(const Picture& icon);
    Picture Icon() const;
    void SetFillColor(OLE_COLOR color);
    OLE_COLOR FillColor() const;
    void SetBackColor(OLE_COLOR color);
    // Places the form at (left, top) of the screen; without it the system places the form.
    void Move(Single left, Single top, Single width, Single height);
    void SetClientSize(Single width, Single height);

    Single Width() const;
    Single Height() const;

    // Lifecycle. LoadForm creates the window hidden and runs Form_Load; Show loads if needed,
    // shows modeless and returns at once.
    void Load();
    void Show();
    void Hide();
    void Maximize();          // a borderless form then covers the whole screen
    int WindowState() const;  // vbNormal, or vbMaximized once maximised
    bool IsLoaded() const;
    bool IsVisible() const;
    HWND hWnd();  // the native window

    // Drawing.
    void SetAutoRedraw(bool on);
    bool AutoRedraw() const;
    HDC hdc();        // draws into the backing image while AutoRedraw is on
    Picture Image();  // the backing image's present content
    void SetPicture(const Picture& picture);
    Picture GetPicture() const;
    void SetDrawMode(int mode);
    int DrawMode() const;
    void SetForeColor(OLE_COLOR color);
    OLE_COLOR ForeColor() const;
    // The filled box from (x1, y1) to (x2, y2), outline and filling in ForeColor under DrawMode.
    void Line(Single x1, Single y1, Single x2, Single y2, LineForm form);
    // The whole picture scaled into the rectangle: a plain opaque copy, whatever DrawMode.
    void DrawPicture(const Picture& picture, Single x, Single y, Single width, Single height);

protected:
    virtual void Form_Load() {}
    virtual void Form_MouseDown(Integer button, Integer shift, Single x, Single y);
    virtual void Form_MouseMove(Integer button, Integer shift, Single x, Single y);
    virtual void Form_KeyDown(Integer keyCode, Integer shift);
    virtual void Form_Paint() {}
    // A request to close the window; setting cancel to True keeps the form loaded.
    virtual void Form_QueryUnload(Integer& cancel, Integer unloadMode);

private:
    struct Impl;
    friend struct FormAccess;  // the runtime's way in: the window, the handlers
    std::unique_ptr<Impl> d_;
};

// The runtime's loaded-form statement.
void LoadForm(Form& form);

// The program-wide instance of form class F, created on first use and kept until the program
// ends. A form's accessor (frmSaver()) returns this.
template <class F>
F& FormInstance();

Form* FindFormInstance(std::type_index form);
void KeepFormInstance(std::type_index form, Form* instance);

template <class F>
F& FormInstance() {
    if (Form* f = FindFormInstance(typeid(F))) return static_cast<F&>(*f);
    auto* f = new F();
    KeepFormInstance(typeid(F), f);
    return *f;
}
