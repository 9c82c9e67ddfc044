// SPDX-License-Identifier: MIT
#include "winapi/gdi32.h"

#include "DeviceContext.h"

#include <QPainter>

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (rop != SRCCOPY || cx <= 0 || cy <= 0) return FALSE;
    DeviceContext* target = DeviceContext::From(hdc);
    DeviceContext* source = DeviceContext::From(hdcSrc);
    if (!target || !source) return FALSE;
    QImage* surface = target->Surface();
    if (!surface) return FALSE;

    if (x == 0 && y == 0 && source->ReadInto(*surface, QRect(x1, y1, cx, cy))) {
        target->Changed(surface->rect());
        if (source->IsScreen()) target->CopiedScreen(surface->rect());
        return TRUE;
    }
    // Only what lies inside both surfaces is copied, however large the request.
    const QRect request(x1, y1, cx, cy);
    const QImage pixels = source->Read(request);
    if (pixels.isNull()) return FALSE;
    const QPoint offset = QPoint(x1, y1) - QPoint(std::max(x1, 0), std::max(y1, 0));
    const QPoint at = QPoint(x, y) - offset;
    const QRect area = QRect(at, pixels.size()) & surface->rect();
    if (area.isEmpty()) return TRUE;
    QPainter p(surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft(), pixels, area.translated(-at));
    p.end();
    target->Changed(area);
    if (source->IsScreen()) target->CopiedScreen(area);
    return TRUE;
}
