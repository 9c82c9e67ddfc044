// SPDX-License-Identifier: MIT
#include "SelectionLock.h"

#include <fcntl.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char* kPrimary = "_VELQUINE_S0";

template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> Owned(Reply* reply) {
    return {reply, &std::free};
}

}  // namespace

SelectionLock::~SelectionLock() {
    if (connection_) xcb_disconnect(connection_);
}

bool SelectionLock::Connect() {
    if (tried_) return connection_ != nullptr;
    tried_ = true;
    int number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    // A program we start (the web page's opener) must not keep our selections alive.
    fcntl(xcb_get_file_descriptor(c), F_SETFD, FD_CLOEXEC);
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem > 1; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
    window_ = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;  // for the server's time
    xcb_create_window(c, 0, window_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &events);
    std::vector<std::string> names{"MANAGER", kPrimary};
    for (int slot = 0; slot < kPresenceSlots; ++slot)
        names.push_back(std::string(kPrimary) + "_PRESENCE" + std::to_string(slot));
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const std::string& name : names)
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
    std::vector<xcb_atom_t> atoms;
    for (xcb_intern_atom_cookie_t cookie : cookies) {
        const auto reply = Owned(xcb_intern_atom_reply(c, cookie, nullptr));
        if (!reply) {
            xcb_disconnect(c);
            return false;
        }
        atoms.push_back(reply->atom);
    }
    manager_ = atoms[0];
    primary_ = atoms[1];
    presence_.assign(atoms.begin() + 2, atoms.end());
    connection_ = c;
    return true;
}

std::vector<xcb_window_t> SelectionLock::Owners() {
    std::vector<xcb_get_selection_owner_cookie_t> cookies{xcb_get_selection_owner(connection_, primary_)};
    for (xcb_atom_t slot : presence_) cookies.push_back(xcb_get_selection_owner(connection_, slot));
    std::vector<xcb_window_t> owners;
    for (xcb_get_selection_owner_cookie_t cookie : cookies) {
        const auto reply = Owned(xcb_get_selection_owner_reply(connection_, cookie, nullptr));
        owners.push_back(reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE));
    }
    return owners;
}

// The server's time now, as an empty change of a property of ours reports it: a selection is
// taken at a time of the server's, never at "current time", so that of two owners the later
// one wins wherever the requests meet.
xcb_timestamp_t SelectionLock::ServerTime() {
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, primary_, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection_);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
        const auto owned = Owned(event);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window == window_) return change->time;
    }
    return XCB_CURRENT_TIME;  // the connection broke: nothing is taken on it anyway
}

// The server is held while the owner is read and set, so two copies that start together
// cannot both find a selection free: the later one would take it from the first unseen.
bool SelectionLock::TakeIfFree(xcb_atom_t selection) {
    const xcb_timestamp_t time = ServerTime();
    xcb_grab_server(connection_);
    const auto reply =
        Owned(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    const bool free = reply && reply->owner == XCB_WINDOW_NONE;
    if (free) xcb_set_selection_owner(connection_, window_, selection, time);
    xcb_ungrab_server(connection_);
    const auto owner =
        Owned(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    if (!free || !owner || owner->owner != window_) return false;
    // Announced as a manager announces itself, to whoever watches the root.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = root_;
    message.type = manager_;
    message.data.data32[0] = time;
    message.data.data32[1] = selection;
    message.data.data32[2] = window_;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
    return true;
}

bool SelectionLock::AnotherCopyRuns() {
    if (holdsPrimary_) return false;
    if (!Connect()) return false;  // no display: nothing runs on it
    if (!TakeIfFree(primary_)) return true;
    holdsPrimary_ = true;
    const std::vector<xcb_window_t> owners = Owners();
    return std::any_of(owners.begin() + 1, owners.end(), [](xcb_window_t w) { return w != XCB_WINDOW_NONE; });
}

void SelectionLock::RegisterRunningCopy() {
    if (holdsPrimary_ || registered_ || !Connect()) return;
    registered_ = true;
    const std::vector<xcb_window_t> owners = Owners();
    for (std::size_t slot = 0; slot < presence_.size(); ++slot)
        if (owners[slot + 1] == XCB_WINDOW_NONE && TakeIfFree(presence_[slot])) return;
}
