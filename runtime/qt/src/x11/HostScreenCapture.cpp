// SPDX-License-Identifier: MIT
#include "qtbackend/x11/HostScreenCapture.h"

#include "HostWindow.h"
#include "Xcb.h"
#include "qtbackend/x11/ZPixmap.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

ReplyPtr<xcb_get_geometry_reply_t> Geometry(xcb_connection_t* c, xcb_drawable_t d) {
    xcb_generic_error_t* e = nullptr;
    return Checked(xcb_get_geometry_reply(c, xcb_get_geometry(c, d), &e), e);
}

std::optional<QPoint> PositionOnRoot(xcb_connection_t* c, xcb_window_t w, xcb_window_t root) {
    xcb_generic_error_t* e = nullptr;
    const auto t = Checked(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), &e), e);
    if (!t) return std::nullopt;
    return QPoint(t->dst_x, t->dst_y);
}

// The pixmap that the window's property `name` names (type PIXMAP, one item), or none.
std::optional<xcb_pixmap_t> PixmapProperty(xcb_connection_t* c, xcb_window_t w, const char* name) {
    const xcb_atom_t atom = InternAtom(c, name, true);
    if (atom == XCB_ATOM_NONE) return std::nullopt;
    xcb_generic_error_t* e = nullptr;
    const auto p = Checked(xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, XCB_ATOM_PIXMAP, 0, 1), &e), e);
    if (!p || p->type != XCB_ATOM_PIXMAP || p->format != 32 || xcb_get_property_value_length(p.get()) < 4)
        return std::nullopt;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(p.get()));
}

// The host's screenshot, or none.
std::optional<xcb_pixmap_t> Screenshot(xcb_connection_t* c, xcb_window_t w) {
    return PixmapProperty(c, w, "_SCREENSAVER_SCREENSHOT");
}

const xcb_screen_t* ScreenOf(xcb_connection_t* c, xcb_window_t root) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root) return it.data;
    return nullptr;
}

// The visual that says where the colours lie: the image's own, else any TrueColor one of its
// depth (a pixmap has no visual; the host made it like its screen).
const xcb_visualtype_t* VisualFor(const xcb_screen_t* screen, std::uint8_t depth, xcb_visualid_t id) {
    const xcb_visualtype_t* sameDepth = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != depth) continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR) continue;
            if (v.data->visual_id == id) return v.data;
            if (!sameDepth) sameDepth = v.data;
        }
    }
    return sameDepth;
}

std::optional<ZPixmapLayout> LayoutFor(xcb_connection_t* c, const xcb_screen_t* screen, std::uint8_t depth,
                                       xcb_visualid_t visual) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    ZPixmapLayout layout;
    bool known = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth != depth) continue;
        layout.bitsPerPixel = f.data->bits_per_pixel;
        layout.scanlinePad = f.data->scanline_pad;
        known = true;
    }
    if (!known) return std::nullopt;
    layout.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    if (const xcb_visualtype_t* v = screen ? VisualFor(screen, depth, visual) : nullptr) {
        layout.redMask = v->red_mask;
        layout.greenMask = v->green_mask;
        layout.blueMask = v->blue_mask;
    } else if (depth != 24 && depth != 32) {
        return std::nullopt;
    }
    return layout;
}

// The pixels of `area` of a drawable, which must lie inside it.
QImage ReadImage(xcb_connection_t* c, const xcb_screen_t* screen, xcb_drawable_t d, const QRect& area) {
    if (area.isEmpty()) return {};
    xcb_generic_error_t* e = nullptr;
    const auto reply = Checked(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, static_cast<std::int16_t>(area.x()),
                                          static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                                          static_cast<std::uint16_t>(area.height()), ~0u),
                            &e),
        e);
    if (!reply) return {};
    const auto layout = LayoutFor(c, screen, reply->depth, reply->visual);
    if (!layout) return {};
    return ImageFromZPixmap(xcb_get_image_data(reply.get()),
                            static_cast<std::size_t>(xcb_get_image_data_length(reply.get())), area.width(),
                            area.height(), *layout);
}

// The desktop's wallpaper, as the program that set it left it on the root window: the pixmap
// of _XROOTPMAP_ID, or else of ESETROOT_PMAP_ID. None when neither names a pixmap that exists.
std::optional<xcb_pixmap_t> Wallpaper(xcb_connection_t* c, xcb_window_t root) {
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const std::optional<xcb_pixmap_t> pixmap = PixmapProperty(c, root, name);
        if (pixmap && *pixmap != XCB_NONE && Geometry(c, *pixmap)) return pixmap;
    }
    return std::nullopt;
}

// `area` of the root's background, the wallpaper laid from the root's corner as the server
// tiles a background pixmap; null when it cannot be read.
QImage ReadWallpaper(xcb_connection_t* c, const xcb_screen_t* screen, xcb_pixmap_t pixmap, const QRect& area) {
    const auto size = Geometry(c, pixmap);
    if (!size || size->width == 0 || size->height == 0) return {};
    const QRect whole(0, 0, size->width, size->height);
    if (whole.contains(area)) return ReadImage(c, screen, pixmap, area);
    const QImage tile = ReadImage(c, screen, pixmap, whole);
    if (tile.isNull()) return {};
    QImage image(area.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.drawTiledPixmap(QRect(QPoint(0, 0), area.size()), QPixmap::fromImage(tile), area.topLeft());
    return image;
}

}  // namespace

QImage HostScreenCapture::Grab() {
    xcb_connection_t* c = X11Connection();
    if (!c || window_ == NativeWindow::None) return {};
    const auto window = static_cast<xcb_window_t>(window_);
    const auto geometry = Geometry(c, window);
    if (!geometry) return {};
    const std::optional<QPoint> position = PositionOnRoot(c, window, geometry->root);
    if (!position) return {};
    // Only the part of the window that can be seen is the saver's (see HostVisibleArea).
    const QRect visible = HostVisibleArea(window_);
    if (visible.isEmpty()) return {};
    const QRect onRoot = visible.translated(*position);
    const xcb_screen_t* screen = ScreenOf(c, geometry->root);

    // The screenshot is either of the whole root (the window's part lies at its place on it) or
    // of the window alone (from its top-left corner).
    QImage shot;
    QPoint shotAt;
    const std::optional<xcb_pixmap_t> screenshot = Screenshot(c, window);
    if (screenshot) {
        if (const auto size = Geometry(c, *screenshot)) {
            const QRect pixmapRect(0, 0, size->width, size->height);
            if (pixmapRect.contains(onRoot)) {
                shot = ReadImage(c, screen, *screenshot, onRoot);
            } else {
                const QRect source = pixmapRect & visible;
                shot = ReadImage(c, screen, *screenshot, source);
                shotAt = source.topLeft() - visible.topLeft();
            }
        }
    }
    if (shot.size() == onRoot.size()) return shot;

    // A host that leaves no screenshot has its own window over the desktop by now: the
    // wallpaper is what is nearest to the desktop as it was.
    if (!screenshot) {
        if (const auto wallpaper = Wallpaper(c, geometry->root)) {
            QImage image = ReadWallpaper(c, screen, *wallpaper, onRoot);
            if (image.size() == onRoot.size()) return image;
        }
    }

    QImage displayed;
    QPoint at;
    if (const auto root = Geometry(c, geometry->root)) {
        const QRect shown = onRoot.intersected(QRect(0, 0, root->width, root->height));
        displayed = ReadImage(c, screen, geometry->root, shown);
        at = shown.topLeft() - onRoot.topLeft();
    }
    if (shot.isNull() && displayed.isNull()) return {};
    QImage image(onRoot.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    if (!displayed.isNull()) painter.drawImage(at, displayed);
    if (!shot.isNull()) painter.drawImage(shotAt, shot);
    return image;
}
