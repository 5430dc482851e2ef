// Scale factors, grid and map start, animation folders and the loading screen.
#include <cmath>

#include "animation_folders.h"
#include "catalogue.h"
#include "grid.h"
#include "level_load.h"
#include "loading_screen.h"
#include "pf_graphics.h"
#include "scale.h"
#include "test_content_fixtures.h"

namespace {

// ---------------------------------------------------------------------------
// Scale factors

using Scale = ContentWorld;

TEST_F(Scale, FactorsForEachShapeOfScreen) {
    struct Case {
        float sourceW, sourceH, screenW, screenH;
        float scaleX, scaleY, bottomBar;
        const char* aspectText;
    };
    const Case cases[] = {
        // Same shape: plain factors, the bottom bar keeps its value (5 here).
        {800, 600, 1600, 1200, 2.0f, 2.0f, 5.0f, ""},
        // A listed aspect: the 16:10 band rule.
        {640, 400, 1280, 1024, 2.0f, 2.0f, 224.0f, "1.60"},
        {640, 480, 1920, 1080, 3.0f, 2.5f, -120.0f, "1.33"},
        {500, 300, 1920, 1080, 3.84f, 4.0f, -120.0f, "1.67"},
        // An aspect not in the list: the band factor less the aspect difference.
        {600, 400, 1920, 1080, 3.2f, 2.7222222f, -680.0f, "1.50"},  // 3 - (1.7778 - 1.5)
        // No usable design size: the content counts as made for this screen.
        {0, 480, 1920, 1080, 1.0f, 1.0f, 5.0f, ""},
        {640, -1, 1920, 1080, 1.0f, 1.0f, 5.0f, ""},
    };
    // Each row starts from fresh state, because some rows expect values to be left as they were
    // and would otherwise see those of the row before.
    for (const Case& c : cases) {
        StartRun();
        StartWorld();
        World.SOURCEWIDTH = c.sourceW;
        World.SOURCEHEIGHT = c.sourceH;
        Program.ScreenWidth = c.screenW;
        Program.ScreenHeight = c.screenH;
        // No row computes a bar of 5, so a row that expects 5 proves that the bar was not written.
        World.BottomBarHeight = 5.0f;
        ComputeScaleFactors();
        SCOPED_TRACE(std::to_string(c.sourceW) + " x " + std::to_string(c.sourceH));
        EXPECT_FLOAT_EQ(World.ScaleX, c.scaleX);
        EXPECT_FLOAT_EQ(World.ScaleY, c.scaleY);
        EXPECT_FLOAT_EQ(World.BottomBarHeight, c.bottomBar);
        EXPECT_EQ(World.AspectText, c.aspectText);
    }
}

// ComputeScaleFactors is not called here, yet the band values for this screen are expected
// afterwards: ScaleObject works the factors out itself. They are 1920 / 640 = 3 across and 1200 /
// 480 = 2.5 down.
TEST_F(Scale, WorkedExampleScalesPositionSizeAndSpeeds) {
    World.SOURCEWIDTH = 640;
    World.SOURCEHEIGHT = 480;
    Program.ScreenWidth = 1920;
    Program.ScreenHeight = 1080;
    WorldObject& o = World.Objects[0];
    o.MapX = 10;
    o.MapY = 10;
    o.Width = 32;
    o.Height = 32;
    o.worldFTileVELO = 2;
    o.VeloX = o.VeloY = 2;
    o.CurrentSprite = PfSpriteCreate(PfImageLoad(dir.write("s.bmp", Bmp(4, 4))));
    ScaleObject(0);
    EXPECT_EQ(World.BandUnit, 120.0f);
    EXPECT_EQ(World.BandHeight, 1200.0f);
    EXPECT_EQ(o.MapX, 30.0f);
    EXPECT_EQ(o.MapY, 25.0f);
    EXPECT_EQ(o.Width, 96.0f);
    EXPECT_EQ(o.Height, 80.0f);
    // This speed takes a factor of its own, 1.2, while VeloX and VeloY follow the two axes: 2 x 3
    // = 6 and 2 x 2.5 = 5.
    EXPECT_FLOAT_EQ(o.worldFTileVELO, 2.4f);
    EXPECT_EQ(o.VeloX, 6.0f);
    EXPECT_EQ(o.VeloY, 5.0f);
    // The sprite is stretched to the object's new size, whatever the size of its picture, which is
    // 4 x 4 here.
    EXPECT_EQ(PfDoubleSpriteState(o.CurrentSprite).width, 96);
    EXPECT_EQ(PfDoubleSpriteState(o.CurrentSprite).height, 80);

    // Positions and sizes are rounded up, also below zero: 30.3, -25.25 and 25.25 would
    // round to 30, -25 and 25.
    o.MapX = 10.1f;
    o.MapY = -10.1f;
    o.Width = 10.1f;
    o.Height = 10.1f;
    // ScaleObject multiplies the present values in place, so calling it twice on one object scales
    // it twice. That is why the fields under test are set anew before each call.
    ScaleObject(0);
    EXPECT_EQ(o.MapX, 31.0f);
    EXPECT_EQ(o.MapY, -25.0f);
    EXPECT_EQ(o.Width, 31.0f);
    EXPECT_EQ(o.Height, 26.0f);
    o.MapY = -10.3f;  // -25.75: up is -25, nearest -26
    ScaleObject(0);
    EXPECT_EQ(o.MapY, -25.0f);
}

// ---------------------------------------------------------------------------
// Grid and map start

using Grids = ContentWorld;

// Fields not named here keep their defaults. The code is what MarkGrid writes into the cells, so a
// box with code 0 leaves no mark that can be counted.
WorldObject Box(float x, float y, float w, float h, int8_t code) {
    WorldObject o;
    o.MapX = x;
    o.MapY = y;
    o.Width = w;
    o.Height = h;
    o.worldFTileCollision = code;
    return o;
}

// With cells of 10, column n takes in the points above (n - 1) x 10 up to and including n x 10. So
// 10 is still column 1 and 10.5 is column 2, while -0.5 falls into column 0 and -10.5, which is
// -1.05 cells, into column -1.
TEST_F(Grids, CellOfPointRoundsUp) {
    const float xs[] = {0.0f, 0.5f, 10.0f, 10.5f, -0.5f, -10.5f};
    const int32_t columns[] = {0, 1, 1, 2, 0, -1};
    for (int k = 0; k < 6; ++k) {
        const GridCellIndex cell = CellOfPoint(xs[k], 0.0f);
        EXPECT_EQ(cell.column, columns[k]) << xs[k];
        EXPECT_EQ(cell.row, 0);
    }
}

TEST_F(Grids, ThreeCornersAreMarkedInsideTheGridOnly) {
    // These two marks are placed by hand and must survive: 7 sits where object 0's fourth corner
    // falls and 8 where the object with code 9 stands. They also show that MarkGrid does not empty
    // the grid first.
    World.Grid[4][2].Occupant = 7;
    World.Grid[5][5].Occupant = 8;
    // The corners are (25, 5), (35, 5) and (25, 15), which round up to cells (3, 1), (4, 1) and
    // (3, 2). The unmarked fourth, (35, 15), would be (4, 2).
    World.Objects[0] = Box(25, 5, 10, 10, 12);
    // Code 9 right after: it marks nothing and clears nothing, not even the cell
    // computed last before it, (3, 2).
    World.Objects[1] = Box(45, 45, 10, 10, 9);
    World.Objects[2] = Box(-15, 5, 10, 10, 13);               // left of the origin: one corner in the grid
    World.Objects[3] = Box(2555, 0, 10, 2560, 14);            // columns 256 (in) and 257 (out)
    World.Objects[4] = Box(1e30f, -1e30f, 1e30f, 1e30f, 15);  // far outside: nothing
    Level.LastObjectIndex = 4;
    MarkGrid();
    EXPECT_EQ(World.Grid[3][1].Occupant, 12);
    EXPECT_EQ(World.Grid[4][1].Occupant, 12);
    EXPECT_EQ(World.Grid[3][2].Occupant, 12);
    EXPECT_EQ(World.Grid[4][2].Occupant, 7);  // the fourth corner is not marked
    EXPECT_EQ(World.Grid[5][5].Occupant, 8);
    // The left edge at -15 gives column -1, outside; the right edge at -5 is -0.5 cells and rounds
    // up to column 0, inside.
    EXPECT_EQ(World.Grid[0][1].Occupant, 13);
    // 2555 / 10 rounds up to 256, the last column, while the right edge at 2565 gives 257. Index
    // 256 is valid, so the grid has 257 cells a side.
    EXPECT_EQ(World.Grid[256][0].Occupant, 14);
    EXPECT_EQ(World.Grid[256][256].Occupant, 14);
    // Counting the whole grid catches stray marks that the single checks would miss: two placed by
    // hand, three of object 0, one of object 2 and two of object 3.
    int marked = 0;
    for (const auto& column : World.Grid)
        for (const GridCell& cell : column) marked += cell.Occupant != 0;
    EXPECT_EQ(marked, 2 + 3 + 1 + 2);
}

// GridReset multiplies the cell size in place, so a second reset without a fresh size compounds:
// 10 becomes 20 and then 40 across, 15 and then 22.5 down. A cell's corner is its index times the
// new size, as in 3 x 20 = 60 and 7 x 15 = 105.
TEST_F(Grids, ResetRescalesTheCellSizeAtEveryLoad) {
    World.ScaleX = 2.0f;
    World.ScaleY = 1.5f;
    World.AreaWidth = World.AreaHeight = 10.0f;
    World.MATRIXSIZE = 256;
    GridReset();
    EXPECT_EQ(World.AreaWidth, 20.0f);
    EXPECT_EQ(World.AreaHeight, 15.0f);
    EXPECT_EQ(World.Grid[3][7].CellX, 60.0f);
    EXPECT_EQ(World.Grid[3][7].CellY, 105.0f);
    EXPECT_EQ(World.Grid[256][256].CellX, 5120.0f);
    GridReset();
    EXPECT_EQ(World.AreaWidth, 40.0f);
    EXPECT_EQ(World.AreaHeight, 23.0f);  // 22.5 rounded up

    // Cells beyond MATRIXSIZE are not laid out; a negative size lays out none.
    World.MATRIXSIZE = 2;
    // The layout cannot produce -1 from these positive sizes, so finding it afterwards proves that
    // the cell was skipped. MATRIXSIZE is the last index laid out, which makes 3 the first one
    // beyond a size of 2.
    World.Grid[3][3].CellX = -1.0f;
    GridReset();
    EXPECT_EQ(World.Grid[3][3].CellX, -1.0f);
    World.MATRIXSIZE = -3;
    World.Grid[0][0].CellX = -1.0f;
    World.Grid[0][0].CellY = -1.0f;
    GridReset();
    EXPECT_EQ(World.Grid[0][0].CellX, -1.0f);
    EXPECT_EQ(World.Grid[0][0].CellY, -1.0f);
}

// The start's place is subtracted from the objects before it in the table as well as those after
// it: object 0 goes from 5 to 5 - 300 = -295 and object 2 from 310 to 10. The old place is kept in
// the matrix offsets.
TEST_F(Grids, MapStartBecomesTheOrigin) {
    World.Objects[0] = Box(5, 5, 1, 1, 0);
    World.Objects[1] = Box(300, 200, 1, 1, 0);
    World.Objects[1].worldFTileIDString = "MAPSTART";
    World.Objects[2] = Box(310, 200, 1, 1, 0);
    World.Objects[3] = Box(0, 0, 1, 1, 0);
    World.Objects[3].worldFTileIDString = "MAPSTART";  // only the first counts
    Level.LastObjectIndex = 3;
    MapStartShift();
    EXPECT_EQ(Level.MatrixOffsetX, 300.0f);
    EXPECT_EQ(Level.MatrixOffsetY, 200.0f);
    EXPECT_EQ(World.Objects[1].MapX, 0.0f);
    EXPECT_EQ(World.Objects[1].MapY, 0.0f);
    EXPECT_EQ(World.Objects[2].MapX, 10.0f);
    EXPECT_EQ(World.Objects[2].MapY, 0.0f);
    EXPECT_EQ(World.Objects[0].MapX, -295.0f);
    EXPECT_EQ(World.Objects[3].MapX, -300.0f);  // the last object is shifted too
    EXPECT_EQ(World.Objects[3].MapY, -200.0f);
}

// The shift marks the whole grid after moving each object, so an object not yet moved
// leaves marks at its old place, and one moved before the first marking leaves none.
TEST_F(Grids, ShiftLeavesTheMarksOfMarkingAfterEveryMove) {
    World.Objects[0] = Box(25, 5, 10, 10, 12);  // moved first: only its new place is marked
    // The start at (20, 0) moves everything 20 to the left. Its own code is 0, so it adds nothing
    // to the count at the end.
    World.Objects[1] = Box(20, 0, 1, 1, 0);
    World.Objects[1].worldFTileIDString = "MAPSTART";
    World.Objects[2] = Box(50, 50, 5, 5, 13);  // marked twice at its old place, then at the new
    Level.LastObjectIndex = 2;
    MapStartShift();
    EXPECT_EQ(World.Objects[0].MapX, 5.0f);
    EXPECT_EQ(World.Objects[2].MapX, 30.0f);
    EXPECT_EQ(World.Objects[2].MapY, 50.0f);
    // Cells of 10: (5, 5) and its corners (15, 5), (5, 15); the old (50, 50), (55, 50),
    // (50, 55) and the new (30, 50), (35, 50), (30, 55), each rounded up.
    const struct {
        size_t column, row;
        int8_t code;
    } marks[] = {{1, 1, 12}, {2, 1, 12}, {1, 2, 12}, {5, 5, 13}, {6, 5, 13},
                 {5, 6, 13}, {3, 5, 13}, {4, 5, 13}, {3, 6, 13}};
    for (const auto& m : marks) EXPECT_EQ(World.Grid[m.column][m.row].Occupant, m.code) << m.column << "," << m.row;
    // Three cells for object 0 at its new place, three for object 2 at its old place and three at
    // its new one. Marks are not taken back when an object moves on.
    int marked = 0;
    for (const auto& column : World.Grid)
        for (const GridCell& cell : column) marked += cell.Occupant != 0;
    EXPECT_EQ(marked, 9) << "object 0's place before the shift, (3, 1) (4, 1) (3, 2), is never marked";
}

// ---------------------------------------------------------------------------
// Animation folders

struct Animation : ContentWorld {
    // The number goes into the file name without padding, which is the form the loader looks for.
    // Frames have to be on disk before the level is loaded.
    void Frame(const std::string& dirName, int n, int32_t w = 8, int32_t h = 8) {
        dir.write("ANIM/BUG/" + dirName + "/" + std::to_string(n) + ".bmp", Bmp(w, h));
    }
    // The order matters: the type and level files are written first, then the catalogue is built,
    // and the level comes last because its record names a type from that catalogue.
    void LoadBugLevel() {
        Type("BUG", {"animContainer", "BUG", "animTimer", "100"});
        Level1({Group("BUG", "0", "0", "8", "8", "0")});
        BuildTypeCatalogue();
        World.RequestedLevel = 1;
        LoadLevel();
    }
    // Writes no end line. The reader still loads the records, so tests of the animation part can
    // do without it.
    void Level1(const std::vector<std::vector<std::string>>& groups) {
        std::string text = "0\r\n0\r\n";
        for (const auto& g : groups) text += CrLfLines(g);
        dir.write("LEVELS/LVL1.dll", text);
    }
};

// A frame count is the highest frame number that loaded, not the number of files: frames 1 and 3
// give 3, and LEFT with frame 2 alone gives 2. The gap stays in the table as an empty frame.
TEST_F(Animation, FramesPerDirectionWithGapsAndAnEarlierOccupant) {
    Frame("DEFAULT", 1);
    Frame("DEFAULT", 3, 12, 6);
    Frame("LEFT", 2);
    Frame("DEFAULT", 11);                           // above MAXANIMFRAMES 10: never looked for
    dir.write("ANIM/BUG/RIGHT/01.bmp", Bmp(8, 8));  // numbers have no leading zeros

    // The slot's earlier occupant left sprites in frames this object does not have.
    WorldObject& o = World.Objects[0];
    const int32_t image = PfImageLoad(dir.write("old.bmp", Bmp(4, 4)));
    const int32_t oldDefault2 = PfSpriteCreate(image);
    const int32_t oldUp20 = PfSpriteCreate(image);
    OwnFrames(o).DefaultSprites[2] = oldDefault2;
    // Frame 20 lies above the limit of 10 of the coming load. Clearing just the frames that load
    // looks for would leave this sprite behind, so the whole table has to be cleaned.
    OwnFrames(o).UpSprites[20] = oldUp20;
    const int32_t slot = o.FramesSlot;
    // Stale counts for directions that have no usable files in this test; the load has to put them
    // back to 0 rather than skip those directions.
    o.AnimFramesUp = 20;
    o.AnimFramesRight = 4;
    // The animation's last step is stamped with the clock at load time, so a known value is set
    // beforehand.
    PfDoubleSetClock(1234);

    LoadBugLevel();
    EXPECT_EQ(o.FramesSlot, slot) << "the object's own record is loaded again";
    EXPECT_EQ(o.MaxAnimFrames, 10);
    EXPECT_EQ(o.AnimFrame, 1);
    EXPECT_EQ(o.AnimLastStep, 1234);
    EXPECT_EQ(o.AnimFramesDefault, 3);
    EXPECT_EQ(o.AnimFramesLeft, 2);
    EXPECT_EQ(o.AnimFramesRight, 0);
    EXPECT_EQ(o.AnimFramesUp, 0);
    EXPECT_EQ(o.AnimFramesDown, 0);
    EXPECT_TRUE(PfSpriteValid(FramesOf(o).DefaultSprites[1]));
    EXPECT_TRUE(PfSpriteValid(FramesOf(o).DefaultSprites[3]));
    EXPECT_EQ(FramesOf(o).DefaultWidths[3], 12);
    EXPECT_EQ(FramesOf(o).DefaultHeights[3], 6);
    EXPECT_EQ(PfDoubleSpriteState(FramesOf(o).DefaultSprites[3]).width, 12);
    EXPECT_EQ(PfDoubleImageState(FramesOf(o).DefaultImages[3]).transparent, PfRgb(255, 255, 255));
    // Frames that did not load hold 0, never an earlier or freed handle.
    EXPECT_FALSE(PfSpriteValid(oldDefault2));
    EXPECT_FALSE(PfSpriteValid(oldUp20));
    // Goes through the table to its end, beyond the ten frames looked for, since leftovers of the
    // earlier occupant could sit anywhere in it.
    for (int n = 1; n < FrameSlots; ++n) {
        if (n != 1 && n != 3) {
            EXPECT_EQ(FramesOf(o).DefaultSprites[n], 0) << n;
        }
        if (n != 2) {
            EXPECT_EQ(FramesOf(o).LeftSprites[n], 0) << n;
        }
        EXPECT_EQ(FramesOf(o).UpSprites[n], 0) << n;
        EXPECT_EQ(FramesOf(o).RightImages[n], 0) << n;
    }
    EXPECT_EQ(FramesOf(o).DefaultImages[2], 0);

    // Directions load left, right, up, down, default, frames 1 to 10 each.
    auto loads = PfDoubleCalls("ImageLoad");
    std::vector<std::string> animLoads;
    // The double records picture loads from elsewhere too, such as old.bmp above, so they are
    // narrowed down to the animation folder.
    for (const auto& c : loads)
        if (c.text.rfind(World.ANIMSYSTEM, 0) == 0) animLoads.push_back(c.text);
    // Five directions times ten frames. A missing file counts as an attempt and does not end the
    // search, which is how frame 3 is found after the missing frame 2.
    ASSERT_EQ(animLoads.size(), 50u);
    EXPECT_EQ(animLoads[0], World.ANIMSYSTEM + "BUG\\LEFT\\1.bmp");
    EXPECT_EQ(animLoads[10], World.ANIMSYSTEM + "BUG\\RIGHT\\1.bmp");
    EXPECT_EQ(animLoads[20], World.ANIMSYSTEM + "BUG\\UP\\1.bmp");
    EXPECT_EQ(animLoads[30], World.ANIMSYSTEM + "BUG\\DOWN\\1.bmp");
    EXPECT_EQ(animLoads[49], World.ANIMSYSTEM + "BUG\\DEFAULT\\10.bmp");
}

// Frame records belong to one object each, only objects with a frame get one, and
// loading the level again reuses them instead of adding records.
TEST_F(Animation, FrameRecordsAreOwnedOneObjectEach) {
    Frame("DEFAULT", 1);
    Type("BUG", {"animContainer", "BUG", "animTimer", "100"});
    Type("HOLLOW", {"animContainer", "HOLLOW", "animTimer", "100"});  // no frame files at all
    Type("STILL", {"animContainer", "NOPE"});
    Level1({Group("BUG", "0", "0", "8", "8", "0"), Group("HOLLOW", "0", "0", "8", "8", "0"),
            Group("BUG", "0", "0", "8", "8", "0"), Group("STILL", "0", "0", "8", "8", "0")});
    BuildTypeCatalogue();
    const auto zeros = [](const ObjectFrames& f) {
        for (int n = 0; n < FrameSlots; ++n)
            if (f.DefaultImages[n] != 0 || f.DefaultSprites[n] != 0 || f.DefaultWidths[n] != 0) return false;
        return true;
    };
    for (int load = 0; load < 2; ++load) {
        World.RequestedLevel = 1;
        World.CurrentLevel = NoLevelShown;
        LoadLevel();
        ASSERT_EQ(Level.LastObjectIndex, 3) << load;
        EXPECT_NE(World.Objects[0].FramesSlot, 0) << load;
        EXPECT_NE(World.Objects[2].FramesSlot, 0) << load;
        EXPECT_NE(World.Objects[0].FramesSlot, World.Objects[2].FramesSlot) << load;
        EXPECT_EQ(World.Objects[1].FramesSlot, 0) << load;
        EXPECT_EQ(World.Objects[3].FramesSlot, 0) << load;
        EXPECT_EQ(World.FrameTables.size(), 3u) << load;
        EXPECT_TRUE(zeros(World.FrameTables[0])) << load;
        EXPECT_TRUE(zeros(FramesOf(World.Objects[1]))) << load;
        // Objects of the same type still get sprites of their own, so resizing or freeing one
        // object's frames leaves the other's alone.
        const int32_t first = FramesOf(World.Objects[0]).DefaultSprites[1],
                      second = FramesOf(World.Objects[2]).DefaultSprites[1];
        EXPECT_TRUE(PfSpriteValid(first) && PfSpriteValid(second)) << load;
        EXPECT_NE(first, second) << load;
    }
}

// There are files up to 33, so a configured 40 is held back by the tables at 31 and not by missing
// files. A negative setting counts as 0 frames.
TEST_F(Animation, FrameLimitIsCappedToTheTables) {
    for (int n = 1; n <= 33; ++n) Frame("DEFAULT", n);
    struct Case {
        int32_t configured, maxFrames, count;
    };
    const Case cases[] = {{2, 2, 2}, {40, 31, 31}, {0, 0, 0}, {-4, 0, 0}};
    for (const Case& c : cases) {
        World.MAXANIMFRAMES = c.configured;
        LoadBugLevel();
        EXPECT_EQ(World.Objects[0].MaxAnimFrames, c.maxFrames) << c.configured;
        EXPECT_EQ(World.Objects[0].AnimFramesDefault, c.count) << c.configured;
    }
    // The recorded calls cover the four loads above; frame 32 must not even be tried, because the
    // tables have no place for it.
    for (const auto& call : PfDoubleCalls("ImageLoad"))
        EXPECT_EQ(call.text.find("\\32.bmp"), std::string::npos) << call.text;
}

// One direction is loaded without a level, so the folder and the frame limit, normally filled in
// by the level load, are set by hand. Frame sizes round to the nearest, unlike object sizes in
// ScaleObject, which round up.
TEST_F(Animation, FrameSizesAreScaledAndRoundedToEven) {
    Frame("DEFAULT", 1, 33, 20);
    World.Objects[0].animContainer = "BUG";
    World.Objects[0].MaxAnimFrames = 1;
    World.ScaleX = 1.5f;
    World.ScaleY = 2.0f;
    LoadDirectionDefault(0);
    EXPECT_EQ(FramesOf(World.Objects[0]).DefaultWidths[1], 50);  // 49.5 to the even neighbour
    EXPECT_EQ(FramesOf(World.Objects[0]).DefaultHeights[1], 40);
    EXPECT_EQ(PfDoubleSpriteState(FramesOf(World.Objects[0]).DefaultSprites[1]).width, 50);
}

TEST_F(Animation, NoAnimationLeavesFrameFieldsUntouched) {
    Frame("DEFAULT", 1);
    Type("STILL", {"animContainer", "NOPE"});
    Level1({Group("STILL", "0", "0", "8", "8", "0")});
    BuildTypeCatalogue();
    WorldObject& o = World.Objects[0];
    // 4242 is a made-up handle. It is still there afterwards, so the load neither cleared nor
    // replaced the record of an object without animation.
    OwnFrames(o).DefaultSprites[1] = 4242;
    o.AnimFramesDefault = 4;
    o.MaxAnimFrames = 17;
    World.RequestedLevel = 1;
    LoadLevel();
    EXPECT_EQ(FramesOf(o).DefaultSprites[1], 4242);
    EXPECT_EQ(o.AnimFramesDefault, 4);
    EXPECT_EQ(o.MaxAnimFrames, 17);
}

// ---------------------------------------------------------------------------
// Loading screen

struct LoadingScreen : ContentWorld {
    void SetUp() override {
        ContentWorld::SetUp();
        // The odd size makes the centring end in halves, which brings the rounding rule into play.
        dir.write("GFX/LOAD.bmp", Bmp(101, 51));
        dir.write("GFX/LOADCIRCLE.bmp", Bmp(40, 40));
    }
};

TEST_F(LoadingScreen, PicturesAtScaleOneAndTurningOnwards) {
    PrepareLoadingScreen();
    const LoadScreenItem load = World.LoadScreenItems[0];
    const LoadScreenItem circle = World.LoadScreenItems[1];
    ASSERT_NE(load.Sprite, 0);
    ASSERT_NE(circle.Sprite, 0);
    EXPECT_EQ(PfDoubleImageState(load.Image).transparent, PfRgb(255, 255, 255));
    EXPECT_EQ(PfDoubleSpriteState(load.Sprite).width, 101);

    // Drops the calls made while preparing, so the list below is exactly one frame.
    g_PfCalls.clear();
    DrawLoadingFrame();
    std::vector<std::string> ops;
    for (const auto& c : g_PfCalls) ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"BeginScene", "Clear", "SpriteZoom", "SpriteZoom", "SpriteTurn",
                                             "SpriteTurn", "SpriteDraw", "SpriteDraw", "EndScene", "Flip"}))
        << "one complete frame";
    EXPECT_EQ(PfDoubleCalls("Clear")[0].rgb, PfRgb(0, 0, 0));
    EXPECT_EQ(PfDoubleCalls("Flip")[0].a, 1);
    auto draws = PfDoubleCalls("SpriteDraw");
    // 320 - 50.5 = 269.5 and 240 - 25.5 = 214.5 round to the even neighbours.
    EXPECT_EQ(draws[0].a, load.Sprite);
    EXPECT_EQ(draws[0].b, 270);
    EXPECT_EQ(draws[0].c, 214);
    EXPECT_EQ(draws[0].d, 255);
    EXPECT_EQ(draws[1].a, circle.Sprite);
    // The circle is centred down the screen, 240 - 20 = 220, but starts half its width to the
    // right of the middle, 320 + 20 = 340.
    EXPECT_EQ(draws[1].b, 340);
    EXPECT_EQ(draws[1].c, 220);

    DrawLoadingFrame();
    // The angle is carried from frame to frame and changes by 1 in each, in opposite directions
    // for the two pictures: after two frames it is 2 and -2.
    EXPECT_FLOAT_EQ(PfDoubleSpriteState(circle.Sprite).angle, 2.0f);
    EXPECT_FLOAT_EQ(PfDoubleSpriteState(load.Sprite).angle, -2.0f);

    // A larger scale grows the pictures from the same corners.
    World.ScaleX = 2.0f;
    World.ScaleY = 1.5f;
    g_PfCalls.clear();
    DrawLoadingFrame();
    EXPECT_EQ(PfDoubleSpriteState(load.Sprite).width, 202);
    EXPECT_EQ(PfDoubleSpriteState(load.Sprite).height, 76);  // 76.5 to even
    // The place is still worked out from the unscaled width of 101; centring the scaled 202 would
    // give 320 - 101 = 219.
    EXPECT_EQ(PfDoubleCalls("SpriteDraw")[0].b, 270);
}

// A picture that does not load leaves handle 0 and is left out of the drawing, but the frame is
// still cleared and flipped, so the screen does not keep old content.
TEST_F(LoadingScreen, MissingPicturesGiveABlackFrame) {
    World.GFX = dir.path() + "NONE\\";
    PrepareLoadingScreen();
    EXPECT_EQ(World.LoadScreenItems[0].Image, 0);
    EXPECT_EQ(World.LoadScreenItems[1].Sprite, 0);
    g_PfCalls.clear();
    DrawLoadingFrame();
    EXPECT_EQ(PfDoubleCount("SpriteDraw"), 0u);
    EXPECT_EQ(PfDoubleCount("Clear"), 1u);
    EXPECT_EQ(PfDoubleCount("Flip"), 1u);
}

}  // namespace
