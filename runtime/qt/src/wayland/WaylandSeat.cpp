// SPDX-License-Identifier: MIT
#include "WaylandSeat.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <unistd.h>

#include <string_view>

namespace {

// Turns the seat's pointer, keyboard and touch events into calls on the Owner, with Windows' codes
// in place of evdev's. Each listener gets the WaylandSeat as its user data, converts the raw
// arguments and forwards them to a method. Capabilities makes and drops the three devices, first
// from the constructor and then whenever the globals report a change. Pointer motion, button and
// wheel events name no surface, and key events no modifiers, so the seat keeps the last surface,
// position, buttons and shift state to complete them.
QPointF At(wl_fixed_t x, wl_fixed_t y) { return {wl_fixed_to_double(x), wl_fixed_to_double(y)}; }
WaylandSeat* Seat(void* data) { return static_cast<WaylandSeat*>(data); }

void OnPointerEnter(void* d, wl_pointer*, uint32_t serial, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
    Seat(d)->Enter(s, serial, At(x, y));
}
void OnPointerLeave(void* d, wl_pointer*, uint32_t, wl_surface* s) { Seat(d)->Leave(s); }
void OnPointerMotion(void* d, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) { Seat(d)->Motion(At(x, y)); }
void OnPointerButton(void* d, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    Seat(d)->Button(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void OnPointerAxis(void* d, wl_pointer*, uint32_t, uint32_t, wl_fixed_t value) {
    // A turn on either axis counts alike: the axis and the distance are dropped, and a value of
    // zero is no turn.
    if (value != 0) Seat(d)->Axis();
}
// libwayland aborts the program on an event whose listener is null, so events of no interest still
// need an empty handler.
void OnPointerFrame(void*, wl_pointer*) {}
void OnPointerAxisSource(void*, wl_pointer*, uint32_t) {}
void OnPointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void OnPointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener kPointerListener = [] {
    wl_pointer_listener l{};  // what a newer libwayland adds stays empty: never asked for
    l.enter = OnPointerEnter;
    l.leave = OnPointerLeave;
    l.motion = OnPointerMotion;
    l.button = OnPointerButton;
    l.axis = OnPointerAxis;
    l.frame = OnPointerFrame;
    l.axis_source = OnPointerAxisSource;
    l.axis_stop = OnPointerAxisStop;
    l.axis_discrete = OnPointerAxisDiscrete;
    return l;
}();

// The descriptor belongs to the receiver: unless it is closed here, each keymap sent would leak
// one. The map itself is not read, since keys are translated by their evdev codes.
void OnKeymap(void*, wl_keyboard*, uint32_t, int fd, uint32_t) { close(fd); }
void OnKeyboardEnter(void* d, wl_keyboard*, uint32_t, wl_surface* s, wl_array*) { Seat(d)->KeyboardEnter(s); }
void OnKeyboardLeave(void* d, wl_keyboard*, uint32_t, wl_surface* s) { Seat(d)->KeyboardLeave(s); }
void OnKey(void* d, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    Seat(d)->Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}
// Only modifiers held down count; latched and locked ones, such as Caps Lock, are left out.
void OnModifiers(void* d, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t, uint32_t, uint32_t) {
    Seat(d)->Modifiers(depressed);
}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener{.keymap = OnKeymap,
                                             .enter = OnKeyboardEnter,
                                             .leave = OnKeyboardLeave,
                                             .key = OnKey,
                                             .modifiers = OnModifiers,
                                             .repeat_info = OnRepeatInfo};

void OnTouchDown(void* d, wl_touch*, uint32_t, uint32_t, wl_surface* s, int32_t, wl_fixed_t x, wl_fixed_t y) {
    Seat(d)->Touch(s, At(x, y));
}
void OnTouchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
void OnTouchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
void OnTouchFrame(void*, wl_touch*) {}
void OnTouchCancel(void*, wl_touch*) {}
const wl_touch_listener kTouchListener = [] {
    wl_touch_listener l{};  // what a newer libwayland adds stays empty: never asked for
    l.down = OnTouchDown;
    l.up = OnTouchUp;
    l.motion = OnTouchMotion;
    l.frame = OnTouchFrame;
    l.cancel = OnTouchCancel;
    return l;
}();

// The codes are single bits, so Button can collect them in one mask; 0 leaves that mask as it is.
int ButtonCode(uint32_t button) {
    switch (button) {
    case BTN_LEFT: return 1;
    case BTN_RIGHT: return 2;
    case BTN_MIDDLE: return 4;
    default: return 0;
    }
}

}  // namespace

int WindowsKeyCode(uint32_t key) {
    struct Row {
        uint32_t first;
        std::string_view keys;
    };
    // evdev numbers the keys of a row consecutively from left to right, so the offset from the
    // row's first key indexes its string. KEY_E is 18 and KEY_Q 16: index 2 gives 'E', 69. The
    // digits end in 0 because that key follows 9.
    static constexpr Row rows[] = {
        {KEY_1, "1234567890"}, {KEY_Q, "QWERTYUIOP"}, {KEY_A, "ASDFGHJKL"}, {KEY_Z, "ZXCVBNM"}};
    for (const Row& r : rows)
        if (key >= r.first && key < r.first + r.keys.size()) return r.keys[key - r.first];
    switch (key) {
    case KEY_ESC: return 27;
    case KEY_ENTER:
    case KEY_KPENTER: return 13;
    case KEY_TAB: return 9;
    case KEY_BACKSPACE: return 8;
    case KEY_SPACE: return ' ';
    default: return 0;
    }
}

WaylandSeat::WaylandSeat(WaylandGlobals& globals, Owner& owner) : globals_(globals), owner_(owner) {
    if (!globals.seat) return;
    globals.seatChanged = [this](uint32_t capabilities) { Capabilities(capabilities); };
    // The callback reports only later changes; what the globals already know is applied here.
    Capabilities(globals.seatCapabilities);
}

WaylandSeat::~WaylandSeat() {
    // The callback captures this object and must not outlive it. The globals must therefore still
    // exist when the seat is destroyed.
    globals_.seatChanged = nullptr;
    // The release requests of all three devices came with the same version, so one test serves
    // them all. An older seat does not know them, and then only the client's proxy is destroyed.
    const bool release = globals_.seatVersion >= WL_POINTER_RELEASE_SINCE_VERSION;
    if (pointer_) (release ? wl_pointer_release : wl_pointer_destroy)(pointer_);
    if (keyboard_) (release ? wl_keyboard_release : wl_keyboard_destroy)(keyboard_);
    if (touch_) (release ? wl_touch_release : wl_touch_destroy)(touch_);
}

// The argument is the whole current set, not a change to it. Comparing it with the devices held
// makes a repeated set harmless.
void WaylandSeat::Capabilities(uint32_t capabilities) {
    const bool release = globals_.seatVersion >= WL_POINTER_RELEASE_SINCE_VERSION;
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (pointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(globals_.seat);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
    } else if (!pointer && pointer_) {
        (release ? wl_pointer_release : wl_pointer_destroy)(pointer_);
        pointer_ = nullptr;
        // Without a pointer no surface is under it: Motion, Button and Axis report nothing until
        // the next Enter.
        over_ = nullptr;
    }
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(globals_.seat);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!keyboard && keyboard_) {
        (release ? wl_keyboard_release : wl_keyboard_destroy)(keyboard_);
        keyboard_ = nullptr;
    }
    const bool touch = capabilities & WL_SEAT_CAPABILITY_TOUCH;
    if (touch && !touch_) {
        touch_ = wl_seat_get_touch(globals_.seat);
        wl_touch_add_listener(touch_, &kTouchListener, this);
    } else if (!touch && touch_) {
        (release ? wl_touch_release : wl_touch_destroy)(touch_);
        touch_ = nullptr;
    }
}

void WaylandSeat::HidePointer(uint32_t serial) {
    if (pointer_) wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
}

void WaylandSeat::Enter(wl_surface* surface, uint32_t serial, QPointF at) {
    over_ = surface;
    at_ = at;
    owner_.PointerEntered(surface, serial, at);
}

void WaylandSeat::Leave(wl_surface* surface) {
    // A leave for another surface than the current one must not clear the newer one; the owner
    // hears of it either way.
    if (over_ == surface) over_ = nullptr;
    owner_.PointerLeft(surface);
}

void WaylandSeat::Motion(QPointF at) {
    at_ = at;
    if (over_) owner_.PointerMoved(over_, at, buttons_, shift_);
}

void WaylandSeat::Button(uint32_t button, bool pressed) {
    const int code = ButtonCode(button);
    if (!pressed) {
        // A release only updates the mask that Motion passes on: with left and middle held it is
        // 5, and releasing left leaves 4.
        buttons_ &= ~code;
        return;
    }
    // The mask is kept even when no surface is under the pointer, while the owner gets the code of
    // this one button, not the mask.
    buttons_ |= code;
    if (over_) owner_.PointerPressed(over_, at_, code, shift_);
}

void WaylandSeat::Axis() {
    if (over_) owner_.PointerPressed(over_, at_, 0, shift_);
}

// A touch brings its own surface and position, so it needs no Enter and leaves the pointer's state
// alone.
void WaylandSeat::Touch(wl_surface* surface, QPointF at) { owner_.PointerPressed(surface, at, 1, shift_); }

void WaylandSeat::Key(uint32_t key, bool pressed) {
    // Releases are dropped, but a key without a code is still reported, as 0.
    if (pressed) owner_.KeyPressed(WindowsKeyCode(key), shift_);
}

// xkb's usual modifier masks: Shift, Control and Mod1 (Alt); Windows' shift codes 1, 2, 4.
void WaylandSeat::Modifiers(uint32_t depressed) {
    // Shift with Alt arrives as 1 + 8 = 9 and becomes 1 | 4 = 5; other bits, such as 2 for Caps
    // Lock, are ignored.
    shift_ = ((depressed & 1) ? 1 : 0) | ((depressed & 4) ? 2 : 0) | ((depressed & 8) ? 4 : 0);
}
