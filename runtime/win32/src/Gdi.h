// SPDX-License-Identifier: MIT
#pragma once
// GDI's side of the backend's geometry and drawing, the same for a backing image, a paint and
// a monitor's panel.
#include "backend/Canvas.h"
#include "win32backend/Win32Image.h"
#include "winapi/WinTypes.h"

RECT ToRect(backend::Rect r);
COLORREF ToColorRef(backend::Rgb color);

// The whole rectangle in one colour.
void FillSolid(HDC dc, const RECT& area, COLORREF color);
// Filled boxes and pictures on a device context.
void FillBoxOn(HDC dc, backend::Rect box, backend::Rgb color, backend::Pen pen);
void DrawImageOn(HDC dc, const Win32Image& image, backend::Rect target);

// A device context as a form's canvas.
class DcCanvas : public backend::Canvas {
public:
    explicit DcCanvas(HDC dc) : dc_(dc) {}
    void FillBox(backend::Rect box, backend::Rgb color, backend::Pen pen) override { FillBoxOn(dc_, box, color, pen); }
    void DrawImage(const backend::Image& image, backend::Rect target) override {
        DrawImageOn(dc_, static_cast<const Win32Image&>(image), target);
    }

private:
    HDC dc_;
};
