// SPDX-License-Identifier: MIT
#pragma once
// Doubles and a fixture for the saver's tests: a screen of any size in twips, no other copy
// running, and observers of every draw and every event pump. Pacing is off.
#include "runtime/testing/Seams.h"
#include "runtime/testing/TestRuntime.h"
#include "saver/frmSaver.h"
#include "support/DrawRecorder.h"
#include "support/FakeScreen.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct NoOtherCopy : InstanceService {
    bool AnotherCopyRuns() override { return false; }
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
    }
    void TearDown() override {
        ResetProgramForTest();
        SetMinimumFrameTime(20);
    }

    // The saver form after ResetMotion, as Form_Load leaves it before its first frame.
    FrmSaver& MovingSaver() {
        FrmSaver& saver = frmSaver();
        saver.ResetMotion();
        return saver;
    }

    NoOtherCopy instance;
    FakeScreen screen;
    DrawRecorder drawn;
    PumpCounter pumps;

private:
    Seam<InstanceService>::Override instanceOverride_{instance};
    Seam<ScreenMetricsService>::Override screenOverride_{screen};
    Seam<DrawObserver>::Override drawOverride_{drawn};
    Seam<PumpObserver>::Override pumpOverride_{pumps};
};
