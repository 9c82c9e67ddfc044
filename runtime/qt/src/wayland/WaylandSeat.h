// SPDX-License-Identifier: MIT
#pragma once
// The seat's pointer, keyboard and touch, for the Wayland part's own surfaces: what the user does
// over them, in their logical pixels, with the buttons and keys as the runtime names them
// (Windows' codes), and whether a surface has the pointer or the keyboard.
#include "qtbackend/wayland/WaylandGlobals.h"

#include <QPointF>

#include <cstdint>

struct wl_keyboard;
struct wl_pointer;
struct wl_surface;
struct wl_touch;

class WaylandSeat {
public:
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void PointerEntered(wl_surface* surface, uint32_t serial, QPointF at) = 0;
        virtual void PointerLeft(wl_surface* surface) = 0;
        virtual void PointerMoved(wl_surface* surface, QPointF at, int buttons, int shift) = 0;
        // A button (1 left, 2 right, 4 middle, 0 any other or a turn of the wheel) or a touch.
        virtual void PointerPressed(wl_surface* surface, QPointF at, int button, int shift) = 0;
        virtual void KeyboardEntered(wl_surface* surface) = 0;
        virtual void KeyboardLeft(wl_surface* surface) = 0;
        virtual void KeyPressed(int key, int shift) = 0;
    };

    WaylandSeat(WaylandGlobals& globals, Owner& owner);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    // The pointer shows no image over the surface it entered with `serial`.
    void HidePointer(uint32_t serial);

    // For the listeners.
    void Capabilities(uint32_t capabilities);
    void Enter(wl_surface* surface, uint32_t serial, QPointF at);
    void Leave(wl_surface* surface);
    void Motion(QPointF at);
    void Button(uint32_t button, bool pressed);
    void Axis();
    void Touch(wl_surface* surface, QPointF at);
    void KeyboardEnter(wl_surface* surface) { owner_.KeyboardEntered(surface); }
    void KeyboardLeave(wl_surface* surface) { owner_.KeyboardLeft(surface); }
    void Key(uint32_t key, bool pressed);
    void Modifiers(uint32_t depressed);

private:
    WaylandGlobals& globals_;
    Owner& owner_;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_touch* touch_ = nullptr;
    wl_surface* over_ = nullptr;  // the surface the pointer is on
    QPointF at_;
    int buttons_ = 0;
    int shift_ = 0;
};

// Windows' key code of an evdev key, as a US keyboard has it: letters and digits are their
// upper-case characters; 0 for a key the runtime has no code for.
int WindowsKeyCode(uint32_t evdevKey);
