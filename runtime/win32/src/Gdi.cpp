// SPDX-License-Identifier: MIT
#include "Gdi.h"

RECT ToRect(backend::Rect r) { return RECT{r.x, r.y, r.Right(), r.Bottom()}; }

COLORREF ToColorRef(backend::Rgb color) { return static_cast<COLORREF>(color & 0x00FFFFFF); }

void FillSolid(HDC dc, const RECT& area, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

// The pen's mix mode over every pixel of the box, once: no outline of its own.
void FillBoxOn(HDC dc, backend::Rect box, backend::Rgb color, backend::Pen pen) {
    HBRUSH brush = CreateSolidBrush(ToColorRef(color));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const int oldMode = SetROP2(dc, static_cast<int>(pen));
    // Without a pen the filling leaves out the right and bottom edges: one more on each.
    Rectangle(dc, box.x, box.y, box.Right() + 1, box.Bottom() + 1);
    SetROP2(dc, oldMode);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void DrawImageOn(HDC dc, const Win32Image& image, backend::Rect target) {
    const Dib& scaled = image.ScaledTo({target.width, target.height});
    if (scaled.IsNull()) return;
    BitBlt(dc, target.x, target.y, target.width, target.height, scaled.Dc(), 0, 0, SRCCOPY);
}
