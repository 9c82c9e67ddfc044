// SPDX-License-Identifier: MIT
// How handlers' errors and EndProgram leave the runtime: reported once, never through Qt's
// dispatch, the pointer shown again.
#include "runtime/Controls.h"
#include "runtime/Form.h"
#include "runtime/MessageBox.h"
#include "runtime/Program.h"
#include "runtime/PumpEvents.h"
#include "runtime/RuntimeError.h"
#include "runtime/testing/Seams.h"
#include "runtime/testing/TestRuntime.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <string>
#include <vector>

namespace {

struct RecordedBoxes : MessageBoxService {
    std::vector<std::string> prompts, titles;
    Integer Show(const std::string& prompt, Integer, const std::string& title) override {
        prompts.push_back(prompt);
        titles.push_back(title);
        return Integer(1);
    }
};

// Whether the pointer shows: the display counter is not negative.
bool PointerShown() {
    const int counter = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return counter >= 0;
}

// A form whose timer handler does what the test asks.
class TickingForm : public Form {
public:
    TickingForm() : Form("frmTicking"), Timer1(*this) {
        Timer1.SetInterval(1);
        Timer1.OnTimer = [this] {
            ++ticks;
            if (onTick) onTick();
        };
    }
    Timer Timer1;
    int ticks = 0;
    std::function<void()> onTick;
};

TickingForm& frmTicking() { return FormInstance<TickingForm>(); }

class RuntimeEventsTest : public testing::Test {
protected:
    void SetUp() override { ResetProgramForTest(); }
    void TearDown() override { ResetProgramForTest(); }
    // Pumps until the form's timer has ticked (a generous while), or the pump throws.
    static void PumpUntilTicked(TickingForm& form) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (form.ticks == 0 && std::chrono::steady_clock::now() < deadline) PumpEvents();
    }
    RecordedBoxes boxes;
    Seam<MessageBoxService>::Override boxesOverride{boxes};
};

TEST_F(RuntimeEventsTest, ErrorInAHandlerComesOutOfPumpEventsAndIsReportedOnce) {
    static int after = 0;
    after = 0;
    const auto outcome = RunStartupForTest("", [] {
        ShowCursor(FALSE);
        frmTicking().Load();
        frmTicking().onTick = [] { RaiseError(ErrOverflow); };
        PumpUntilTicked(frmTicking());
        ++after;  // never reached: the error unwinds the start-up
    });
    EXPECT_EQ(outcome.kind, StartupOutcome::Kind::Error);
    EXPECT_EQ(outcome.errorNumber, ErrOverflow);
    EXPECT_EQ(after, 0);
    ASSERT_EQ(boxes.prompts.size(), 1u);
    EXPECT_EQ(boxes.prompts[0], "Run-time error '6':\n\nOverflow");
    EXPECT_TRUE(PointerShown()) << "the pointer comes back before the report";
    EXPECT_TRUE(outcome.loadedForms.empty());
}

TEST_F(RuntimeEventsTest, EndProgramInAHandlerRunsNoMoreHandlers) {
    const auto outcome = RunStartupForTest("", [] {
        frmTicking().Load();
        frmTicking().onTick = [] { EndProgram(); };
        PumpUntilTicked(frmTicking());
        ADD_FAILURE() << "EndProgram returned into the start-up";
    });
    EXPECT_EQ(outcome.kind, StartupOutcome::Kind::Ended);
    EXPECT_EQ(frmTicking().ticks, 1);
    EXPECT_FALSE(frmTicking().IsLoaded());
    EXPECT_TRUE(boxes.prompts.empty());
}

// The pump after a frame waits out the frame time, but a handler that runs meanwhile ends the
// wait: the program's loop sees at once what the handler changed (the saver's stop).
TEST_F(RuntimeEventsTest, TheFrameWaitLastsTheFrameTimeUnlessAHandlerRuns) {
    using Clock = std::chrono::steady_clock;
    RunStartupForTest("", [] {
        TickingForm& form = frmTicking();
        form.SetAutoRedraw(true);
        form.Timer1.SetInterval(0);
        form.Load();
        const auto frame = [&form] {
            form.Line(Single(0), Single(0), Single(15), Single(15), LineForm::FilledBox);
            const auto start = Clock::now();
            PumpEvents();
            return Clock::now() - start;
        };
        SetMinimumFrameTime(60);
        // The first frame's time counts from its pump at the latest, so two take a whole one.
        EXPECT_GE(frame() + frame(), std::chrono::milliseconds(60)) << "nothing ran: the whole frame time";

        SetMinimumFrameTime(20000);
        form.Timer1.SetInterval(1);
        EXPECT_LT(frame(), std::chrono::seconds(10)) << "the timer's handler ended the wait";
        EXPECT_GE(form.ticks, 1);
        SetMinimumFrameTime(20);
    });
}

TEST_F(RuntimeEventsTest, ControlArrayIndexIsChecked) {
    const auto outcome = RunStartupForTest("", [] {
        ControlArray<ImageBox> images(frmTicking(), 9);
        images(Integer(8));
        images(Integer(9));
    });
    EXPECT_EQ(outcome.kind, StartupOutcome::Kind::Error);
    EXPECT_EQ(outcome.errorNumber, ErrSubscriptOutOfRange);
}

TEST_F(RuntimeEventsTest, CommandLineIsTheTextGiven) {
    RunStartupForTest("/c:1234  x", [] { EXPECT_EQ(CommandLine(), "/c:1234  x"); });
}

}  // namespace
