// SPDX-License-Identifier: MIT
#pragma once
// What an HDC stands for on Linux. A context is either
// a surface that can be drawn on (a form's backing image) or a source of pixels (the screen).
#include "winapi/WinTypes.h"

#include <QImage>
#include <QRect>

class DeviceContext {
public:
    DeviceContext();
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // The pixels of `area`, clipped to the context; null when there are none.
    virtual QImage Read(const QRect& area) = 0;
    // The drawable image, or null for a read-only context.
    virtual QImage* Surface() { return nullptr; }
    // Called after `area` of Surface() has been drawn on.
    virtual void Changed(const QRect& area) { (void)area; }
    // The pixels of a context that shows the screen (the desktop's) were copied to `area`.
    virtual bool IsScreen() const { return false; }
    virtual void CopiedScreen(const QRect& area) { (void)area; }
    // Writes the pixels of `area` straight into `surface` at (0, 0) when that is all of both
    // this context and the surface, and the context can; false, the surface untouched, when not.
    virtual bool ReadInto(QImage& surface, const QRect& area) {
        (void)surface;
        (void)area;
        return false;
    }

    HDC Handle() { return reinterpret_cast<HDC>(this); }
    // The live context behind a handle; null for an unknown or released handle.
    static DeviceContext* From(HDC hdc);
};
