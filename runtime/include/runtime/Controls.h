// SPDX-License-Identifier: MIT
#pragma once
// The controls a form holds: command button, label, picture box, image, timer, and arrays of
// them. A control is a member of its form, created in the form's constructor with a reference
// to it; its position and size are in twips of the form. A form wires its handlers to the
// callbacks (OnClick, OnTimer) next to the control's design-time settings.
#include "runtime/Color.h"
#include "runtime/Font.h"
#include "runtime/Picture.h"
#include "runtime/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Form;

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    void Move(Single left, Single top, Single width, Single height);
    Single Width() const;
    Single Height() const;
    void SetVisible(bool visible);
    bool Visible() const;
    void SetTabIndex(int index);
    void SetBackColor(OLE_COLOR color);
    void SetForeColor(OLE_COLOR color);
    void SetFont(const Font& font);

protected:
    struct Impl;
    // The control's settings and its peer in the window, made by the kind of control.
    explicit Control(std::unique_ptr<Impl> impl);

    friend struct ControlAccess;  // the runtime's way in
    std::unique_ptr<Impl> d_;
};

class CommandButton : public Control {
public:
    explicit CommandButton(Form& form);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetGraphicalStyle(bool graphical);  // the face painted in the background colour
    std::function<void()> OnClick;
};

inline constexpr int vbTransparent = 0;
inline constexpr int vbOpaque = 1;

class Label : public Control {
public:
    explicit Label(Form& form);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetBackStyle(int style);  // vbTransparent or vbOpaque (the default)
};

class PictureBox : public Control {
public:
    explicit PictureBox(Form& form);
    void SetPicture(const Picture& picture);
    Picture GetPicture() const;
    // On: the box takes its picture's size at one device pixel per picture pixel (a picture box
    // has no border).
    void SetAutoSize(bool on);
};

// The Image control; it only holds and shows a picture.
class ImageBox : public Control {
public:
    explicit ImageBox(Form& form);
    void SetPicture(const Picture& picture);
    Picture GetPicture() const;
    void SetStretch(bool on);
};

// Raises OnTimer every Interval milliseconds, from its creation on. Ticks are handled like any
// other event: inside an event pump or the runtime's loop.
class Timer {
public:
    explicit Timer(Form& form);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    void SetInterval(int milliseconds);  // 0 stops it
    int Interval() const;
    std::function<void()> OnTimer;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A control array: members 0 .. count-1 addressed with a 16-bit index; another index raises
// run-time error 9 (Subscript out of range).
template <class C>
class ControlArray {
public:
    ControlArray(Form& form, int count) {
        for (int i = 0; i < count; ++i) members_.push_back(std::make_unique<C>(form));
    }
    C& operator()(Integer index) { return *members_.at(CheckedIndex(index)); }
    const C& operator()(Integer index) const { return *members_.at(CheckedIndex(index)); }
    int Count() const { return static_cast<int>(members_.size()); }

private:
    std::size_t CheckedIndex(Integer index) const;
    std::vector<std::unique_ptr<C>> members_;
};

[[noreturn]] void RaiseSubscriptOutOfRange();

template <class C>
std::size_t ControlArray<C>::CheckedIndex(Integer index) const {
    if (index.Value() < 0 || index.Value() >= Count()) RaiseSubscriptOutOfRange();
    return static_cast<std::size_t>(index.Value());
}
