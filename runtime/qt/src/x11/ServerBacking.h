// SPDX-License-Identifier: MIT
#pragma once
// A form's backing image kept by the X server, in a pixmap of the window's size: what is drawn
// into it, and what it shows on the window, never passes through the program. A picture is
// sent to the server once, at the size it is drawn at, and a frame is then one copy on the
// server, of the picture onto the window. The pixmap gets the pictures later, at most a
// second later, or as soon as anything else needs it: then only the parts of each picture that
// the next one does not cover are copied, two thin strips a frame where the picture moves by a
// few pixels. Filled boxes are the server's own raster operations (the mask pen is GXand), and
// the desktop comes into the pixmap as a copy from the root window.
//
// Only for a window whose visual is true colour with 8 bits a channel (red in the high byte of
// a 32-bit pixel, the server's byte order the program's); elsewhere Create gives null and the
// form keeps its backing in memory of its own.
#include "Backing.h"
#include "WindowWatch.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class ServerBacking : public Backing {
public:
    // A pixmap of `size` for `window`, which must have its native window; its content is
    // undefined. Null when the window's visual is not one the pixmap can serve.
    static std::unique_ptr<ServerBacking> Create(xcb_connection_t* c, BackingWindow& window, QSize size);
    ~ServerBacking() override;
    ServerBacking(const ServerBacking&) = delete;
    ServerBacking& operator=(const ServerBacking&) = delete;

    QSize Size() const override { return size_; }
    // A new pixmap takes `fill` too, unless the first thing drawn covers it all.
    void Resize(QSize size, const QColor& fill) override;
    void Fill(const QRect& area, const QColor& color, backend::Pen pen) override;
    void Draw(const QtImage& image, const QRect& target) override;
    void Write(const QImage& pixels, QPoint at) override;
    bool Copy(const KeptPixels& source, const QRect& area, QPoint at) override;
    QImage Read(const QRect& area) override;
    std::shared_ptr<const QtImage> Snapshot() override;
    void Paint(const QRegion& logicalArea) override;
    bool PaintsOnScreen() const override { return true; }

private:
    ServerBacking(xcb_connection_t* c, BackingWindow& window, xcb_window_t root, std::uint8_t depth);
    // The window's own id (QWidget::winId() can still name one that a change of flags
    // replaced); none before it has one.
    xcb_window_t WindowId() const;
    // The window's id while it is shown and exposed; none otherwise. Asked at every frame, it is
    // looked up again only after the window was shown, hidden, exposed or made anew.
    xcb_window_t ShownWindow();
    // Shows `area` (device pixels) of the pixmap on the window, once it shows.
    void Changed(const QRect& area);
    void Present(xcb_window_t window, std::span<const QRect> area);
    xcb_pixmap_t PictureOnServer(const QtImage& image, QSize size);
    void Upload(xcb_drawable_t target, QSize targetSize, const QImage& pixels, QPoint at);

    xcb_connection_t* c_;
    BackingWindow& window_;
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

    WindowWatch watch_;
    xcb_window_t shownWindow_ = XCB_WINDOW_NONE;
};
