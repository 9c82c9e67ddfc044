// SPDX-License-Identifier: MIT
#include "ServerBacking.h"

#include "DevicePixels.h"
#include "Xcb.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps a form's pixels in a pixmap on the X server and copies them to the form's window, so that
// repainting sends no pixels from the program. Fill, Write and Copy change the pixmap and show the
// changed area through Changed and Present. Draw takes a shorter way: it copies a cached picture
// straight to the window and queues it in pending_, leaving the pixmap behind until
// PutPendingInPixmap catches up. A new pixmap also waits for its first fill, marked by unfilled_.
// Code that reads the pixmap or draws on part of it must therefore settle both first, and in the
// order the drawing was asked for.
constexpr std::size_t kPicturesKept = 12;
// Pictures drawn before the pixmap gets them: at most about a second of frames.
constexpr std::size_t kPendingKept = 50;

// True colour, 8 bits a channel with red high, 32 bits a pixel in the program's byte order:
// QImage's RGB32 as it lies in memory, word for word.
bool ServesWindow(xcb_connection_t* c, xcb_window_t window, std::uint8_t& depth, xcb_window_t& root) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Image data crosses in the server's byte order with no conversion on the way, so its words
    // have to lie as QImage's do.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    xcb_generic_error_t* error = nullptr;
    const auto attributes =
        Checked(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error), error);
    const auto geometry = Checked(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &error), error);
    // A window with an alpha channel has depth 32 and is turned down here, as is one whose
    // attributes or geometry cannot be read.
    if (!attributes || !geometry || geometry->depth != 24) return false;
    bool rgb = false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == attributes->visual)
                    rgb = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                          v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
    // Depth says nothing of the storage: a server may pack depth 24 in three bytes a pixel, which
    // would break the rows of width * 4 bytes that Upload and ReadDrawable count on.
    bool wordPixels = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) wordPixels = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    depth = geometry->depth;
    root = geometry->root;
    return rgb && wordPixels;
}

// Red 0x12, green 0x34 and blue 0x56 give 0x123456; alpha is dropped.
std::uint32_t PixelOf(const QColor& color) {
    return static_cast<std::uint32_t>(color.red()) << 16 | static_cast<std::uint32_t>(color.green()) << 8 |
           static_cast<std::uint32_t>(color.blue());
}

// With AND the colour works as a mask: 0x123456 under 0xFF0000 becomes 0x120000, white leaves a
// pixel alone and black clears it.
std::uint32_t FunctionFor(backend::Pen pen) { return pen == backend::Pen::Mask ? XCB_GX_AND : XCB_GX_COPY; }

// X rectangles hold 16-bit numbers, so the rectangle must be clipped to the pixmap before it comes
// here.
xcb_rectangle_t ToX(const QRect& r) {
    return {static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()), static_cast<std::uint16_t>(r.width()),
            static_cast<std::uint16_t>(r.height())};
}

// Copies the pixels at `from` of `source` to `to` of `target`, on the server.
void CopyArea(xcb_connection_t* c, xcb_drawable_t source, xcb_drawable_t target, xcb_gcontext_t gc, QPoint from,
              const QRect& to) {
    // The casts cut to 16 bits as well; callers clip `to` to the pixmap first. X also wants both
    // drawables to have the same depth and root.
    xcb_copy_area(c, source, target, gc, static_cast<std::int16_t>(from.x()), static_cast<std::int16_t>(from.y()),
                  static_cast<std::int16_t>(to.x()), static_cast<std::int16_t>(to.y()),
                  static_cast<std::uint16_t>(to.width()), static_cast<std::uint16_t>(to.height()));
}

// A pixmap the server keeps for a snapshot, freed with the last picture that uses it, while
// the program's connection still lives.
struct SnapshotPixmap {
    xcb_connection_t* c;
    xcb_pixmap_t pixmap;
    ~SnapshotPixmap() {
        if (X11Connection() == c) xcb_free_pixmap(c, pixmap);
    }
};

// The pixels of `area` of a drawable of ours, read in bands so that no reply grows too big.
QImage ReadDrawable(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& area) {
    if (area.isEmpty()) return {};
    QImage image(area.size(), QImage::Format_RGB32);
    constexpr int kBand = 256;
    // A height of 600 is read as bands of 256, 256 and 88 rows.
    for (int top = 0; top < area.height(); top += kBand) {
        const int rows = std::min(kBand, area.height() - top);
        xcb_generic_error_t* error = nullptr;
        const auto reply =
            Checked(xcb_get_image_reply(
                        c,
                        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(area.x()),
                                      static_cast<std::int16_t>(area.y() + top),
                                      static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(rows), ~0u),
                        &error),
                    error);
        const auto rowBytes = static_cast<std::size_t>(area.width()) * 4;
        // One missing or short band gives up the whole read: the caller gets a null image, not one
        // with a part left unset.
        if (!reply || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < rowBytes * rows) return {};
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        for (int y = 0; y < rows; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(top + y));
            std::memcpy(line, data + rowBytes * y, rowBytes);
            for (int x = 0; x < area.width(); ++x) line[x] |= 0xFF000000u;  // the pad byte is no alpha
        }
    }
    return image;
}

// The parts of `a` outside `b`, at most four bands, into `parts`; their count.
int Outside(const QRect& a, const QRect& b, QRect (&parts)[4]) {
    const QRect common = a & b;
    // Without an overlap `a` remains whole. When `b` covers `a`, none of the tests below holds and
    // the count is 0.
    if (common.isEmpty()) {
        parts[0] = a;
        return 1;
    }
    int n = 0;
    // The bands above and below take the full width, those at the sides just the height of the
    // overlap, so no pixel is in two parts. For `a` 100 by 100 at (0, 0) and `b` the same size at
    // (3, 2), this gives a top strip of 100 by 2 and a left strip of 3 by 98.
    if (common.top() > a.top()) parts[n++] = QRect(a.left(), a.top(), a.width(), common.top() - a.top());
    // QRect's bottom and right are the last row and column inside, hence the + 1 here and the - 1
    // below.
    if (common.bottom() < a.bottom()) parts[n++] = QRect(QPoint(a.left(), common.bottom() + 1), a.bottomRight());
    if (common.left() > a.left())
        parts[n++] = QRect(QPoint(a.left(), common.top()), QPoint(common.left() - 1, common.bottom()));
    if (common.right() < a.right())
        parts[n++] = QRect(QPoint(common.right() + 1, common.top()), QPoint(a.right(), common.bottom()));
    return n;
}

}  // namespace

// Null when there is no connection, no native window, an empty size or a pixel layout that does
// not match; the caller must be ready for that.
std::unique_ptr<ServerBacking> ServerBacking::Create(xcb_connection_t* c, BackingWindow& window, QSize size) {
    const QWindow* handle = window.Widget().windowHandle();
    const auto id = handle ? static_cast<xcb_window_t>(handle->winId()) : xcb_window_t{XCB_WINDOW_NONE};
    std::uint8_t depth = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    if (!c || id == XCB_WINDOW_NONE || size.isEmpty() || !ServesWindow(c, id, depth, root)) return nullptr;
    // Pixmaps and graphics contexts are made on the root: the form's window may be made anew
    // (a change of its flags), and they serve every window of the root and the depth.
    std::unique_ptr<ServerBacking> backing(new ServerBacking(c, window, root, depth));
    // The black is just noted here: it is drawn when something first needs it.
    backing->Resize(size, Qt::black);
    return backing;
}

ServerBacking::ServerBacking(xcb_connection_t* c, BackingWindow& window, xcb_window_t root, std::uint8_t depth)
    : c_(c), window_(window), root_(root), depth_(depth) {
    // With exposures on, as is X's default, the server would answer copies with events of no use
    // here.
    const std::uint32_t noExposures = 0;
    gc_ = xcb_generate_id(c_);
    xcb_create_gc(c_, gc_, root_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // FillBox changes this context's function and colour, so it is kept apart from gc_, which must
    // go on copying pixels unchanged.
    fillGc_ = xcb_generate_id(c_);
    xcb_create_gc(c_, fillGc_, root_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // The values follow the order of the mask's bits: subwindow mode first, then exposures.
    // Including inferiors lets a copy from a window take in what its child windows show.
    const std::uint32_t inferiors[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
    screenGc_ = xcb_generate_id(c_);
    xcb_create_gc(c_, screenGc_, root_, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, inferiors);
}

ServerBacking::~ServerBacking() {
    if (X11Connection() != c_) return;  // the connection went first: the server freed it all
    for (const Picture& p : pictures_) xcb_free_pixmap(c_, p.pixmap);
    if (pixmap_) xcb_free_pixmap(c_, pixmap_);
    xcb_free_gc(c_, gc_);
    xcb_free_gc(c_, fillGc_);
    xcb_free_gc(c_, screenGc_);
    xcb_flush(c_);
}

// The size must not be empty, as X has no pixmap without width or height. The first call makes the
// pixmap and puts off its fill; a later one with another size carries the old pixels over and
// fills what is new. With the same size, pixels already there stay and `fill` is ignored.
void ServerBacking::Resize(QSize size, const QColor& fill) {
    if (size == size_ && pixmap_) {
        if (unfilled_) fill_ = fill;  // a new pixmap takes the fill it is given
        return;
    }
    const xcb_pixmap_t grown = xcb_generate_id(c_);
    xcb_create_pixmap(c_, depth_, grown, root_, static_cast<std::uint16_t>(size.width()),
                      static_cast<std::uint16_t>(size.height()));
    fill_ = fill;
    if (!pixmap_) {
        pixmap_ = grown;
        size_ = size;
        unfilled_ = true;
        return;
    }
    // The old pixmap must be complete before it is copied, and the queued pictures go into pixmap_
    // at size_, so this comes before either changes.
    Settle();
    // A new pixmap's content is undefined. Going from 800x600 to 1000x500, the copy below brings
    // 800x500 and the 200 columns at the right keep this fill.
    FillWhole(grown, size, fill);
    CopyArea(c_, pixmap_, grown, gc_, QPoint(0, 0), QRect(QPoint(0, 0), size.boundedTo(size_)));
    xcb_free_pixmap(c_, pixmap_);
    pixmap_ = grown;
    size_ = size;
}

// The fill comes first: done after the pictures, it would wipe them out.
void ServerBacking::Settle() {
    FillIfNew();
    if (!pending_.empty()) PutPendingInPixmap();
}

void ServerBacking::FillIfNew() {
    if (!unfilled_) return;
    unfilled_ = false;
    FillWhole(pixmap_, size_, fill_);
}

// Draws on the pixmap it is given without settling anything, as Resize also uses it for a pixmap
// that is not yet pixmap_, and FillIfNew calls it in the midst of settling.
void ServerBacking::FillBox(xcb_pixmap_t pixmap, const QRect& box, const QColor& color, backend::Pen pen) {
    const std::uint32_t values[] = {FunctionFor(pen), PixelOf(color)};
    xcb_change_gc(c_, fillGc_, XCB_GC_FUNCTION | XCB_GC_FOREGROUND, values);
    const xcb_rectangle_t r = ToX(box);
    xcb_poly_fill_rectangle(c_, pixmap, fillGc_, 1, &r);
}

void ServerBacking::FillWhole(xcb_pixmap_t pixmap, QSize size, const QColor& color) {
    FillBox(pixmap, QRect(QPoint(0, 0), size), color, backend::Pen::Copy);
}

void ServerBacking::Fill(const QRect& area, const QColor& color, backend::Pen pen) {
    const QRect box = area & Whole();
    if (box.isEmpty()) return;
    // Pictures drawn earlier must lie under this fill; left in the queue, they would later be
    // copied over it.
    Settle();
    FillBox(pixmap_, box, color, pen);
    Changed(box);
}

xcb_pixmap_t ServerBacking::PictureOnServer(const QtImage& image, QSize size) {
    // The size is part of the key: the same image drawn at two sizes takes two pixmaps, each
    // scaled once. A hit does not move its entry, so the one made first is the first to go.
    for (const Picture& p : pictures_)
        if (p.image == image.Id() && p.size == size) return p.pixmap;
    if (pictures_.size() >= kPicturesKept) {
        PutPendingInPixmap();  // they may need the picture that goes
        xcb_free_pixmap(c_, pictures_.front().pixmap);
        pictures_.erase(pictures_.begin());
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(c_);
    xcb_create_pixmap(c_, depth_, pixmap, root_, static_cast<std::uint16_t>(size.width()),
                      static_cast<std::uint16_t>(size.height()));
    Upload(pixmap, size, image.ScaledTo(size), QPoint(0, 0));
    pictures_.push_back({image.Id(), size, pixmap});
    return pixmap;
}

// Onto the window at once, once it shows: its first exposure shows it whole.
void ServerBacking::Draw(const QtImage& image, const QRect& target) {
    const QRect area = target & Whole();
    if (area.isEmpty()) return;
    // PutPendingInPixmap does not fill by itself. Filling here keeps the rule that a queued
    // picture means a filled pixmap, on which Write and Copy rely.
    FillIfNew();
    // This comes before the picture is queued: making room in the cache may empty the queue and
    // free a pixmap that queued entries used.
    const xcb_pixmap_t picture = PictureOnServer(image, target.size());
    if (pending_.size() >= kPendingKept) PutPendingInPixmap();
    pending_.push_back({picture, target});
    const xcb_window_t window = ShownWindow();
    if (window == XCB_WINDOW_NONE) return;
    // The source offset skips what was clipped: a target at x = -10 is copied from the picture's
    // column 10. The window is now ahead of the pixmap.
    CopyArea(c_, picture, window, gc_, area.topLeft() - target.topLeft(), area);
    xcb_flush(c_);
}

// Each picture goes in, in the order drawn, where the next one does not cover it: every pixel
// then ends with the last picture that covers it, as had each gone in when it was drawn, and
// a picture that moved by a few pixels costs two thin strips.
void ServerBacking::PutPendingInPixmap() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const Pending& p = pending_[i];
        const QRect shows = p.target & Whole();
        if (shows.isEmpty()) continue;
        QRect parts[4] = {shows};
        // Comparing with the next picture alone is enough, since what a later one covers is
        // overwritten in turn. Of fifty frames at the same place, 49 leave no part and just the
        // last is copied.
        const int count = i + 1 < pending_.size() ? Outside(shows, pending_[i + 1].target, parts) : 1;
        for (int k = 0; k < count; ++k)
            CopyArea(c_, p.picture, pixmap_, gc_, parts[k].topLeft() - p.target.topLeft(), parts[k]);
    }
    // Just the queue goes; the pixmaps stay in pictures_ for the next Draw.
    pending_.clear();
}

void ServerBacking::Upload(xcb_drawable_t target, QSize targetSize, const QImage& source, QPoint at) {
    const QImage pixels =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    // `at` may be negative or the image reach past the target: just the overlap is sent.
    const QRect area = QRect(at, pixels.size()) & QRect(QPoint(0, 0), targetSize);
    if (area.isEmpty()) return;
    // Each request within the server's limit (in 4-byte units), its header left aside.
    const std::size_t maxBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(c_)) * 4 - 64;
    const auto rowBytes = static_cast<std::size_t>(area.width()) * 4;
    // With a limit of 65535 units, maxBytes is 262076; at 1000 pixels, or 4000 bytes a row, that
    // makes 65 rows a request. The minimum of 1 keeps the loop moving on.
    const int rowsPerRequest = std::max(1, static_cast<int>(maxBytes / rowBytes));
    std::vector<std::uint8_t> band;
    for (int top = 0; top < area.height(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, area.height() - top);
        band.resize(rowBytes * static_cast<std::size_t>(rows));
        // Packs the rows without gaps, leaving out clipped columns: with `at` at x = -5 each row
        // starts 20 bytes into its scan line.
        for (int y = 0; y < rows; ++y)
            std::memcpy(band.data() + rowBytes * y,
                        pixels.constScanLine(area.y() - at.y() + top + y) + (area.x() - at.x()) * 4, rowBytes);
        xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc_, static_cast<std::uint16_t>(area.width()),
                      static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(area.x()),
                      static_cast<std::int16_t>(area.y() + top), 0, depth_, static_cast<std::uint32_t>(band.size()),
                      band.data());
    }
}

void ServerBacking::Write(const QImage& pixels, QPoint at) {
    const QRect area = QRect(at, pixels.size()) & Whole();
    if (area.isEmpty()) return;
    if (!pending_.empty()) PutPendingInPixmap();
    // Pixels that cover the whole pixmap make the fill needless; any smaller area needs it
    // beneath.
    if (area != Whole()) FillIfNew();
    // Must be cleared before Changed: Present settles, and a fill still due would wipe out the
    // pixels just written.
    unfilled_ = false;
    Upload(pixmap_, size_, pixels, at);
    Changed(area);
}

bool ServerBacking::Copy(const KeptPixels& source, const QRect& asked, QPoint at) {
    // What exists of the source, and where that lands within the pixmap: a request may be far
    // larger than both.
    const QRect request = asked.translated(source.origin);
    const QRect from = request & QRect(QPoint(0, 0), source.size);
    const QPoint landing = at + (from.topLeft() - request.topLeft());
    const QRect to = QRect(landing, from.size()) & Whole();
    if (to.isEmpty()) return true;
    if (!pending_.empty()) PutPendingInPixmap();
    if (to != Whole()) FillIfNew();
    unfilled_ = false;
    // A copy of the screen takes the windows on it too.
    CopyArea(c_, source.id, pixmap_, source.id == root_ ? screenGc_ : gc_, from.topLeft() + (to.topLeft() - landing),
             to);
    Changed(to);
    return true;
}

// The image covers just the part of `area` inside the pixmap, so it may be smaller than asked, and
// is null if nothing is left or the read fails.
QImage ServerBacking::Read(const QRect& area) {
    Settle();
    return ReadDrawable(c_, pixmap_, area & Whole());
}

std::shared_ptr<const QtImage> ServerBacking::Snapshot() {
    Settle();
    auto copy = std::make_shared<SnapshotPixmap>(SnapshotPixmap{c_, xcb_generate_id(c_)});
    xcb_create_pixmap(c_, depth_, copy->pixmap, root_, static_cast<std::uint16_t>(size_.width()),
                      static_cast<std::uint16_t>(size_.height()));
    // The copy is made on the server now, so later drawing does not change the snapshot.
    CopyArea(c_, pixmap_, copy->pixmap, gc_, QPoint(0, 0), Whole());
    const QSize size = size_;
    // The pixels reach the program when this function is called. It shares the pixmap, which thus
    // outlives this object if need be.
    return std::make_shared<QtImage>(
        size, [copy, size] { return ReadDrawable(copy->c, copy->pixmap, QRect(QPoint(0, 0), size)); });
}

// Asked anew at each call, since the form's native window may be replaced.
xcb_window_t ServerBacking::WindowId() const {
    const QWindow* window = window_.Widget().windowHandle();
    return window ? static_cast<xcb_window_t>(window->winId()) : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_window_t ServerBacking::ShownWindow() {
    bool fresh = false;
    QWindow* window = watch_.Shown(window_.Widget(), fresh);
    // The id is looked up again just when the watch reports a change; otherwise the last one
    // stands, so frequent drawing skips the lookup.
    if (fresh) shownWindow_ = window ? static_cast<xcb_window_t>(window->winId()) : xcb_window_t{XCB_WINDOW_NONE};
    return shownWindow_;
}

// While no window shows, the change stays in the pixmap alone, and a later Paint brings it to the
// screen.
void ServerBacking::Changed(const QRect& area) {
    if (const xcb_window_t window = ShownWindow(); window != XCB_WINDOW_NONE) Present(window, {&area, 1});
}

void ServerBacking::Paint(const QRegion& logicalArea) {
    // Qt's region is in logical pixels, the pixmap in device pixels; at a fractional ratio the
    // edges fall between pixels, so the covering region is taken.
    const QRegion device = pixels::CoveringDevice(logicalArea, window_.Dpr());
    Present(WindowId(), {device.begin(), device.end()});
}

void ServerBacking::Present(xcb_window_t window, std::span<const QRect> area) {
    // Paint may come with pictures still queued or the first fill still due; without this it would
    // put older pixels over what Draw already showed.
    Settle();
    bool sent = false;
    for (const QRect& r : area) {
        const QRect part = r & Whole();
        if (part.isEmpty()) continue;
        CopyArea(c_, pixmap_, window, gc_, part.topLeft(), part);
        sent = true;
    }
    // One flush for all the rectangles, and none when nothing fell inside the pixmap.
    if (sent) xcb_flush(c_);
}
