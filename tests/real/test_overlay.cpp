// The diagnostics overlay drawn by the output stage on the real backend and read back:
// grid outlines, green figures, and nothing but the mouse dot while it is off.
#include "diagnostics.h"
#include "frame.h"
#include "headless.h"
#include "headless_checks.h"
#include "pf_graphics.h"
#include "state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 200;

uint32_t Rgb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

class OverlayReal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartHeadlessScreen(kW, kH); }
    static void TearDownTestSuite() { StopHeadlessScreen(); }
    void SetUp() override {
        ASSERT_TRUE(PfScreenIsOpen());
        StartRun();
        StartWorld();
        Program.ScreenWidth = Program.DesktopWidth;
        Program.ScreenHeight = Program.DesktopHeight;
        World.LastTypeIndex = 2;  // no no-data banner
        World.BottomBarHeight = 0;
        for (auto& column : World.Grid)
            for (GridCell& c : column) c.CellX = c.CellY = -5000;
        PfBeginScene();
        PfClear(0, 0, 0);
        PfEndScene();
    }
    static std::vector<uint32_t> Screen() { return ReadScreen(kW, kH); }
    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * kW + size_t(x)]; }
    static int Count(const std::vector<uint32_t>& px, uint32_t colour) {
        int n = 0;
        for (uint32_t p : px) n += p == colour;
        return n;
    }
};

TEST_F(OverlayReal, GridOutlinesAndFiguresShowOnlyInModeOne) {
    World.MATRIXSIZE = 1;
    World.AreaWidth = 10;
    World.AreaHeight = 10;
    World.Grid[0][0] = {-1.0f, 20.0f, 0};    // drawn: its right edge is column 8
    World.Grid[0][1] = {-1.5f, 60.0f, 0};    // not drawn (it would reach column 7)
    World.Grid[1][0] = {100.0f, 150.0f, 1};  // occupied: red
    World.Grid[1][1] = {float(kW), 100.0f, 0};
    View.MouseX = 50;
    View.MouseY = 120;

    View.AppMode = 1;
    OutputStage();
    std::vector<uint32_t> px = Screen();
    EXPECT_EQ(At(px, 8, 25), Rgb(100, 100, 100));
    EXPECT_EQ(At(px, 0, 29), Rgb(100, 100, 100));
    EXPECT_EQ(At(px, 7, 65), Rgb(0, 0, 0));
    EXPECT_EQ(At(px, 8, 65), Rgb(0, 0, 0));
    EXPECT_EQ(At(px, 100, 150), Rgb(255, 0, 0));
    EXPECT_EQ(At(px, 109, 159), Rgb(255, 0, 0));
    EXPECT_EQ(At(px, 105, 155), Rgb(0, 0, 0));  // outline only
    EXPECT_GT(Count(px, Rgb(0, 200, 0)), 500);  // sixteen lines of green figures
    EXPECT_EQ(At(px, 50, 120), Rgb(255, 255, 255));

    for (int mode : {0, 2, -1}) {
        PfBeginScene();
        PfClear(0, 0, 0);
        PfEndScene();
        View.AppMode = mode;
        OutputStage();
        px = Screen();
        EXPECT_EQ(Count(px, Rgb(0, 200, 0)), 0) << mode;
        EXPECT_EQ(Count(px, Rgb(100, 100, 100)), 0) << mode;
        EXPECT_EQ(Count(px, Rgb(255, 255, 255)), 1) << mode;  // the mouse dot alone
        EXPECT_EQ(At(px, 50, 120), Rgb(255, 255, 255)) << mode;
    }
}

TEST_F(OverlayReal, ObjectBlockAndLabelAppearBesideTheObject) {
    // Figures would cover the top-left; push the object below and right of them.
    View.AppMode = 1;
    Level.LastObjectIndex = 1;
    World.Objects[1].MapX = 200;
    World.Objects[1].MapY = 150;
    World.Objects[1].ObjectFile = "X.png";
    OutputStage();
    std::vector<uint32_t> px = Screen();
    // Label only (a static object): green at the object's row, none in the block's rows.
    auto greenIn = [&px](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += At(px, x, y) == Rgb(0, 200, 0);
        return n;
    };
    const int figures = greenIn(200, 164, kW, kH);  // the engine lines reaching there
    EXPECT_GT(greenIn(200, 150, kW, 163), 20);

    PfBeginScene();
    PfClear(0, 0, 0);
    PfEndScene();
    World.Objects[1].worldFTileVELO = 2;
    World.Objects[1].IsActive = 1;
    OutputStage();
    px = Screen();
    EXPECT_GT(greenIn(200, 164, kW, kH), figures + 20);
}

}  // namespace
