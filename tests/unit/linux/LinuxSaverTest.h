// SPDX-License-Identifier: MIT
#pragma once
// The saver's fixture with the Linux stand-ins replaced too: a synthetic desktop snapshot and a
// recording pointer, so that a test sees the capture and the pointer's hiding.
#include "qtbackend/Pointer.h"
#include "qtbackend/QtImage.h"
#include "qtbackend/ScreenCapture.h"
#include "support/SaverTest.h"

#include <QImage>

#include <functional>
#include <vector>

struct RecordingPointer : PointerService {
    std::vector<bool> calls;  // each SetHidden, in order
    bool hidden = false;
    void SetHidden(bool h) override {
        calls.push_back(h);
        hidden = h;
    }
};

struct SyntheticCapture : ScreenCapture {
    QImage snapshot;               // null: the capture fails
    std::function<void()> onGrab;  // sees the moment of the capture
    int grabs = 0;
    QImage Grab() override {
        ++grabs;
        if (onGrab) onGrab();
        return snapshot;
    }
};

class LinuxSaverTest : public SaverTest {
protected:
    // The fresh start shows the pointer; what the test records begins after it.
    void SetUp() override {
        SaverTest::SetUp();
        pointer.calls.clear();
    }

    RecordingPointer pointer;
    SyntheticCapture capture;

private:
    Seam<PointerService>::Override pointerOverride_{pointer};
    Seam<ScreenCapture>::Override captureOverride_{capture};
};

// The form's backing image as the test reads it.
inline QImage BackingOf(Form& form) { return QtImageOf(form.Image()).Pixels(); }

// The colour of a pixel as 0xRRGGBB, for readable failures.
inline unsigned RgbAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
