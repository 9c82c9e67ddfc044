// SPDX-License-Identifier: MIT
#pragma once
// What an HDC stands for on Linux: a form's backing image, which can be drawn into, or the
// screen, which can be read. A block copy between them is the window system's own where it
// keeps both, and goes through the program's memory elsewhere.
#include "Backing.h"
#include "winapi/WinTypes.h"

#include <QImage>
#include <QRect>

#include <optional>

class DeviceContext {
public:
    DeviceContext();
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // As a source: the pixels of `area`, clipped to the context; null when there are none.
    virtual QImage Read(const QRect& area) = 0;
    // As a source: where the window system keeps the pixels, when it does.
    virtual std::optional<KeptPixels> Kept() { return std::nullopt; }
    // As a source: true for the screen's (the desktop's) context.
    virtual bool IsScreen() const { return false; }

    // As a target: true when it can be drawn into.
    virtual bool IsSurface() const { return false; }
    // Draws `pixels` at `at`, clipped; what changed shows.
    virtual void Write(const QImage& pixels, QPoint at) {
        (void)pixels;
        (void)at;
    }
    // Has the window system copy `area` of `source` to `at`; false, nothing drawn, when it
    // cannot.
    virtual bool CopyKept(const KeptPixels& source, const QRect& area, QPoint at) {
        (void)source;
        (void)area;
        (void)at;
        return false;
    }
    // The screen's pixels were copied to `area` (device pixels, perhaps beyond this context).
    virtual void CopiedScreen(const QRect& area) { (void)area; }

    HDC Handle() { return reinterpret_cast<HDC>(this); }
    // The live context behind a handle; null for an unknown or released handle.
    static DeviceContext* From(HDC hdc);
};
