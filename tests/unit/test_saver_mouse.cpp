// SPDX-License-Identifier: MIT
// What stops the saver: the mouse (more than two pixels of movement, or any button), a key,
// and a request to close the window.
#include "support/SaverTest.h"

#include <string>

namespace {

// Feeds mouse, key and close events straight to the form's handlers and checks the stop flag and
// the remembered pointer position. A remembered coordinate of 0 means that there is no reference
// yet, so the next movement is only sampled. Later movements are compared with the reference on
// each axis: up to two pixels, converted to twips, they replace it, and beyond that they set the
// flag and put the reference back to 0, 0. Because handlers share this state through the one form,
// tests that start over reset the program first.
struct Move {
    Single x, y;
    bool stops;         // StopSaver after this event
    long lastX, lastY;  // the accepted position after it (0, 0 after a stop)
};

struct MouseCase {
    const char* name;
    Single twips;  // per pixel, both axes
    std::vector<Move> moves;
};

class SaverMouse : public SaverTest {};

TEST_F(SaverMouse, MovementTable) {
    // The limit is two pixels in twips and is itself accepted: 30 at 15 twips, 24 at 12. So 1,000
    // to 1,030 passes at 15 but stops at 12. An event at x = 0 stores 0, which reads as no
    // reference, so the jump to 3,000 after it is sampled and not measured. After a stop the flag
    // stays set while sampling starts again, hence the last event with both a stop and a position.
    const MouseCase table[] = {
        {"the first event only samples, wherever it is", 15, {{5000, 3000, false, 5000, 3000}}},
        {"2 pixels along x are accepted at 15",
         15,
         {{1000, 1000, false, 1000, 1000}, {1030, 1000, false, 1030, 1000}, {1000, 1000, false, 1000, 1000}}},
        {"2 pixels along both axes are accepted",
         15,
         {{1000, 1000, false, 1000, 1000}, {1030, 1030, false, 1030, 1030}}},
        {"3 pixels along x stop at 15", 15, {{1000, 1000, false, 1000, 1000}, {1045, 1000, true, 0, 0}}},
        {"3 pixels along y alone stop at 15", 15, {{1000, 1000, false, 1000, 1000}, {1000, 955, true, 0, 0}}},
        {"just past 2 pixels stops", 15, {{1000, 1000, false, 1000, 1000}, {1030.5f, 1000, true, 0, 0}}},
        {"2 pixels are accepted at 12", 12, {{1000, 1000, false, 1000, 1000}, {1024, 976, false, 1024, 976}}},
        {"3 pixels stop at 12", 12, {{1000, 1000, false, 1000, 1000}, {1036, 1000, true, 0, 0}}},
        {"2 pixels at 15 are more than 2 at 12", 12, {{1000, 1000, false, 1000, 1000}, {1030, 1000, true, 0, 0}}},
        {"positions round to nearest, halves to even",
         15,
         {{1000.5f, 1001.5f, false, 1000, 1002},
          {1001.5f, 1000.5f, false, 1002, 1000},
          {1002.6f, 1002.4f, false, 1003, 1002},
          {1002.4f, 1002.6f, false, 1002, 1003}}},
        // The reference is the rounded sample: 1000.5 is kept as 1000, so 1030.5 is 30.5 away.
        {"the distance is taken from the rounded position",
         15,
         {{1000.5f, 1000, false, 1000, 1000}, {1030.5f, 1000, true, 0, 0}}},
        {"on the left edge the next event only samples",
         15,
         {{0, 500, false, 0, 500}, {3000, 500, false, 3000, 500}, {3045, 500, true, 0, 0}}},
        {"on the top edge the next event only samples", 15, {{500, 0, false, 500, 0}, {500, 3000, false, 500, 3000}}},
        {"after a stop the next event samples again",
         15,
         {{1000, 1000, false, 1000, 1000}, {2000, 1000, true, 0, 0}, {4000, 4000, true, 4000, 4000}}},
        // 32-bit positions: pixel 2,400 at 15 twips is 36,000 twips.
        {"positions past 32,767 twips fit",
         15,
         {{36000, 21000, false, 36000, 21000}, {36030, 21000, false, 36030, 21000}, {36075, 21000, true, 0, 0}}},
    };
    for (const auto& row : table) {
        // Without a new form a row would start with the reference and the stop flag of the row
        // before it.
        ResetProgramForTest();
        screen.twipsX = screen.twipsY = row.twips;
        FrmSaver& saver = frmSaver();
        int step = 0;
        for (const Move& m : row.moves) {
            ++step;
            saver.Form_MouseMove(0, 0, m.x, m.y);
            const std::string where = std::string(row.name) + ", event " + std::to_string(step);
            EXPECT_EQ(saver.state.StopSaver.IsTrue(), m.stops) << where;
            EXPECT_EQ(saver.state.LastMouseX.Value(), m.lastX) << where;
            EXPECT_EQ(saver.state.LastMouseY.Value(), m.lastY) << where;
        }
    }
}

// Every accepted position becomes the new reference, so steps of 2 pixels never stop it.
TEST_F(SaverMouse, SlowDriftNeverStops) {
    for (Single twips : {15.0f, 12.0f}) {
        ResetProgramForTest();
        screen.twipsX = screen.twipsY = twips;
        FrmSaver& saver = frmSaver();
        // At 15 twips the positions run 130, 160, 190 and so on, each exactly 30 from the last.
        // Measured from the first sample instead, the third event would be 60 away and stop the
        // saver. The end is 100 + 2,000 x 15 = 30,100, or 24,100 at 12 twips.
        for (int i = 1; i <= 1000; ++i) saver.Form_MouseMove(0, 0, 100 + 2 * twips * i, 100 + 2 * twips * i);
        EXPECT_FALSE(saver.state.StopSaver.IsTrue()) << twips;
        EXPECT_EQ(saver.state.LastMouseX.Value(), static_cast<long>(100 + 2000 * twips)) << twips;
    }
}

TEST_F(SaverMouse, TheLimitsAreReadAfreshAtEveryEvent) {
    FrmSaver& saver = frmSaver();
    saver.Form_MouseMove(0, 0, 1000, 1000);
    saver.Form_MouseMove(0, 0, 1030, 1000);
    EXPECT_FALSE(saver.state.StopSaver.IsTrue());
    // The limit along x drops from 30 to 24 twips, so the same move of 30 that was just accepted
    // now stops.
    screen.twipsX = 12;
    saver.Form_MouseMove(0, 0, 1060, 1000);
    EXPECT_TRUE(saver.state.StopSaver.IsTrue());
}

TEST_F(SaverMouse, AnyButtonStopsWithoutMovement) {
    for (int button : {1, 2, 4}) {
        ResetProgramForTest();
        FrmSaver& saver = frmSaver();
        // Samples a position first, so that the zeros checked below come from the button's
        // handler. The press is at the same point, which rules out movement as the cause.
        saver.Form_MouseMove(0, 0, 1000, 1000);
        saver.Form_MouseDown(static_cast<std::int16_t>(button), 0, 1000, 1000);
        EXPECT_TRUE(saver.state.StopSaver.IsTrue()) << button;
        EXPECT_EQ(saver.state.LastMouseX.Value(), 0) << button;
        EXPECT_EQ(saver.state.LastMouseY.Value(), 0) << button;
    }
}

TEST_F(SaverMouse, AKeyStopsLikeAButton) {
    FrmSaver& saver = frmSaver();
    saver.Form_MouseMove(0, 0, 1000, 1000);
    saver.Form_KeyDown(65, 0);
    EXPECT_TRUE(saver.state.StopSaver.IsTrue());
    EXPECT_EQ(saver.state.LastMouseX.Value(), 0);
    EXPECT_EQ(saver.state.LastMouseY.Value(), 0);
}

// The loop must end by itself, so that the pointer comes back: a close only asks it to.
TEST_F(SaverMouse, ACloseRequestStopsTheSaverButKeepsTheFormLoaded) {
    FrmSaver& saver = frmSaver();
    for (int mode : {vbFormControlMenu, vbAppTaskManager}) {
        // Set to 0 anew for each mode, so each call has to refuse the close itself; -1 is True,
        // and the form stays loaded.
        Integer cancel = 0;
        saver.Form_QueryUnload(cancel, static_cast<std::int16_t>(mode));
        EXPECT_EQ(cancel.Value(), -1) << mode;
        EXPECT_TRUE(saver.state.StopSaver.IsTrue()) << mode;
    }
}

}  // namespace
