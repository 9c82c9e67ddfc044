// SPDX-License-Identifier: MIT
// Main's dispatch on the command line, over whole start-ups run headless.
#include "startup/modScreenSaver.h"

#include "saver/frmSaver.h"
#include "support/SaverTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Runs Main over a table of command lines and tells the four branches apart by how the start-up
// ended, which forms stayed loaded, how often the previous-instance service was asked and how many
// pumps ran. A counter with a settable answer replaces that service, and a hook on the message
// pump asks the saver to close so that its run ends. One fixture serves the whole table, so the
// loop clears program and counters before each row.
struct CountingInstance : InstanceService {
    bool another = false;
    int asked = 0;
    bool AnotherCopyRuns() override {
        ++asked;
        return another;
    }
};

class MainTest : public SaverTest {
protected:
    void SetUp() override {
        SaverTest::SetUp();
        // The saver runs until something stops it: a close request in its first frame.
        pumps.onPump = [](int n) {
            // The first pump belongs to the backdrop, so the second is the first one inside a
            // frame.
            if (n != 2) return;
            Integer cancel = 0;
            frmSaver().Form_QueryUnload(cancel, vbFormControlMenu);
        };
    }

    CountingInstance copies;
    Seam<InstanceService>::Override copiesOverride{copies};
};

enum class Branch { Nothing, Settings, Saver, SaverRefused };

TEST_F(MainTest, DispatchesOnTheFirstTwoCharactersUpperCased) {
    struct Case {
        const char* text;
        Branch branch;
        bool anotherCopy = false;
    };
    // Two characters decide: "/sx" is cut to "/s" and matches as "/S", while " /s" is cut to a
    // blank and a slash and matches nothing.
    const Case cases[] = {
        {"/S", Branch::Saver},
        {"/s", Branch::Saver},
        {"/s 5", Branch::Saver},
        {"/sx", Branch::Saver},
        {"/S", Branch::SaverRefused, true},
        {"/C", Branch::Settings},
        {"/c", Branch::Settings},
        {"/c:1234", Branch::Settings},
        {"/C", Branch::Settings, true},
        {"", Branch::Nothing},
        {"/p 1234", Branch::Nothing},
        {"/a", Branch::Nothing},
        {" /s", Branch::Nothing},
        {"-s", Branch::Nothing},
        {"/", Branch::Nothing},
        {"s/", Branch::Nothing},
        {"/ S", Branch::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("command line '") + c.text + "'");
        ResetProgramForTest();
        copies.asked = 0;
        copies.another = c.anotherCopy;
        pumps.count = 0;

        const StartupOutcome outcome = RunStartupForTest(c.text, &Main);

        switch (c.branch) {
        case Branch::Nothing:
            EXPECT_EQ(outcome.kind, StartupOutcome::Kind::Returned);
            EXPECT_TRUE(outcome.loadedForms.empty());
            EXPECT_EQ(copies.asked, 0);
            break;
        case Branch::Settings:
            EXPECT_EQ(outcome.kind, StartupOutcome::Kind::Returned);
            EXPECT_EQ(outcome.loadedForms, std::vector<std::string>{"frmConfig"});
            // Settings open without asking about other copies, even in the row where another one
            // runs.
            EXPECT_EQ(copies.asked, 0);
            break;
        case Branch::Saver:
            EXPECT_EQ(outcome.kind, StartupOutcome::Kind::Ended);
            EXPECT_TRUE(outcome.loadedForms.empty());
            EXPECT_EQ(copies.asked, 1);
            EXPECT_EQ(pumps.count % 501, 1) << "the backdrop's pump, then whole frames";
            // One backdrop pump and one frame of 501 make 502. The remainder test alone would also
            // accept a count of 1, a run without any frame.
            EXPECT_GE(pumps.count, 502);
            break;
        case Branch::SaverRefused:
            EXPECT_EQ(outcome.kind, StartupOutcome::Kind::Ended);
            EXPECT_EQ(copies.asked, 1);
            EXPECT_EQ(pumps.count, 0) << "no saver window, no frame";
            break;
        }
    }
}

}  // namespace
