#pragma once
// Doubles and a fixture for the saver's tests: a screen of any size in twips, a synthetic
// desktop snapshot, a recording pointer, and observers of every draw and every event pump.
#include "platform/Pointer.h"
#include "platform/ScreenCapture.h"
#include "runtime/PictureData.h"
#include "runtime/Seams.h"
#include "saver/frmSaver.h"
#include "test_draw_recorder.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <functional>
#include <vector>

struct NoOtherCopy : InstanceService {
    bool AnotherCopyRuns() override { return false; }
};

struct FakeScreen : ScreenMetricsService {
    Single width = 9600, height = 7200;  // twips
    Single twipsX = 15, twipsY = 15;
    Single Width() override { return width; }
    Single Height() override { return height; }
    Single TwipsX() override { return twipsX; }
    Single TwipsY() override { return twipsY; }
};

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

struct PumpCounter : PumpObserver {
    int count = 0;
    std::function<void(int)> onPump;  // gets the number of this pump, from 1 on
    void Pumped() override {
        ++count;
        if (onPump) onPump(count);
    }
};

class SaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramForTest();
        SetMinimumFrameTime(0);
        InstallInstanceService(&instance);
        InstallScreenMetrics(&screen);
        InstallPointerService(&pointer);
        InstallScreenCapture(&capture);
        InstallDrawObserver(&drawn);
        InstallPumpObserver(&pumps);
    }
    void TearDown() override {
        ResetProgramForTest();
        InstallPumpObserver(nullptr);
        InstallDrawObserver(nullptr);
        InstallScreenCapture(nullptr);
        InstallPointerService(nullptr);
        InstallScreenMetrics(nullptr);
        InstallInstanceService(nullptr);
        SetMinimumFrameTime(20);
    }

    // The saver form after ResetMotion, as Form_Load leaves it before its first frame.
    FrmSaver& MovingSaver() {
        FrmSaver& saver = frmSaver();
        saver.ResetMotion();
        return saver;
    }

    static const void* DataOf(const Picture& picture) { return picture.GetData().get(); }

    NoOtherCopy instance;
    FakeScreen screen;
    RecordingPointer pointer;
    SyntheticCapture capture;
    DrawRecorder drawn;
    PumpCounter pumps;
};

inline Picture SolidPicture(QColor color, int width = 16, int height = 16) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return MakePicture(image);
}

// The colour of a pixel as 0xRRGGBB, for readable failures.
inline unsigned RgbAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFFu;
}
