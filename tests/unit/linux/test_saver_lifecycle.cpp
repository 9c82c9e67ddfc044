// SPDX-License-Identifier: MIT
// The saver form's settings and its life: Form_Load from "/S" to the end of the program.
#include "linux/LinuxSaverTest.h"

#include "runtime/Program.h"
#include "startup/modScreenSaver.h"

namespace {

class SaverLifecycle : public LinuxSaverTest {
protected:
    // A desktop at least as large as the offscreen screen, one colour all over.
    void PlainDesktop(QColor color) {
        capture.snapshot = QImage(1920, 1080, QImage::Format_RGB32);
        capture.snapshot.fill(color);
    }
};

// The whole saver: stopped by a button in the third frame's pumps, it has drawn three frames,
// shown the pointer again and ended the program.
TEST_F(SaverLifecycle, RunsFramesUntilStoppedThenShowsThePointerAndEnds) {
    PlainDesktop(Qt::white);
    bool hiddenAtGrab = false, maximizedAtGrab = false, visibleAtFirstDraw = false;
    capture.onGrab = [&] {
        hiddenAtGrab = pointer.hidden;
        maximizedAtGrab = frmSaver().WindowState() == vbMaximized;
    };
    drawn.onDraw = [&] {
        if (drawn.draws.size() == 1) visibleAtFirstDraw = frmSaver().IsVisible();
    };
    pumps.onPump = [&](int n) {
        if (n == 1 + 2 * 501 + 7) frmSaver().Form_MouseDown(1, 0, 0, 0);
    };

    const StartupOutcome outcome = RunStartupForTest("/S", &Main);

    EXPECT_EQ(outcome.kind, StartupOutcome::Kind::Ended);
    EXPECT_TRUE(hiddenAtGrab) << "the pointer is hidden before the snapshot";
    EXPECT_TRUE(maximizedAtGrab) << "the form covers the screen before the snapshot";
    EXPECT_TRUE(visibleAtFirstDraw) << "the form is shown before the first frame";
    ASSERT_FALSE(pointer.calls.empty());
    EXPECT_TRUE(pointer.calls.front());
    EXPECT_FALSE(pointer.calls.back()) << "the pointer is shown again at the end";
    EXPECT_FALSE(pointer.hidden);
    EXPECT_EQ(capture.grabs, 1);
    ASSERT_EQ(drawn.draws.size(), 3u);
    EXPECT_EQ(drawn.draws[0].x, 45);
    EXPECT_EQ(drawn.draws[0].y, 40);
    EXPECT_EQ(drawn.draws[2].x, 135);
    EXPECT_EQ(pumps.count, 1 + 3 * 501) << "one pump for the backdrop, 501 per frame";
}

// The loop tests StopSaver after each frame, so a stop before the first still lets it draw.
TEST_F(SaverLifecycle, AStopDuringTheBackdropStillDrawsOneFrame) {
    PlainDesktop(Qt::white);
    pumps.onPump = [&](int n) {
        if (n == 1) frmSaver().Form_MouseDown(1, 0, 0, 0);
    };
    const StartupOutcome outcome = RunStartupForTest("/S", &Main);
    EXPECT_EQ(outcome.kind, StartupOutcome::Kind::Ended);
    ASSERT_EQ(drawn.draws.size(), 1u);
    EXPECT_EQ(drawn.draws[0].x, 45);
    EXPECT_EQ(drawn.draws[0].y, 40);
    EXPECT_EQ(pumps.count, 1 + 501);
}

TEST_F(SaverLifecycle, AKeyOrACloseRequestEndsItTheSameWay) {
    for (int how = 0; how < 2; ++how) {
        ResetProgramForTest();
        pointer.calls.clear();
        drawn.draws.clear();
        pumps.count = 0;
        PlainDesktop(Qt::white);
        pumps.onPump = [&](int n) {
            if (n != 600) return;
            if (how == 0) {
                frmSaver().Form_KeyDown(27, 0);
            } else {
                Integer cancel = 0;
                frmSaver().Form_QueryUnload(cancel, vbAppTaskManager);
            }
        };
        const StartupOutcome outcome = RunStartupForTest("/S", &Main);
        EXPECT_EQ(outcome.kind, StartupOutcome::Kind::Ended) << how;
        EXPECT_EQ(drawn.draws.size(), 2u) << how;
        ASSERT_FALSE(pointer.calls.empty()) << how;
        EXPECT_FALSE(pointer.hidden) << how;
    }
}

}  // namespace
