// SPDX-License-Identifier: MIT
#include "qtbackend/wayland/ScreencopyCapture.h"

#include "qtbackend/wayland/ShmBuffer.h"
#include "qtbackend/wayland/WaylandLink.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <QTransform>

#include <wayland-client.h>

namespace {

// One output's copy, from the compositor's offers to the picture in our buffer.
struct Frame {
    // Borrowed from the capture for its wl_shm, which Copy needs to make the buffer.
    WaylandGlobals* globals = nullptr;
    zwlr_screencopy_frame_v1* frame = nullptr;
    uint32_t version = 0;
    // The wl_shm offer taken: the first of a format ShmImage reads.
    bool offered = false;
    // `otherFormat` is the last format refused, kept for the error text. Zero can stand for none
    // there, because wl_shm's 0 is ARGB8888, which is handled. For the same reason `format` cannot
    // tell whether an offer was taken, and `offered` does.
    uint32_t format = 0, otherFormat = 0, width = 0, height = 0, stride = 0;
    std::unique_ptr<ShmBuffer> buffer;
    uint32_t flags = 0;
    bool ready = false, failed = false;
    std::string error;  // ours: no format handled, no memory

    // One of three ends: the compositor's ready, its failed, or an error of ours that kept the
    // copy from being asked for.
    bool Finished() const { return ready || failed || !error.empty(); }
    // This body runs before the members are destroyed, so the frame object goes before the buffer
    // it may be copying into.
    ~Frame() {
        if (frame) zwlr_screencopy_frame_v1_destroy(frame);
    }

    // Once every offer is in: our buffer, and the copy into it.
    void Copy() {
        // A frame takes only one copy request, so a second call does nothing once a buffer exists.
        if (Finished() || buffer) return;
        if (!offered) {
            error = otherFormat ? ShmFormatRefused(otherFormat)
                                : "the compositor offers the screen copy in no shared-memory buffer";
            return;
        }
        buffer = ShmBuffer::Create(globals->shm, static_cast<int>(width), static_cast<int>(height),
                                   static_cast<int>(stride), format, error);
        // When Create fails it has filled `error`, which makes Finished true, so the wait ends
        // without a copy.
        if (buffer) zwlr_screencopy_frame_v1_copy(frame, buffer->buffer());
    }
};

void OnBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
              uint32_t stride) {
    auto* f = static_cast<Frame*>(data);
    // The first offer that can be read wins, and later ones change nothing. Its size and stride
    // are kept as given, since the buffer must match them exactly for the copy to be accepted.
    if (!f->offered && ShmFormatHandled(format)) {
        f->offered = true;
        f->format = format;
        f->width = width;
        f->height = height;
        f->stride = stride;
    } else if (!f->offered) {
        f->otherFormat = format;
    }
    // Before version 3 this one offer is all there is.
    if (f->version < ZWLR_SCREENCOPY_FRAME_V1_BUFFER_DONE_SINCE_VERSION) f->Copy();
}
void OnFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) { static_cast<Frame*>(data)->flags = flags; }
void OnReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    static_cast<Frame*>(data)->ready = true;
}
void OnFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Frame*>(data)->failed = true; }
void OnDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
// From version 3 on, the offers end with this event, so the copy waits for it and an unreadable
// first offer does no harm.
void OnBufferDone(void* data, zwlr_screencopy_frame_v1*) { static_cast<Frame*>(data)->Copy(); }
const zwlr_screencopy_frame_v1_listener kFrameListener{OnBuffer, OnFlags,  OnReady,     OnFailed,
                                                       OnDamage, OnDmabuf, OnBufferDone};

// A copy comes as the output's buffer holds it, turned and flipped as the output is (wl_output's
// transform); the user sees that undone: the buffer turned back (clockwise on the screen, as
// QTransform turns), then flipped back.
QImage AsShown(QImage buffer, int transform) {
    if (transform == WL_OUTPUT_TRANSFORM_NORMAL) return buffer;
    // The transforms run from 0 to 3 for quarter turns and from 4 to 7 for the same turns flipped.
    // So 5 gives 5 % 4 = 1, a turn of 90 degrees, and then the mirroring, as 5 >= 4. An odd number
    // of quarters swaps the sides: 1920x1080 becomes 1080x1920.
    if (const int quarters = transform % 4) buffer = buffer.transformed(QTransform().rotate(90.0 * quarters));
    if (transform >= WL_OUTPUT_TRANSFORM_FLIPPED) buffer = buffer.mirrored(true, false);
    return buffer;
}

}  // namespace

std::optional<std::vector<OutputShot>> ScreencopyCapture::Capture(const std::vector<std::string>& names,
                                                                  Deadline deadline, std::string& why) {
    if (!globals_.screencopy) {
        why = "the compositor offers no screencopy";
        return std::nullopt;
    }
    if (!globals_.shm) {
        why = "the compositor offers no shared memory (wl_shm)";
        return std::nullopt;
    }
    std::vector<WaylandOutput*> outputs;
    // All names are looked up before the first copy is asked for, so an unknown one costs no
    // request. The result follows the order of `names`.
    for (const std::string& name : names) {
        WaylandOutput* found = nullptr;
        for (WaylandOutput* o : globals_.Outputs())
            if (o->Name() == name) found = o;
        if (!found) {
            why = "the compositor has no output " + name;
            return std::nullopt;
        }
        outputs.push_back(found);
    }

    std::vector<std::unique_ptr<Frame>> frames;
    for (WaylandOutput* o : outputs) {
        auto f = std::make_unique<Frame>();
        f->globals = &globals_;
        f->version = globals_.screencopyVersion;
        // The 0 asks for the picture without the mouse pointer drawn in.
        f->frame = zwlr_screencopy_manager_v1_capture_output(globals_.screencopy, 0, o->output);
        // The listener keeps the Frame's address, which stays the same when the unique_ptr moves
        // into the vector.
        zwlr_screencopy_frame_v1_add_listener(f->frame, &kFrameListener, f.get());
        frames.push_back(std::move(f));
    }
    auto allFinished = [&] {
        for (auto& f : frames)
            if (!f->Finished()) return false;
        return true;
    };
    // All the copies are under way together and share the one deadline, rather than each waiting
    // for the one before.
    link_.SetDeadline(deadline);
    if (!link_.DispatchUntil(allFinished, why)) return std::nullopt;

    std::vector<OutputShot> shots;
    for (size_t i = 0; i < frames.size(); ++i) {
        Frame& f = *frames[i];
        // Finished says only that a frame is over, not how, so both kinds of failure are sorted
        // out here before the buffer is touched.
        if (!f.error.empty()) {
            why = f.error;
            return std::nullopt;
        }
        if (f.failed) {
            why = "the compositor refused the screen copy";
            return std::nullopt;
        }
        // Y_INVERT concerns the row order in the buffer, apart from the output's transform;
        // TakeImage undoes it first, and AsShown then turns upright rows.
        const bool yInvert = f.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
        QImage pixels = ShmBuffer::TakeImage(std::move(f.buffer), f.format, yInvert, why);
        if (pixels.isNull()) return std::nullopt;
        shots.push_back(OutputShot{outputs[i]->Name(), AsShown(std::move(pixels), outputs[i]->transform)});
    }
    return shots;
}
