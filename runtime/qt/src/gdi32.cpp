// SPDX-License-Identifier: MIT
// The Linux stand-in of the gdi32 call that the system makes.
#include "winapi/gdi32.h"

#include "DeviceContext.h"

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (rop != SRCCOPY || cx <= 0 || cy <= 0) return FALSE;
    DeviceContext* target = DeviceContext::From(hdc);
    DeviceContext* source = DeviceContext::From(hdcSrc);
    if (!target || !source || !target->IsSurface()) return FALSE;
    // Only what lies inside both is copied, however large the request.
    const QRect request(x1, y1, cx, cy);
    if (const auto server = source->Kept(); server && target->CopyKept(*server, request, QPoint(x, y))) {
        if (source->IsScreen()) target->CopiedScreen(QRect(QPoint(x, y), request.size()));
        return TRUE;
    }
    const QImage pixels = source->Read(request);
    if (pixels.isNull()) return FALSE;
    const QPoint offset = QPoint(x1, y1) - QPoint(std::max(x1, 0), std::max(y1, 0));
    const QPoint at = QPoint(x, y) - offset;
    target->Write(pixels, at);
    if (source->IsScreen()) target->CopiedScreen(QRect(at, pixels.size()));
    return TRUE;
}
