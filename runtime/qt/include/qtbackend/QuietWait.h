// SPDX-License-Identifier: MIT
#pragma once
// The saver's wait between two frames, without a pass of Qt's event loop when nothing came.
//
// A pass of Qt's loop (its timers, its posted events, the X events that the X connection's
// reader thread queued) costs about a third of a frame even when there is nothing to do, and
// most frames nothing comes. Everything that comes, bar a timer falling due, writes Qt's own
// wake-up descriptor: a posted event, an X event (the reader thread posts it), the end of the
// X connection. So the wait is a poll of that descriptor and of the end signals' pipe, with
// the frame's time left as its timeout; when either has something, Qt's loop runs at once.
// After every few waits, none longer than a frame, it runs anyway, so that its timers are
// late by at most that many frames (100 ms), however long the caller waits.
//
// Qt says nothing of its wake-up descriptor: it is found once, as the one descriptor of the
// process that a wake-up of the loop makes readable and a pass of the loop reads. Where none
// is found (another event loop, another platform) the backend waits in Qt's loop instead.
class QuietWait {
public:
    // How many waits in a row may end without a pass of Qt's loop, plus one.
    static constexpr int kWaitsPerPass = 5;
    // The longest one wait lasts, in milliseconds: a frame.
    static constexpr int kLongestWait = 20;

    // Finds Qt's wake-up descriptor, running Qt's loop to do so. Needs the application object.
    void Start();
    // A descriptor (the end signals' pipe) to poll beside it, or -1.
    void AlsoPoll(int fd) { signalFd_ = fd; }
    bool Active() const { return wakeFd_ >= 0; }
    // Waits at most `milliseconds`, and no longer than kLongestWait, when Active. True when
    // Qt's loop must run now: something came, or a pass is due.
    bool Wait(int milliseconds);

private:
    int wakeFd_ = -1;
    int signalFd_ = -1;
    int quietWaits_ = 0;
};
