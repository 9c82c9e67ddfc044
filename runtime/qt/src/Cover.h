// SPDX-License-Identifier: MIT
#pragma once
// A full-screen form shown by a window system's part on surfaces of its own, where the part
// does so (Wayland): the form's image over the primary monitor, over each other monitor the
// backdrop (the desktop that monitor showed, under the form's whole-form fills), and every
// press, move and key there handed to the form as if made on it. Where the part covers the
// screen with Qt's windows instead (X11), there is no cover: the form's window and its
// monitor panels do it.
#include "Backing.h"
#include "backend/Canvas.h"
#include "backend/Window.h"

#include <QColor>
#include <QSize>

#include <utility>
#include <vector>

// The fills that make a backdrop: applied in order over the desktop's pixels.
using BackdropFills = std::vector<std::pair<QColor, backend::Pen>>;

// What a cover asks of its form.
class CoverForm {
public:
    virtual ~CoverForm() = default;
    virtual backend::WindowEvents& Events() = 0;
    virtual const std::string& Caption() const = 0;
    virtual const BackdropFills& Fills() const = 0;
};

class Cover {
public:
    virtual ~Cover() = default;
    // The form's image, on the primary monitor: the form's backing. Sized by the form, to
    // PixelSize().
    virtual ::Backing& Image() = 0;
    // The primary monitor's size in device pixels, and device pixels a logical one.
    virtual QSize PixelSize() const = 0;
    virtual qreal Dpr() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
    // The form's image now holds the whole desktop: every other monitor takes its own.
    virtual void TakeDesktop() = 0;
    // The form was filled whole: so is every other monitor's backdrop.
    virtual void Fill(const QColor& color, backend::Pen pen) = 0;
};
