// SPDX-License-Identifier: MIT
#pragma once
// The buffers one surface's image is drawn in, kept to the buffer contract: from the commit that
// shows a buffer until the compositor releases it, the compositor may read it at any time, so
// nothing is written into it. A drawing goes into a buffer that the compositor does not hold,
// brought up to date first with whatever it missed; the frame then shows that buffer, with only
// what changed since the last frame damaged.
//
// A compositor that copies a buffer at its commit releases it at once (mutter): one buffer
// serves. One that reads it until the next takes its place (wlroots, KWin) has two take turns,
// each catching up on the one frame it missed. While the compositor holds both, the release of
// one is awaited a little (it comes as soon as the compositor has shown the later one); a third
// is made only when none comes, and a buffer left unused for a while goes.
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class FrameBuffer {
public:
    virtual ~FrameBuffer() = default;
    // Its pixels, an RGB32 image over the buffer's memory.
    virtual QImage& Pixels() = 0;
    // Shown by a commit, and not yet released.
    virtual bool Held() const = 0;
};

class FrameBuffers {
public:
    // Makes a buffer of that size; null when the memory cannot be had.
    using Make = std::function<std::unique_ptr<FrameBuffer>(QSize)>;
    // Waits a little, handling the compositor's events, until `released` holds.
    using AwaitRelease = std::function<void(const std::function<bool()>& released)>;
    explicit FrameBuffers(Make make, AwaitRelease await = {}) : make_(std::move(make)), await_(std::move(await)) {}

    // Gives the image `size`, keeping what it held at its top-left corner, the rest `fill` (an
    // invalid colour: left as new memory is, for an image about to be written whole).
    // False when there is no memory for it (the image is then empty).
    bool Resize(QSize size, const QColor& fill);
    QSize Size() const { return latest_ ? latest_->buffer->Pixels().size() : QSize(); }

    // The image to draw into now, holding everything drawn so far, in a buffer the compositor
    // does not hold; null where no memory can be had. What the drawing is about to overwrite
    // whole need not be brought up to date (the saver's picture, drawn where it moved).
    QImage* Writable(const QRect& overwritten = QRect());
    // What was drawn into Writable() since.
    void Changed(const QRect& area);
    // Everything drawn so far, to read.
    const QImage& Latest() const;

    // What to show: the buffer that holds everything drawn, and the area changed since the
    // last frame; none when nothing changed. The caller commits it, and says so.
    FrameBuffer* Frame(QRegion& damage);
    void Shown();
    // Everything is to show again (a surface made anew).
    void DamageAll();

    // How many buffers there are (for tests and the benchmark).
    std::size_t Count() const { return buffers_.size(); }

private:
    struct Kept {
        std::unique_ptr<FrameBuffer> buffer;
        QRegion missed;      // drawn since it last held everything
        int idleFrames = 0;  // frames since it was last drawn into
    };
    Kept* Add(QSize size);
    Kept* LeastBehind() const;

    Make make_;
    AwaitRelease await_;
    std::vector<std::unique_ptr<Kept>> buffers_;
    Kept* latest_ = nullptr;  // holds everything drawn so far
    QRegion damage_;          // changed since the last frame
    QImage none_;
};
