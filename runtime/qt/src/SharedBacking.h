// SPDX-License-Identifier: MIT
#pragma once
// Inside the runtime (Qt and X11): a form's backing image held in memory that the X server
// shares (MIT-SHM), so that a changed area goes to the window with no copy of our own: the
// server reads it straight from the image. Painting the same area through Qt would copy it
// into Qt's own full-window image first, and wait for the server before every paint.
//
// Where the memory cannot be shared (see platform/XShm.h), Create gives null and the form
// paints through Qt.
#include "XShm.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <optional>

class SharedBacking {
public:
    // Shared memory for an image of `size` device pixels, and in `image` the one QImage over
    // it (RGB32, its content undefined). Null, with `image` untouched, when none can be had.
    static std::unique_ptr<SharedBacking> Create(QSize size, QImage& image);
    ~SharedBacking();
    SharedBacking(const SharedBacking&) = delete;
    SharedBacking& operator=(const SharedBacking&) = delete;

    // True while `image` is still the one QImage over the memory. A second share of it makes
    // the next drawing detach it into memory of its own, so hand out copies, never shares.
    bool Holds(const QImage& image) const;
    // Makes `image` the QImage over the memory again, its content kept.
    void Adopt(QImage& image);

    // Puts `area` (device pixels) of the image on `window` at the same place; returns at once.
    void Put(unsigned long window, const QRegion& area);
    // Returns once the server has read every area put so far: call it before drawing into the
    // image, so that a put never shows half of the next drawing.
    void WaitForPuts();

private:
    explicit SharedBacking(std::shared_ptr<XShmSegment> segment);
    std::shared_ptr<XShmSegment> segment_;
    uint32_t gc_ = 0;
    // A round trip sent after the latest put: its reply comes once the server has read it.
    std::optional<xcb_get_input_focus_cookie_t> fence_;
};
