// SPDX-License-Identifier: MIT
// The buffers of a surface of the Wayland part, kept to the buffer contract: what is drawn never
// goes into a buffer the compositor holds, a buffer that missed frames is brought up to date
// before it is drawn into, each frame damages what changed since the last, and buffers are
// made only while the compositor holds the others.
#include "qtbackend/wayland/FrameBuffers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A buffer as the compositor treats it: held from the commit that showed it until released.
struct FakeBuffer : FrameBuffer {
    FakeBuffer(QSize size, std::vector<FakeBuffer*>& live) : pixels(size, QImage::Format_RGB32), live(live) {
        pixels.fill(Qt::magenta);
        live.push_back(this);
    }
    ~FakeBuffer() override { std::erase(live, this); }
    QImage& Pixels() override { return pixels; }
    bool Held() const override { return held; }
    QImage pixels;
    bool held = false;
    std::vector<FakeBuffer*>& live;
};

class FrameBuffersTest : public ::testing::Test {
protected:
    std::vector<FakeBuffer*> made_;  // those that exist; outlives the buffers
    FrameBuffers buffers{[this](QSize size) -> std::unique_ptr<FrameBuffer> {
        if (noMemory) return nullptr;
        return std::make_unique<FakeBuffer>(size, made_);
    }};
    bool noMemory = false;

    // Fills a box of `color` in the buffer to draw in now (or, not `overwriting`, masks what
    // it holds there with `color`); that buffer's pixels.
    QImage* Fill(const QRect& box, QColor color, bool overwriting = true) {
        QImage* target = buffers.Writable(overwriting ? box : QRect());
        if (!target) return nullptr;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                target->setPixel(x, y, overwriting ? color.rgb() : target->pixel(x, y) & color.rgb());
        buffers.Changed(box);
        return target;
    }
    // Shows a frame as the compositor takes it; the buffer shown and the damage.
    FakeBuffer* Show(QRegion& damage) {
        FrameBuffer* frame = buffers.Frame(damage);
        if (!frame) return nullptr;
        auto* shown = static_cast<FakeBuffer*>(frame);
        shown->held = true;
        buffers.Shown();
        return shown;
    }
    static bool Holds(const QImage& image, const QRect& box, QColor color) {
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (image.pixelColor(x, y) != color) return false;
        return true;
    }
};

TEST_F(FrameBuffersTest, ACompositorThatHoldsTheShownBufferGetsTwoTakingTurnsEachCaughtUp) {
    ASSERT_TRUE(buffers.Resize(QSize(40, 30), Qt::white));
    QRegion damage;
    FakeBuffer* first = Show(damage);
    EXPECT_EQ(damage, QRegion(0, 0, 40, 30)) << "a new image goes whole";

    // Held: the next drawing goes into another buffer, which first takes all the first holds.
    QImage* second = Fill(QRect(0, 0, 10, 10), Qt::red);
    ASSERT_NE(second, &first->pixels);
    EXPECT_TRUE(Holds(*second, QRect(10, 0, 30, 30), Qt::white));
    EXPECT_EQ(Show(damage)->pixels.constBits(), second->constBits());
    EXPECT_EQ(damage, QRegion(0, 0, 10, 10)) << "only what changed";

    // The compositor let the first go once the second took its place: the first takes turns
    // again, with the frame it missed.
    first->held = false;
    QImage* third = Fill(QRect(20, 20, 5, 5), Qt::blue);
    EXPECT_EQ(third, &first->pixels);
    EXPECT_TRUE(Holds(*third, QRect(0, 0, 10, 10), Qt::red)) << "the frame it missed";
    EXPECT_TRUE(Holds(*third, QRect(20, 20, 5, 5), Qt::blue));
    EXPECT_EQ(buffers.Count(), 2u);
}

TEST_F(FrameBuffersTest, WhatADrawingOverwritesIsNotCaughtUpButWhatItReadsIs) {
    ASSERT_TRUE(buffers.Resize(QSize(40, 30), Qt::white));
    QRegion damage;
    FakeBuffer* first = Show(damage);
    Fill(QRect(0, 0, 10, 10), Qt::red);
    FakeBuffer* second = Show(damage);

    // The first missed the red box; a picture drawn over half of it takes the other half.
    first->held = false;
    QImage* drawn = Fill(QRect(5, 0, 10, 10), Qt::blue);
    ASSERT_EQ(drawn, &first->pixels);
    EXPECT_TRUE(Holds(*drawn, QRect(0, 0, 5, 10), Qt::red));
    EXPECT_TRUE(Holds(*drawn, QRect(5, 0, 10, 10), Qt::blue));
    Show(damage);

    // A mask reads what is there: the second, which missed the blue box, has it first.
    second->held = false;
    QImage* masked = Fill(QRect(5, 0, 10, 10), QColor(0, 0, 0xff), false);
    ASSERT_EQ(masked, &second->pixels);
    EXPECT_TRUE(Holds(*masked, QRect(5, 0, 10, 10), Qt::blue));
    EXPECT_TRUE(Holds(*masked, QRect(0, 0, 5, 10), Qt::red));
}

TEST_F(FrameBuffersTest, ACompositorThatReleasesAtOnceNeedsOneBuffer) {
    ASSERT_TRUE(buffers.Resize(QSize(40, 30), Qt::white));
    QRegion damage;
    for (int frame = 0; frame < 10; ++frame) {
        Fill(QRect(frame, frame, 3, 3), Qt::red);
        Show(damage)->held = false;  // copied at its commit and released
    }
    EXPECT_EQ(buffers.Count(), 1u);
}

TEST_F(FrameBuffersTest, AThirdOnlyWhileBothAreHeldAndItGoesOnceUnused) {
    ASSERT_TRUE(buffers.Resize(QSize(20, 20), Qt::white));
    QRegion damage;
    Show(damage);
    Fill(QRect(0, 0, 2, 2), Qt::red);
    Show(damage);  // both held now
    QImage* third = Fill(QRect(5, 5, 2, 2), Qt::blue);
    EXPECT_EQ(buffers.Count(), 3u);
    EXPECT_TRUE(Holds(*third, QRect(0, 0, 2, 2), Qt::red));
    Show(damage);
    // The compositor gives the other two back; frames go on with two, the third is forgotten.
    for (FakeBuffer* b : made_) b->held = false;
    for (int frame = 0; frame < 100; ++frame) {
        Fill(QRect(frame % 18, 0, 2, 2), Qt::green);
        FakeBuffer* shown = Show(damage);
        for (FakeBuffer* b : made_)
            if (b != shown) b->held = false;
    }
    EXPECT_EQ(buffers.Count(), 2u);
}

TEST_F(FrameBuffersTest, AResizeKeepsWhatFitsFillsTheRestAndShowsItAll) {
    ASSERT_TRUE(buffers.Resize(QSize(20, 20), Qt::white));
    Fill(QRect(0, 0, 20, 20), Qt::red);
    QRegion damage;
    Show(damage);
    ASSERT_TRUE(buffers.Resize(QSize(30, 10), Qt::black));
    const QImage& now = buffers.Latest();
    EXPECT_EQ(now.size(), QSize(30, 10));
    EXPECT_TRUE(Holds(now, QRect(0, 0, 20, 10), Qt::red));
    EXPECT_TRUE(Holds(now, QRect(20, 0, 10, 10), Qt::black));
    Show(damage);
    EXPECT_EQ(damage, QRegion(0, 0, 30, 10));
}

TEST_F(FrameBuffersTest, ASurfaceMadeAnewGetsEverythingAndNothingComesWithoutAChange) {
    ASSERT_TRUE(buffers.Resize(QSize(20, 20), Qt::white));
    QRegion damage;
    Show(damage);
    EXPECT_EQ(Show(damage), nullptr) << "no change, no frame";
    buffers.DamageAll();
    ASSERT_NE(Show(damage), nullptr);
    EXPECT_EQ(damage, QRegion(0, 0, 20, 20));
}

TEST_F(FrameBuffersTest, WithoutMemoryNothingIsDrawnAndNothingIsShown) {
    noMemory = true;
    EXPECT_FALSE(buffers.Resize(QSize(20, 20), Qt::white));
    EXPECT_EQ(buffers.Writable(), nullptr);
    QRegion damage;
    EXPECT_EQ(buffers.Frame(damage), nullptr);
    EXPECT_TRUE(buffers.Latest().isNull());
}

}  // namespace
