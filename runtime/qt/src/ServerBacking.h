// SPDX-License-Identifier: MIT
#pragma once
// A form's backing image kept by the X server, in a pixmap of the window's size: what is drawn
// into it, and what it shows on the window, never passes through the program. A picture is
// sent to the server once, at the size it is drawn at, and a frame is then one copy on the
// server, of the picture onto the window. The pixmap gets the pictures later, at most a
// second later, or as soon as anything else needs it: then only the parts of each picture that
// the later ones do not cover are copied, two thin strips a frame where the picture moves by a
// few pixels. Filled boxes are the server's own raster operations (the mask pen is GXand), and
// the desktop comes into the pixmap as a copy from the root window.
//
// Only for a window whose visual is true colour with 8 bits a channel (red in the high byte of
// a 32-bit pixel, the server's byte order the program's); elsewhere Create gives null and the
// form keeps its backing in memory of its own.
#include "backend/Canvas.h"
#include "qtbackend/QtImage.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

// Pixels that the X server has: a drawable of that size, whether the windows on it count (they
// do for the screen as the user sees it), and where a copy's (0, 0) lies on it.
struct ServerSource {
    xcb_drawable_t drawable;
    QSize size;
    bool includeInferiors;
    QPoint origin;
};

class ServerBacking {
public:
    // A pixmap of `size` for `window`, its content undefined; null when the window's visual is
    // not one the pixmap can serve.
    static std::unique_ptr<ServerBacking> Create(xcb_connection_t* c, xcb_window_t window, QSize size);
    ~ServerBacking();
    ServerBacking(const ServerBacking&) = delete;
    ServerBacking& operator=(const ServerBacking&) = delete;

    QSize Size() const { return size_; }
    // Makes the pixmap `size`, keeping what it held; the rest takes `fill`. A new pixmap takes
    // it too, unless the first thing drawn covers it all.
    void Resize(QSize size, const QColor& fill);

    void Fill(const QRect& area, const QColor& color, backend::Pen pen);
    // Draws the picture scaled into `target`, and shows it on `window` at once unless that is
    // none (a window not shown yet).
    void Draw(const QtImage& image, const QRect& target, xcb_window_t window);
    void Write(const QImage& pixels, QPoint at);
    void Copy(const ServerSource& source, const QRect& area, QPoint at);
    QImage Read(const QRect& area) const;
    // A copy of the whole pixmap, kept by the server; its pixels are read back only if asked.
    std::shared_ptr<const QtImage> Snapshot() const;

    // Shows `area` (device pixels) of the pixmap on `window`, at the same place.
    void Present(xcb_window_t window, const QRegion& area);

private:
    ServerBacking(xcb_connection_t* c, xcb_window_t root, std::uint8_t depth);
    xcb_pixmap_t PictureOnServer(const QtImage& image, QSize size);
    void Upload(xcb_drawable_t target, QSize targetSize, const QImage& pixels, QPoint at);

    xcb_connection_t* c_;
    xcb_window_t root_;
    std::uint8_t depth_;
    QSize size_;
    xcb_pixmap_t pixmap_ = 0;
    xcb_gcontext_t gc_ = 0;        // no graphics exposures: a copy sends no event back
    xcb_gcontext_t screenGc_ = 0;  // copies that take the windows on the source too
    xcb_gcontext_t fillGc_ = 0;    // filled boxes, its function the pen's
    bool unfilled_ = false;        // the pixmap is new: fill it before anything but a whole cover
    QColor fill_;

    QRect Whole() const { return QRect(QPoint(0, 0), size_); }
    void FillBox(xcb_pixmap_t pixmap, const QRect& box, const QColor& color, backend::Pen pen);
    void FillWhole(xcb_pixmap_t pixmap, QSize size, const QColor& color);
    void FillIfNew();
    void Settle();  // the fill, and the pictures still to go in, done

    // Pictures shown on the window but not yet in the pixmap, in the order they were drawn.
    struct Pending {
        xcb_pixmap_t picture;
        QRect target;
    };
    std::vector<Pending> pending_;
    void PutPendingInPixmap();

    // The pictures drawn lately, on the server at the size they were drawn at.
    struct Picture {
        std::uint64_t image;
        QSize size;
        xcb_pixmap_t pixmap;
    };
    std::vector<Picture> pictures_;
};
