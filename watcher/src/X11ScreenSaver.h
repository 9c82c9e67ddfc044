// SPDX-License-Identifier: MIT
#pragma once
// X11's way, where no saver host runs: the X server's own screen saver (MIT-SCREEN-SAVER).
// The watcher sets the server's saver time to its own and registers the server's external
// saver window (an input-only one, which draws nothing), so that the server, instead of
// blanking the screen, tells the watcher when its saver comes on. The server's timer is the one
// that X11 programs hold off: XScreenSaverSuspend (browsers, SDL games, video players) and
// XResetScreenSaver (xdg-screensaver, mpv); the SYNC extension's IDLETIME counter, whose alarms
// would also need no timer of the watcher's, counts input alone and sees neither. The server's
// earlier saver time, and its cycle, which the watcher turns off so that a saver that runs long
// is not woken, are set back at the end. The watch ends with the X server.
#include "IdleSource.h"

#include <cstdint>
#include <memory>
#include <string>

struct xcb_connection_t;

class X11ScreenSaver : public IdleSource {
public:
    // The X server of $DISPLAY; null, with `why`, when it cannot be reached.
    static std::unique_ptr<X11ScreenSaver> Connect(std::string& why);
    ~X11ScreenSaver() override;

    // Whether xscreensaver runs on the display: its window, a child of the root, carries
    // _SCREENSAVER_VERSION, where xscreensaver-command looks for it.
    bool XScreenSaverRuns();
    // Becomes the server's external saver, coming on after `seconds`; false, with `why`, when
    // the server has no MIT-SCREEN-SAVER or another program is its saver already.
    bool Take(int seconds, std::string& why);

    void Watch(EventLoop& loop, Listener listener) override;
    std::string Way() const override { return "the X server's screen saver (MIT-SCREEN-SAVER)"; }

private:
    explicit X11ScreenSaver(xcb_connection_t* connection, uint32_t root) : connection_(connection), root_(root) {}
    short Prepare();
    void Handle();

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint8_t notifyEvent_ = 0;
    bool taken_ = false;
    // The server's settings before: timeout and cycle in seconds, blanking and exposures.
    int16_t timeout_ = 0, interval_ = 0;
    uint8_t blanking_ = 0, exposures_ = 0;
    Listener listener_;
};
