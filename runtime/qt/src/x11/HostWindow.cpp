// SPDX-License-Identifier: MIT
#include "HostWindow.h"

#include "DevicePixels.h"
#include "Xcb.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <dlfcn.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

const Qt::WindowFlags kHostKeeps = Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus;

// The visible area of the host's window as the embedding last read it: the screen's size is
// asked for every frame, and the embedding hears of every change of the host's window.
std::optional<QRect> knownArea;

ReplyPtr<xcb_get_window_attributes_reply_t> Attributes(xcb_connection_t* c, xcb_window_t w) {
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), &error);
    return Checked(reply, error);
}

// Follows the host's window: its size, and its end. Lives as long as the form's widget.
class HostEmbedding : public QObject, public QAbstractNativeEventFilter {
public:
    HostEmbedding(QWidget* top, xcb_window_t host) : QObject(top), top_(top), host_(host) {
        WatchHost();
        top_->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
        Attach();
    }

    ~HostEmbedding() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        knownArea.reset();
    }

protected:
    // A new native window (after a window-flag change) starts on the root: embed it again.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == top_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)) Attach();
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        switch (event->response_type & ~0x80) {
        case XCB_CONFIGURE_NOTIFY: {
            auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (e->window == host_) {
                Fill(HostVisibleArea(static_cast<NativeWindow>(host_)));
            } else if (e->window == OwnWindow() && !area_.isEmpty() &&
                       (QRect(e->x, e->y, e->width, e->height) != area_)) {
                // Qt sizes its window from the rounded logical size on show: put it right.
                ConfigureOwnWindow();
            }
            break;
        }
        case XCB_DESTROY_NOTIFY:
            // A host that went away without ending us must not leave a saver running blind.
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == host_)
                QMetaObject::invokeMethod(top_, "close", Qt::QueuedConnection);
            break;
        }
        return false;
    }

private:
    // Our own event mask on the host's window, so that its resizes and its end reach us; the
    // host's selections are its own and stay as they are.
    void WatchHost() {
        xcb_connection_t* c = X11Connection();
        if (!c) return;
        auto attributes = Attributes(c, host_);
        if (!attributes) return;
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, host_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }

    // The reparenting is done on the X server, behind Qt's back: Qt handles a native parent that
    // is foreign to it badly (a later window-flag change crashes in show), while to Qt a top-level
    // window stays valid wherever the server puts it.
    void Attach() {
        xcb_connection_t* c = X11Connection();
        if (!c || attaching_) return;
        attaching_ = true;
        // The flags are the form's own from the start (see QtWindow); set here on a mapped
        // window, they would go to the window manager as requests, which the host receives.
        if (QWindow* w = top_->windowHandle()) {
            if ((w->flags() & kHostKeeps) != kHostKeeps) w->setFlags(w->flags() | kHostKeeps);
        }
        const auto own = static_cast<xcb_window_t>(top_->winId());
        if (ParentOf(c, own) != host_) {
            xcb_reparent_window(c, own, host_, 0, 0);
            xcb_flush(c);
        }
        Fill(HostVisibleArea(static_cast<NativeWindow>(host_)));
        attaching_ = false;
    }

    static xcb_window_t ParentOf(xcb_connection_t* c, xcb_window_t w) {
        xcb_generic_error_t* error = nullptr;
        const auto tree = Checked(xcb_query_tree_reply(c, xcb_query_tree(c, w), &error), error);
        return tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
    }

    xcb_window_t OwnWindow() const {
        QWindow* w = top_->windowHandle();
        return w ? static_cast<xcb_window_t>(w->winId()) : xcb_window_t{XCB_WINDOW_NONE};
    }

    void Fill(QRect devicePixels) {
        QWindow* w = top_->windowHandle();
        if (!w || devicePixels.isEmpty()) return;
        area_ = devicePixels;
        knownArea = area_;
        top_->setGeometry(pixels::PlaceToLogical(area_, w->devicePixelRatio()));
        ConfigureOwnWindow();
    }

    // The logical size rounds; the native window must match the host's to the pixel.
    void ConfigureOwnWindow() {
        xcb_connection_t* c = X11Connection();
        const xcb_window_t own = OwnWindow();
        if (!c || own == XCB_WINDOW_NONE) return;
        const uint32_t values[] = {static_cast<uint32_t>(area_.x()), static_cast<uint32_t>(area_.y()),
                                   static_cast<uint32_t>(area_.width()), static_cast<uint32_t>(area_.height())};
        xcb_configure_window(
            c, own, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            values);
        xcb_flush(c);
    }

    QWidget* top_;
    xcb_window_t host_;
    QRect area_;  // the host's visible area, device pixels, as last read
    bool attaching_ = false;
};

bool inHostWindow = false;

}  // namespace

// Qt sends the window manager a _NET_WM_STATE request for every window it makes, mapped or not
// (to clear "above" and "below"). A window inside a host's window is no window manager's: the
// host gets those requests instead, and a locker logs each one as unexpected. In a host's window
// they are dropped here, on their way to the X server; every other event goes out unchanged.
extern "C" xcb_void_cookie_t xcb_send_event(xcb_connection_t* c, uint8_t propagate, xcb_window_t destination,
                                            uint32_t eventMask, const char* event) {
    using SendEvent = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, uint32_t, const char*);
    static const auto send = reinterpret_cast<SendEvent>(dlsym(RTLD_NEXT, "xcb_send_event"));
    if (inHostWindow && event && (event[0] & 0x7f) == XCB_CLIENT_MESSAGE) {
        xcb_client_message_event_t message;
        std::memcpy(&message, event, sizeof message);
        static const xcb_atom_t netWmState = InternAtom(c, "_NET_WM_STATE");
        if (message.type == netWmState && netWmState != XCB_ATOM_NONE) return {0};
    }
    return send(c, propagate, destination, eventMask, event);
}

void SetInHostWindow() { inHostWindow = true; }

bool HostWindowExists(NativeWindow id) {
    xcb_connection_t* c = X11Connection();
    return c && id != NativeWindow::None && Attributes(c, static_cast<xcb_window_t>(id)) != nullptr;
}

QRect HostVisibleArea(NativeWindow id) {
    xcb_connection_t* c = X11Connection();
    if (!c || id == NativeWindow::None) return {};
    const auto w = static_cast<xcb_window_t>(id);
    xcb_generic_error_t* error = nullptr;
    const auto g = Checked(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), &error), error);
    if (!g) return {};
    const QRect whole(0, 0, g->width, g->height);
    const auto at =
        Checked(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, g->root, 0, 0), &error), error);
    const auto root = Checked(xcb_get_geometry_reply(c, xcb_get_geometry(c, g->root), &error), error);
    if (!at || !root) return whole;
    const QRect visible = whole & QRect(-at->dst_x, -at->dst_y, root->width, root->height);
    return visible.isEmpty() ? QRect(0, 0, 1, 1) : visible;
}

QSize HostWindowPixelSize(NativeWindow id) { return knownArea ? knownArea->size() : HostVisibleArea(id).size(); }

Qt::WindowFlags HostWindowFlags() { return kHostKeeps; }

void EmbedInHostWindow(QWidget* top, NativeWindow id) {
    if (!top || !HostWindowExists(id)) return;
    for (QObject* child : top->children())
        if (dynamic_cast<HostEmbedding*>(child)) return;
    new HostEmbedding(top, static_cast<xcb_window_t>(id));
}
