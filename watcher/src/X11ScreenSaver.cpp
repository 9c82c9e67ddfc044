// SPDX-License-Identifier: MIT
#include "X11ScreenSaver.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Uses the X server's screen saver timer as the idle clock. Connect opens the display, Take saves
// the server's settings, registers as its saver and sets the new time, and Watch puts the
// connection on the loop, where Handle turns the saver's coming on into an idle report. Take must
// have succeeded before Watch is of use, since it selects the events and learns their number. The
// destructor puts the saved settings back.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// xcb allocates its replies with malloc, so they are released with free; a null reply stays null
// and is tested by the caller.
template <typename T>
Reply<T> Owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

}  // namespace

std::unique_ptr<X11ScreenSaver> X11ScreenSaver::Connect(std::string& why) {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    // xcb_connect does not return null on failure: it gives a connection in an error state, which
    // still has to be disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        const char* name = std::getenv("DISPLAY");
        why = std::string("cannot open the X display ") + (name ? name : "");
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display's name may pick a screen: ":0.1" gives 1, so one step leads to the second
    // screen's root.
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    return std::unique_ptr<X11ScreenSaver>(new X11ScreenSaver(c, it.data->root));
}

X11ScreenSaver::~X11ScreenSaver() {
    // Only a successful Take changed anything, and a broken connection can carry no request.
    if (taken_ && !xcb_connection_has_error(connection_)) {
        xcb_set_screen_saver(connection_, timeout_, interval_, blanking_, exposures_);
        xcb_screensaver_unset_attributes(connection_, root_);
        // The reply is of no interest, but waiting for it sends the two requests above and lets
        // the server handle them before the connection closes.
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    xcb_disconnect(connection_);
}

bool X11ScreenSaver::XScreenSaverRuns() {
    static constexpr char kName[] = "_SCREENSAVER_VERSION";
    // The 1 asks for the atom only if it exists already: if no client has made it, no window can
    // carry the property. The size less 1 leaves out the closing null, for 20 characters.
    auto atom =
        Owned(xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 1, sizeof kName - 1, kName), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        // A length of 0 fetches the property's type without its value; a type of none means the
        // window lacks it. A window that closed since the tree was read gives a null reply and is
        // passed over.
        auto property = Owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, children[i], atom->atom, XCB_ATOM_STRING, 0, 0), nullptr));
        if (property && property->type != XCB_ATOM_NONE) return true;
    }
    return false;
}

bool X11ScreenSaver::Take(int seconds, std::string& why) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_screensaver_id);
    if (!extension || !extension->present) {
        why = "the X server has no MIT-SCREEN-SAVER extension";
        return false;
    }
    // The server assigns an extension's event numbers, so the notify event's number is its offset
    // added to the base reported here.
    notifyEvent_ = extension->first_event + XCB_SCREENSAVER_NOTIFY;
    // Read before anything is changed, as these are the values the destructor restores.
    auto settings = Owned(xcb_get_screen_saver_reply(connection_, xcb_get_screen_saver(connection_), nullptr));
    if (!settings) {
        why = "the X server does not answer";
        return false;
    }
    // The checked form waits for the server's verdict, and null means success. This comes before
    // the saver's time is changed, so a refusal leaves the server's settings alone.
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_screensaver_set_attributes_checked(connection_, root_, -1, -1, 1, 1, 0,
                                                                              XCB_WINDOW_CLASS_INPUT_ONLY, 0,
                                                                              XCB_COPY_FROM_PARENT, 0, nullptr));
    if (error) {
        why = error->error_code == XCB_ACCESS ? "another program is the X server's screen saver already"
                                              : "the X server refused its screen saver's window";
        free(error);
        return false;
    }
    taken_ = true;
    timeout_ = static_cast<int16_t>(settings->timeout);
    interval_ = static_cast<int16_t>(settings->interval);
    blanking_ = settings->prefer_blanking;
    exposures_ = settings->allow_exposures;
    xcb_set_screen_saver(connection_, static_cast<int16_t>(seconds), 0, blanking_, exposures_);
    // The server sends its saver events only to clients that select them. No reply is awaited
    // after this, so the flush is what sends the requests.
    xcb_screensaver_select_input(connection_, root_, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    xcb_flush(connection_);
    return true;
}

void X11ScreenSaver::Watch(EventLoop& loop, Listener listener) {
    listener_ = std::move(listener);
    loop.Add({xcb_get_file_descriptor(connection_), [this](int&) { return Prepare(); },
              [this](short revents) {
                  if (revents) Handle();
              }});
}

// Events that came with a reply are queued without waking the socket: handled before each wait.
short X11ScreenSaver::Prepare() {
    Handle();
    xcb_flush(connection_);
    return POLLIN;
}

void X11ScreenSaver::Handle() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks an event sent by another client and is masked off before comparing:
        // with notifyEvent_ at 92, both 92 and 220 match. The state is read here because the event
        // is freed before the callback runs.
        const bool on = (event->response_type & 0x7f) == notifyEvent_ &&
                        reinterpret_cast<xcb_screensaver_notify_event_t*>(event)->state == XCB_SCREENSAVER_STATE_ON;
        free(event);
        if (on && listener_.idle) listener_.idle();
    }
    // Handle runs before each wait, so the callback is moved out first; a lost connection is then
    // reported once.
    if (xcb_connection_has_error(connection_) && listener_.ended) {
        auto ended = std::move(listener_.ended);
        listener_.ended = nullptr;
        ended(0, "");
    }
}
