// The diagnostics overlay on the recording double: the exact texts of the engine lines,
// where the object blocks go, and which grid areas count as on the screen.
#include "diagnostics.h"
#include "double/pf_double.h"
#include "pf_system.h"
#include "state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct PresOverlay : ::testing::Test {
    void SetUp() override {
        PfDoubleReset();
        StartRun();
        StartWorld();
        g_PfCalls.clear();
    }
};

TEST_F(PresOverlay, SixteenLinesForAKnownState) {
    World.AreaHeight = 32;
    World.AreaWidth = 32;
    World.MATRIXSIZE = 64;
    View.AreaX = 3;
    View.AreaY = 5;
    Level.LastCollisionIndex = 12;
    World.ScaleX = 1.5f;
    World.ScaleY = 0.8f;
    World.SOURCEWIDTH = 640.5f;  // ties to even
    World.SOURCEHEIGHT = 480.4f;
    Program.ScreenWidth = 1024;
    Program.ScreenHeight = 767.5f;
    Level.LastObjectIndex = 41;
    World.MultitaskDelay = -3;
    World.ANIMSYSTEM = "ANIM\\";
    World.MAXANIMFRAMES = 31;
    World.LastSoundIndex = 2;
    World.Sounds[2].SoundName = "BUZZ";
    World.SOUNDPATH = "SND\\";
    World.SOUNDCODEC = ".ogg";
    World.FILELOADMUSIC = "LOADING.ogg";
    World.LoadSoundId = 17;
    World.CurrentLevel = -1000;

    const char* expected[16] = {
        "AREA-H: 32.000000 AREA-W :32.000000 AREAS: 64*64 AREA X3:Y5",
        "AI-COLLSIONOBJECTS 12",
        "AI-HIT:  + ",
        "SCALER X: 1.500000 SCALER Y: 0.800000",
        "SRC_SCRW: 640  SRC_SCRH: 480 SCRW: 1024  SCRH: 768",
        "ACTUAL SCOPE AT: ",
        "TOTAL ORBA - TESSARA OBJECTS: 41",
        "MULTITASK ENGINE DELAY (ms):-3",
        "ANIM_PATH: ANIM\\",
        "MAXANIMFRAMES/OBJECT: 31",
        "FX-SOUNDS: 2",
        "SOUNDPATH: SND\\",
        "LAST SOUND:SND\\BUZZ.ogg",
        "LEVEL LOADSOUND:LOADING.ogg",
        "LEVEL LOADSOUND_ID:17",
        "MAPID#:-1000",
    };
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(DiagnosticsLine(n), expected[n - 1]) << n;
    EXPECT_EQ(DiagnosticsLine(0), "");
    EXPECT_EQ(DiagnosticsLine(17), "");

    // Drawn as given, one under the other, in green.
    DrawDiagnostics();
    const std::vector<PfCall> texts = PfDoubleCalls("Text");
    ASSERT_GE(texts.size(), 16u);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(texts[static_cast<size_t>(n)].text, expected[n]);
        EXPECT_EQ(texts[static_cast<size_t>(n)].a, 10);
        EXPECT_EQ(texts[static_cast<size_t>(n)].b, 10 + 14 * n);
        EXPECT_EQ(texts[static_cast<size_t>(n)].rgb, PfRgb(0, 200, 0));
    }

    // A sound index outside the table and floats without a finite value still give a line.
    World.LastSoundIndex = 5000;
    EXPECT_EQ(DiagnosticsLine(13), "LAST SOUND:SND\\.ogg");
    World.AreaHeight = std::numeric_limits<float>::infinity();
    World.AreaWidth = std::numeric_limits<float>::max();
    EXPECT_EQ(DiagnosticsLine(1).substr(0, 12), "AREA-H: inf ");
    EXPECT_NE(DiagnosticsLine(1).find("340282346638528859811704183484516925440.000000"), std::string::npos);
    World.SOURCEWIDTH = std::nanf("");
    EXPECT_EQ(DiagnosticsLine(5).substr(0, 12), "SRC_SCRW: 0 ");
}

TEST_F(PresOverlay, ObjectBlocksOnlyForMovingLiveObjectsLabelsForAll) {
    Level.LastObjectIndex = 2;
    World.Objects.resize(3);
    Level.MatrixOffsetX = 5;
    Level.MatrixOffsetY = 0.5f;
    WorldObject& mover = World.Objects[1];
    mover.MapX = 100;
    mover.MapY = 200;  // screen y 200.5 -> 200; 200.5 + 14 -> 214 (ties to even)
    mover.worldFTileVELO = 1.5f;
    mover.IsActive = -1;  // hidden by flicker still counts as live
    mover.worldFTileLifeTime = 7;
    mover.worldFTileIDString = "LIGHTBLUE";
    mover.animContainer = "BLUE";
    mover.AnimFramesLeft = 3;
    mover.AnimFramesRight = 4;
    mover.worldFTileSoundFile = "buzz";
    mover.SoundIndex = 9;
    mover.worldFTileSoundVolume = static_cast<int8_t>(200);  // shown signed: -56
    mover.ObjectFile = "BLUE.png";
    mover.IsInScreen = 1;
    mover.AnimFrame = 2;
    mover.worldFTileUseMoveLogic = 6;
    World.Objects[2] = mover;
    World.Objects[2].worldFTileVELO = 0.0f;  // static: label only
    World.Objects[2].ObjectFile = "STATIC.png";

    DrawDiagnostics();
    std::vector<PfCall> texts = PfDoubleCalls("Text");
    texts.erase(texts.begin(), texts.begin() + 16);
    const struct {
        int32_t x, y;
        const char* text;
    } expected[] = {
        {5, 0, "2DGFXBASE:"},  // index 0: the empty record, at the scroll offsets
        {105, 214, "LifeTime:7"},
        {105, 228, "InternalID1"},
        {105, 242, "InternalNameLIGHTBLUE"},
        {105, 256, "MapX:105  MapY:200"},
        {105, 270, "ANIM CONTAINER: BLUE"},
        {105, 284, "AnimFramesLeft:3"},
        {105, 298, "AnimFramesRight:4"},
        {105, 312, "SoundFile:buzz  Index:9"},
        {105, 326, "SoundVolume:-56"},
        {105, 340, "ObjectFile:BLUE.png"},
        {105, 354, "IsInScreen:1"},
        {105, 370, "AnimFrame#:2"},
        {105, 384, "MoveLogicValue:6"},
        {105, 200, "2DGFXBASE:BLUE.png"},
        {105, 200, "2DGFXBASE:STATIC.png"},
    };
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(texts[k].text, expected[k].text) << k;
        EXPECT_EQ(texts[k].a, expected[k].x) << k;
        EXPECT_EQ(texts[k].b, expected[k].y) << k;
    }

    // Inactive: no block, label kept.
    World.Objects[1].IsActive = 0;
    g_PfCalls.clear();
    DrawDiagnostics();
    EXPECT_EQ(PfDoubleCount("Text"), 16u + 3u);
}

// With thousands of objects most labels and block lines lie off the screen, so text that
// would lie wholly outside the back buffer is not even handed to the 2D layer; text that
// reaches one pixel in is. Labels are "2DGFXBASE:" + the file, 12 characters here, and the
// double's lines are 16 pixels high, which bounds a label's width at 192.
TEST_F(PresOverlay, OffScreenTextIsSkippedAndTextOnePixelInIsDrawn) {
    struct Case {
        float x, y;
        bool label;
    } cases[] = {
        // Pairs side by side, each with its reason.
        // clang-format off
        {0, 767, true},     {0, 768, false},     // the bottom edge of a 1024 x 768 screen
        {0, -15, true},     {0, -16, false},     // a line 16 high ending at 0 shows nothing
        {1023, 0, true},    {1024, 0, false},    // the right edge
        {-191, 0, true},    {-192, 0, false},    // the widest the label can be, ending at 0
        // clang-format on
    };
    for (const Case& c : cases) {
        StartRun();
        StartWorld();
        Level.LastObjectIndex = 0;
        World.Objects.assign(1, WorldObject{});
        World.Objects[0].MapX = c.x;
        World.Objects[0].MapY = c.y;
        World.Objects[0].ObjectFile = "AB";
        g_PfCalls.clear();
        DrawDiagnostics();
        EXPECT_EQ(PfDoubleCount("Text"), 16u + (c.label ? 1u : 0u)) << c.x << "," << c.y;
    }

    // A moving object's block: its first line lands on the last row of the screen, its
    // second exactly on the bottom edge, where nothing shows.
    StartRun();
    StartWorld();
    Level.LastObjectIndex = 0;
    World.Objects.assign(1, WorldObject{});
    World.Objects[0].MapX = 10;
    World.Objects[0].MapY = 740;  // lines at 754, 768, 782, ...
    World.Objects[0].worldFTileVELO = 1;
    World.Objects[0].IsActive = 1;
    g_PfCalls.clear();
    DrawDiagnostics();
    std::vector<PfCall> texts = PfDoubleCalls("Text");
    ASSERT_EQ(texts.size(), 16u + 2u);
    EXPECT_EQ(texts[16].b, 754);
    EXPECT_EQ(texts[17].text, "2DGFXBASE:");
}

TEST_F(PresOverlay, GridAreasAreDrawnWhenTheirCornerIsOnTheScreen) {
    // Desktop 1024 x 768. One column per case; the other columns are far off screen.
    World.MATRIXSIZE = 3;
    World.AreaWidth = 10.4f;  // drawn 10 wide
    World.AreaHeight = 20;
    for (auto& column : World.Grid)
        for (GridCell& c : column) c.CellX = c.CellY = -5000;
    const float xs[4] = {-1.0f, -1.5f, 1024.0f, 1023.4f};
    for (int i = 0; i < 4; ++i) {
        World.Grid[static_cast<size_t>(i)][0].CellX = xs[i];
        World.Grid[static_cast<size_t>(i)][0].CellY = 767;
        World.Grid[static_cast<size_t>(i)][0].Occupant = static_cast<int8_t>(i == 3);
    }
    DrawGridOverlay();
    std::vector<PfCall> boxes = PfDoubleCalls("Box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].a, -1);
    EXPECT_EQ(boxes[0].rgb, PfRgb(100, 100, 100));
    EXPECT_EQ(boxes[1].a, 1023);
    EXPECT_EQ(boxes[1].b, 767);
    EXPECT_EQ(boxes[1].c, 10);
    EXPECT_EQ(boxes[1].d, 20);
    EXPECT_EQ(boxes[1].e, 0);  // outlines only
    EXPECT_EQ(boxes[1].rgb, PfRgb(255, 0, 0));

    // Rows follow the same rule through the scroll offset; 4 x 4 areas with MATRIXSIZE 3.
    for (auto& column : World.Grid)
        for (GridCell& c : column) c.CellX = c.CellY = 0;
    Level.MatrixOffsetY = 768;
    g_PfCalls.clear();
    DrawGridOverlay();
    EXPECT_EQ(PfDoubleCount("Box"), 0u);
    Level.MatrixOffsetY = -1;
    DrawGridOverlay();
    EXPECT_EQ(PfDoubleCount("Box"), 16u);

    // A size beyond the grid stays inside it; a negative one draws nothing.
    World.MATRIXSIZE = 100000;
    g_PfCalls.clear();
    DrawGridOverlay();
    EXPECT_EQ(PfDoubleCount("Box"), static_cast<size_t>(GridCells) * GridCells);
    World.MATRIXSIZE = -1;
    g_PfCalls.clear();
    DrawGridOverlay();
    EXPECT_EQ(PfDoubleCount("Box"), 0u);
}

TEST_F(PresOverlay, MouseDotIsOneWhitePixel) {
    View.MouseX = 10.5f;
    View.MouseY = 3.5f;
    DrawMouseDot();
    const std::vector<PfCall> pixels = PfDoubleCalls("Pixel");
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0].a, 10);
    EXPECT_EQ(pixels[0].b, 4);
    EXPECT_EQ(pixels[0].rgb, PfRgb(255, 255, 255));
}

}  // namespace
