// SPDX-License-Identifier: MIT
// The settings box's tiled background: which tiles one repaint draws, where and in what order.
#include "support/DrawRecorder.h"
#include "support/FakeScreen.h"
#include "support/SettingsDoubles.h"

#include "runtime/RuntimeError.h"
#include "runtime/testing/TestRuntime.h"
#include "settings/frmConfig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct Tile {
    Single x, y;
    friend bool operator==(Tile a, Tile b) { return a.x == b.x && a.y == b.y; }
    friend std::ostream& operator<<(std::ostream& os, Tile t) { return os << "(" << t.x << ", " << t.y << ")"; }
};

std::vector<Tile> TilesOf(const DrawRecorder& drawn) {
    std::vector<Tile> tiles;
    for (const auto& d : drawn.draws) tiles.push_back({d.x, d.y});
    return tiles;
}

// All rows of the first column from the top down, then the next column, and so on.
std::vector<Tile> ColumnByColumn(const std::vector<Single>& columns, const std::vector<Single>& rows) {
    std::vector<Tile> tiles;
    for (Single x : columns)
        for (Single y : rows) tiles.push_back({x, y});
    return tiles;
}

class TileBitmapTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramForTest(); }
    void TearDown() override { ResetProgramForTest(); }

    FakeScreen screen{1920 * 15, 1080 * 15};
    DrawRecorder drawn;
    Seam<ScreenMetricsService>::Override screenOverride{screen};
    Seam<DrawObserver>::Override drawOverride{drawn};
};

struct TileCase {
    const char* name;
    Single twips;                  // per screen pixel
    Single formWidth, formHeight;  // 0: the box's own size
    Single tileWidth, tileHeight;
    std::vector<Single> columns, rows;
};

void PrintTo(const TileCase& c, std::ostream* os) { *os << c.name; }

class TileBitmapCases : public TileBitmapTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileBitmapCases, OneRepaintDrawsEveryTileColumnByColumn) {
    const TileCase& c = GetParam();
    screen.SetPixels(1920, 1080, c.twips);
    FrmConfig& box = frmConfig();  // created now, so that it is placed at this pixel size
    if (c.formWidth > 0) box.Move(2265, 2805, c.formWidth, c.formHeight);

    box.Form_Paint();

    EXPECT_EQ(TilesOf(drawn), ColumnByColumn(c.columns, c.rows));
    for (const auto& d : drawn.draws) {
        EXPECT_EQ(d.form, &box);
        EXPECT_EQ(d.picture, box.Picture1.GetPicture());
        EXPECT_EQ(d.width, c.tileWidth);
        EXPECT_EQ(d.height, c.tileHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TileBitmapCases,
    ::testing::Values(
        // 5010 x 1995 twips: 3 whole tiles across and 1 down, plus 2 each; the last column and
        // row lie wholly outside.
        TileCase{"BoxAt15Twips", 15, 0, 0, 1275, 1200, {0, 1275, 2550, 3825, 5100}, {0, 1200, 2400}},
        // 418 x 166 pixels of 12 twips: 5016 x 1992 twips.
        TileCase{"BoxAt12Twips", 12, 0, 0, 1020, 960, {0, 1020, 2040, 3060, 4080, 5100}, {0, 960, 1920, 2880}},
        TileCase{"WidthAnExactMultiple", 15, 2550, 1995, 1275, 1200, {0, 1275, 2550, 3825}, {0, 1200, 2400}},
        TileCase{"FormSmallerThanATile", 15, 600, 450, 1275, 1200, {0, 1275}, {0, 1200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileBitmapTest, EveryRepaintDrawsAllTilesAgain) {
    frmConfig().Form_Paint();
    frmConfig().Form_Paint();
    EXPECT_EQ(drawn.draws.size(), 30u);
}

// 32,768 whole tiles across: the last column index does not fit into 16 bits.
TEST_F(TileBitmapTest, AColumnIndexBeyond16BitsIsAnOverflowBeforeAnyDraw) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows makes no window this wide: it keeps a window's size within bounds";
#endif
    FrmConfig& box = frmConfig();
    box.Move(0, 0, 32768.0f * 1275, 1995);
    try {
        box.Form_Paint();
        FAIL() << "no run-time error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrOverflow);
    }
    EXPECT_TRUE(drawn.draws.empty());
}

}  // namespace
