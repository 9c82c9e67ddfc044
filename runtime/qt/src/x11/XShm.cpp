// SPDX-License-Identifier: MIT
#include "XShm.h"

#include "Xcb.h"

#include <QGuiApplication>

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

namespace {

// Makes System V shared memory that the program and the X server both attach, and wraps it as a
// QImage. XShmRoot decides whether the server and the screen allow it; Create then allocates the
// memory, attaches it on both sides and marks it for removal. The images from ImageOver hold a
// reference to the segment, so it is detached only after the last of them has gone.
constexpr uint8_t kDepth = 24;

bool Rgb32Visual(const xcb_screen_t* screen) {
    if (screen->root_depth != kDepth) return false;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != kDepth) continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            const xcb_visualtype_t* visual = v.data;
            if (visual->visual_id == screen->root_visual)
                return visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xFF0000 &&
                       visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
        }
    }
    return false;
}

// Qt calls this when the last image sharing the memory goes. It deletes the reference that
// ImageOver put on the heap; the segment itself goes only if no other reference is left.
void Release(void* segment) { delete static_cast<std::shared_ptr<XShmSegment>*>(segment); }

}  // namespace

xcb_window_t XShmRoot(xcb_connection_t* c) {
    if (!c || QGuiApplication::platformName() != "xcb") return XCB_WINDOW_NONE;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present) return XCB_WINDOW_NONE;
    const xcb_screen_t* screen = X11Screen(c);
    return screen && Rgb32Visual(screen) ? screen->root : xcb_window_t{XCB_WINDOW_NONE};
}

XShmSegment::XShmSegment(xcb_connection_t* c, QSize size, unsigned char* memory)
    : c_(c), size_(size), memory_(memory) {}

std::shared_ptr<XShmSegment> XShmSegment::Create(QSize size) {
    xcb_connection_t* c = X11Connection();
    if (size.isEmpty() || XShmRoot(c) == XCB_WINDOW_NONE) return nullptr;
    // Four bytes a pixel and no padding between rows, the same stride that ImageOver uses: 1920 by
    // 1080 takes 8294400 bytes. The sides are widened before they are multiplied, so the product
    // does not overflow an int.
    const size_t bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0) return nullptr;
    void* memory = shmat(shmId, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        // System V memory outlives the process unless it is removed, so it must go on this path
        // too.
        shmctl(shmId, IPC_RMID, nullptr);
        return nullptr;
    }
    // All pages at once: touched one by one, a full-screen image costs thousands of faults.
    madvise(memory, bytes, MADV_POPULATE_WRITE);
    // From here on the destructor unmaps the memory, also on the error return below; it then
    // leaves out the server's detach, as attached_ is still false.
    std::shared_ptr<XShmSegment> segment(new XShmSegment(c, size, static_cast<unsigned char*>(memory)));
    segment->id_ = xcb_generate_id(c);
    // A server on another machine cannot attach: it says so here.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, segment->id_, static_cast<uint32_t>(shmId), 0));
    shmctl(shmId, IPC_RMID, nullptr);  // the memory goes once both sides have let it go
    if (error) {
        std::free(error);
        return nullptr;
    }
    segment->attached_ = true;
    return segment;
}

XShmSegment::~XShmSegment() {
    if (attached_) {
        xcb_shm_detach(c_, id_);
        xcb_flush(c_);
    }
    shmdt(memory_);
}

QImage XShmSegment::ImageOver(const std::shared_ptr<XShmSegment>& segment) {
    const QSize size = segment->Size();
    return QImage(segment->Memory(), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32, &Release,
                  new std::shared_ptr<XShmSegment>(segment));
}
