// SPDX-License-Identifier: MIT
#pragma once
// Inside the platform and runtime only (Qt and X11): memory shared with the X server
// (MIT-SHM), so that an image goes to the server or comes from it without passing through the
// connection, and without a copy of our own.
//
// Only with a local server that has MIT-SHM and whose screen (the program's) is 24-bit true
// colour laid out as QImage's RGB32 (red in the high byte); elsewhere Create gives null and the
// caller takes the ordinary way.
#include <QImage>

#include <xcb/xcb.h>

#include <memory>

class XShmSegment {
public:
    // Memory for an RGB32 image of `size`, attached by the server; null when none can be had.
    static std::shared_ptr<XShmSegment> Create(QSize size);
    ~XShmSegment();  // the server lets go of it; the memory goes with the last user
    XShmSegment(const XShmSegment&) = delete;
    XShmSegment& operator=(const XShmSegment&) = delete;

    xcb_connection_t* Connection() const { return c_; }
    uint32_t Id() const { return id_; }
    QSize Size() const { return size_; }
    unsigned char* Memory() const { return memory_; }

    // A QImage over the memory; the segment lives at least as long as the image does.
    static QImage ImageOver(const std::shared_ptr<XShmSegment>& segment);

private:
    XShmSegment(xcb_connection_t* c, QSize size, unsigned char* memory);
    xcb_connection_t* c_;
    uint32_t id_ = 0;
    bool attached_ = false;
    QSize size_;
    unsigned char* memory_;
};

// The root window of the program's screen when XShmSegment can serve it; null otherwise.
xcb_window_t XShmRoot(xcb_connection_t* c);
