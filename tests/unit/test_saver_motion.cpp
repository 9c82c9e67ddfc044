// SPDX-License-Identifier: MIT
// The bouncing picture and the picture rotation: ResetMotion, AnimateStep, Timer1_Timer.
#include "support/SaverTest.h"

#include "runtime/RuntimeError.h"

#include <algorithm>

namespace {

// Runs the saver form frame by frame against a fake screen and checks where each picture lands.
// AnimateStep moves the position by the current step, draws, then pumps events; a position at or
// past the limit is still drawn, and the next frame goes the other way. ResetMotion has to come
// before the first frame, mostly through MovingSaver. Timer1_Timer advances the picture index and
// leaves the position alone, so its effect shows at the next frame. The tests read the results
// from the fixture's recorder by index.
struct Position {
    int x, y;
    friend bool operator==(Position a, Position b) { return a.x == b.x && a.y == b.y; }
    friend std::ostream& operator<<(std::ostream& os, Position p) { return os << "(" << p.x << ", " << p.y << ")"; }
};

class SaverMotion : public SaverTest {
protected:
    // Runs `frames` frames; element k - 1 is where frame k drew the picture.
    std::vector<Position> Run(FrmSaver& saver, int frames) {
        // Noting where the recorder stands lets a test call Run several times: each call returns
        // only the frames it ran itself.
        const std::size_t first = drawn.draws.size();
        for (int i = 0; i < frames; ++i) saver.AnimateStep();
        std::vector<Position> positions;
        for (std::size_t i = first; i < drawn.draws.size(); ++i)
            positions.push_back({static_cast<int>(drawn.draws[i].x), static_cast<int>(drawn.draws[i].y)});
        return positions;
    }
};

TEST_F(SaverMotion, ResetMotionSetsTheStartAndLeavesThePictureAlone) {
    FrmSaver& saver = frmSaver();
    // An index other than 0, so that a reset which also cleared it would show.
    saver.state.PicIndex = 4;
    saver.ResetMotion();
    const SaverState& s = saver.state;
    EXPECT_EQ(s.PicWidth.Value(), 3200);
    EXPECT_EQ(s.PicHeight.Value(), 4600);
    EXPECT_EQ(s.PicX.Value(), 0);
    EXPECT_EQ(s.PicY.Value(), 0);
    EXPECT_EQ(s.StepX.Value(), 45);
    EXPECT_EQ(s.StepY.Value(), 40);
    EXPECT_EQ(s.PicIndex.Value(), 4);
    EXPECT_TRUE(drawn.draws.empty());
}

TEST_F(SaverMotion, FirstFrameDrawsPictureZeroAt45And40MovingRightAndDown) {
    FrmSaver& saver = MovingSaver();
    saver.AnimateStep();
    ASSERT_EQ(drawn.draws.size(), 1u);
    const auto& draw = drawn.draws[0];
    EXPECT_EQ(draw.form, &saver);
    EXPECT_EQ(draw.picture, saver.imgPicture(0).GetPicture());
    EXPECT_EQ(draw.x, 45);
    EXPECT_EQ(draw.y, 40);
    EXPECT_EQ(draw.width, 3200);
    EXPECT_EQ(draw.height, 4600);
    EXPECT_EQ(saver.state.StepX.Value(), 45);
    EXPECT_EQ(saver.state.StepY.Value(), 40);
}

// 9,600 x 7,200 twips: the picture turns at 6,400 - a step past the right edge room, flush at
// the bottom (7,200 - 4,600 = 2,600), and flush at 0 on the other sides.
TEST_F(SaverMotion, BouncesOnA640By480Screen) {
    screen.width = 9600;
    screen.height = 7200;
    FrmSaver& saver = MovingSaver();
    const std::vector<Position> p = Run(saver, 600);

    // The room across is 9,600 - 3,200 = 6,400. Frame 142 draws at 6,390, just short of it, so
    // frame 143 goes on to 6,435 and frame 144 is the first to come back. Down, frame 65 reaches
    // 65 x 40 = 2,600 exactly and frame 66 turns: touching the limit is enough. Each axis turns on
    // its own.
    const struct {
        int frame;
        Position at;
    } table[] = {
        {1, {45, 40}},      {2, {90, 80}},    {64, {2880, 2560}}, {65, {2925, 2600}}, {66, {2970, 2560}},
        {129, {5805, 40}},  {130, {5850, 0}}, {131, {5895, 40}},  {142, {6390, 480}}, {143, {6435, 520}},
        {144, {6390, 560}}, {286, {0, 1040}}, {287, {45, 1080}},
    };
    for (const auto& row : table) EXPECT_EQ(p[row.frame - 1], row.at) << "frame " << row.frame;

    // From the right turn: 6,435, 6,390, ... 45, 0, then back out at 45.
    std::vector<int> run, expected;
    // Frames 143 to 287 are 145 positions: 144 from 6,435 down to 0, and one step back out.
    for (int k = 143; k <= 287; ++k) run.push_back(p[k - 1].x);
    for (int x = 6435; x >= 0; x -= 45) expected.push_back(x);
    expected.push_back(45);
    EXPECT_EQ(run, expected);

    // Each comparison looks at one coordinate, so the extremes of x and y may come from different
    // frames. 600 frames hold two full round trips across, 286 frames each.
    const auto [minX, maxX] = std::minmax_element(p.begin(), p.end(), [](auto a, auto b) { return a.x < b.x; });
    const auto [minY, maxY] = std::minmax_element(p.begin(), p.end(), [](auto a, auto b) { return a.y < b.y; });
    EXPECT_EQ(minX->x, 0);
    EXPECT_EQ(maxX->x, 6435);
    EXPECT_EQ(minY->y, 0);
    EXPECT_EQ(maxY->y, 2600);
    for (const auto& draw : drawn.draws) {
        EXPECT_EQ(draw.width, 3200);
        EXPECT_EQ(draw.height, 4600);
    }
}

// Where the screen leaves the picture at most one step of room, it turns at every frame.
TEST_F(SaverMotion, JittersOnScreensBarelyLargerThanThePicture) {
    // A room of 3,245 - 3,200 = 45 is reached by the first step, so the picture goes straight back
    // to 0. With 46 that step falls one short, a second one goes to 90, and the way back passes
    // 45. At 1,500 x 1,200 the room is negative, and the picture must still swing between 0 and
    // one step.
    const struct {
        Single width, height;
        std::vector<int> xs, ys;
    } table[] = {
        {3245, 4640, {45, 0, 45, 0, 45}, {40, 0, 40, 0, 40}},
        {3200, 4600, {45, 0, 45, 0, 45}, {40, 0, 40, 0, 40}},
        {1500, 1200, {45, 0, 45, 0, 45}, {40, 0, 40, 0, 40}},
        {3246, 4641, {45, 90, 45, 0, 45}, {40, 80, 40, 0, 40}},
    };
    for (const auto& row : table) {
        // Each row needs a fresh form, and the draws belong to the fixture, so they are emptied
        // separately.
        ResetProgramForTest();
        drawn.draws.clear();
        screen.width = row.width;
        screen.height = row.height;
        const std::vector<Position> p = Run(MovingSaver(), 5);
        std::vector<int> xs, ys;
        for (auto at : p) {
            xs.push_back(at.x);
            ys.push_back(at.y);
        }
        EXPECT_EQ(xs, row.xs) << row.width << " x " << row.height;
        EXPECT_EQ(ys, row.ys) << row.width << " x " << row.height;
    }
}

// Positions are 32-bit: screens past 32,767 twips bounce instead of overflowing.
TEST_F(SaverMotion, LargeScreensBounceWithoutOverflowForThousandsOfFrames) {
    // turnX is the first multiple of 45 at or past the room: 36,000 - 3,200 = 32,800 gives 729 x
    // 45 = 32,805. The way back takes 729 frames more, so x is 0 at frame 1,458. Down, 27,000 -
    // 4,600 = 22,400 is exactly 560 steps.
    const struct {
        const char* name;
        Single width, height;
        int frames, turnX, turnY, backAtZeroX;
    } table[] = {
        {"36,000 x 27,000 twips", 36000, 27000, 1460, 32805, 22400, 1458},
        {"3,840 x 2,160 pixels", 3840 * 15, 2160 * 15, 2420, 54405, 27800, 2418},
    };
    for (const auto& row : table) {
        ResetProgramForTest();
        drawn.draws.clear();
        screen.width = row.width;
        screen.height = row.height;
        std::vector<Position> p;
        EXPECT_NO_THROW(p = Run(MovingSaver(), row.frames)) << row.name;
        ASSERT_EQ(p.size(), static_cast<std::size_t>(row.frames)) << row.name;
        const int turnFrame = row.turnX / 45;
        EXPECT_EQ(p[turnFrame - 1].x, row.turnX) << row.name;
        EXPECT_EQ(p[turnFrame].x, row.turnX - 45) << row.name;
        EXPECT_EQ(p[row.backAtZeroX - 1].x, 0) << row.name;
        EXPECT_EQ(p[row.backAtZeroX].x, 45) << row.name;
        int maxY = 0;
        for (auto at : p) maxY = std::max(maxY, at.y);
        EXPECT_EQ(maxY, row.turnY) << row.name;
    }
}

TEST_F(SaverMotion, EveryFrameRuns501PumpsAfterItsDraw) {
    FrmSaver& saver = MovingSaver();
    std::size_t drawsAtFirstPump = 0;
    // A handler that runs in the first pump must find the new frame already drawn.
    pumps.onPump = [&](int n) {
        if (n == 1) drawsAtFirstPump = drawn.draws.size();
    };
    saver.AnimateStep();
    EXPECT_EQ(pumps.count, 501);
    EXPECT_EQ(drawsAtFirstPump, 1u);
    saver.AnimateStep();
    EXPECT_EQ(pumps.count, 1002);
}

TEST_F(SaverMotion, AStopInTheFirstPumpStillLetsTheFrameRunAll501) {
    FrmSaver& saver = MovingSaver();
    // The mouse handler runs inside the pump, while AnimateStep is still on the stack. It sets the
    // flag, but the frame does not leave early for it, so a loop of frames can react only between
    // two of them.
    pumps.onPump = [&](int n) {
        if (n == 1) saver.Form_MouseDown(1, 0, 100, 100);
    };
    saver.AnimateStep();
    EXPECT_TRUE(saver.state.StopSaver.IsTrue());
    EXPECT_EQ(pumps.count, 501);
}

TEST_F(SaverMotion, TimerRunsEvery30SecondsFromTheFormsCreation) {
    FrmSaver& saver = frmSaver();
    EXPECT_EQ(saver.Timer1.Interval(), 30000);
    ASSERT_TRUE(saver.Timer1.OnTimer);
    // Called directly, so nothing waits 30 seconds; the index going to 1 shows that the handler is
    // connected to the rotation.
    saver.Timer1.OnTimer();
    EXPECT_EQ(saver.state.PicIndex.Value(), 1);
}

TEST_F(SaverMotion, NineTicksRotateThePicturesBackToZero) {
    FrmSaver& saver = frmSaver();
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        saver.Timer1_Timer();
        seen.push_back(saver.state.PicIndex.Value());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
}

TEST_F(SaverMotion, ATickNeitherMovesNorDrawsAndTheNextFrameShowsTheNextPicture) {
    FrmSaver& saver = MovingSaver();
    Run(saver, 3);
    const SaverState before = saver.state;
    saver.Timer1_Timer();
    EXPECT_EQ(drawn.draws.size(), 3u);
    EXPECT_EQ(saver.state.PicX, before.PicX);
    EXPECT_EQ(saver.state.PicY, before.PicY);
    EXPECT_EQ(saver.state.StepX, before.StepX);
    EXPECT_EQ(saver.state.StepY, before.StepY);

    Run(saver, 1);
    ASSERT_EQ(drawn.draws.size(), 4u);
    EXPECT_EQ(drawn.draws[3].picture, saver.imgPicture(1).GetPicture());
    // The fourth step from 0: 4 x 45 = 180 and 4 x 40 = 160. A change of picture does not restart
    // the motion.
    EXPECT_EQ(drawn.draws[3].x, 180);
    EXPECT_EQ(drawn.draws[3].y, 160);
}

// Into a real backing image: nothing is erased, so each earlier copy keeps a strip along its
// trailing left and top edges, and the old picture's trail survives a change of picture.
TEST_F(SaverMotion, FramesPileUpIntoTheBackingImageLeavingATrail) {
    FrmSaver& saver = frmSaver();
    saver.SetBackColor(vbWhite);
    saver.Maximize();
    saver.SetAutoRedraw(true);
    saver.imgPicture(0).SetPicture(SolidPicture(kRed));
    saver.imgPicture(1).SetPicture(SolidPicture(kBlue));
    saver.ResetMotion();

    saver.AnimateStep();  // picture 0 at (45, 40): device pixels (3, 2.7)
    saver.Timer1_Timer();
    saver.AnimateStep();  // picture 1 at (90, 80): device pixels (6, 5.3)

    const Picture image = saver.Image();
    ASSERT_GE(image.PixelWidth(), 320);
    ASSERT_GE(image.PixelHeight(), 420);
    // At 15 twips a pixel the first copy spans about x 3 to 216 and y 2.7 to 309, the second x 6
    // to 219 and y 5.3 to 312. Column 4 and row 4 lie wholly between the two leading edges, clear
    // of partly covered pixels, and column 218 lies between the two right edges.
    const struct {
        int x, y;
        unsigned rgb;
        const char* what;
    } table[] = {
        {1, 1, 0xFFFFFF, "before the first copy"},
        {4, 150, 0xFF0000, "left strip of the first copy"},
        {150, 4, 0xFF0000, "top strip of the first copy"},
        {150, 150, 0x0000FF, "the second copy"},
        {218, 4, 0xFFFFFF, "past the first copy's right edge, above the second"},
        {300, 150, 0xFFFFFF, "right of both"},
        {150, 400, 0xFFFFFF, "below both"},
    };
    for (const auto& row : table)
        EXPECT_EQ(RgbAt(image, row.x, row.y), row.rgb) << row.what << " at " << row.x << ", " << row.y;
}

}  // namespace
