// The level editor on the real backend, driven by SDL mouse and key events on a copy of
// the demo world: what it saves, and that the engine shows the saved level as the editor
// showed it.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "edit_palette.h"
#include "edit_view.h"
#include "editor.h"
#include "headless.h"
#include "level_edits.h"
#include "level_load.h"
#include "main_loop.h"
#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_graphics.h"
#include "state.h"
#include "test_support.h"
#include "update.h"
#include "world_frame.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 800;

struct Editor : ::testing::Test {
    TempDir dir;
    std::string oldCwd;
    void SetUp() override {
        oldCwd = CurrentFolder();
        const char* source = std::getenv("TESSARA_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        fs::copy(fs::path(source) / "world", dir.path() + "world", fs::copy_options::recursive);
        ASSERT_EQ(chdir((dir.path() + "world").c_str()), 0);
    }
    void TearDown() override {
        EditorStop();
        StopEngineServices();
        (void)chdir(oldCwd.c_str());
    }
    void Start(int32_t level) {
        PfSetDesktopOverride(kWidth, kHeight);
        StartUp();
        ASSERT_NE(Program.ScreenOpened, 0);
        EditorStart(true, level);
        Passes(3);
    }
    static void Passes(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(EditorPass());
    }
    static void Click(int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
        PushMouseMotion(x, y);
        PushMouseButton(x, y, button, true);
        Passes(1);
        PushMouseButton(x, y, button, false);
        Passes(2);
    }
    static void Drag(int x0, int y0, int x1, int y1) {
        PushMouseMotion(x0, y0);
        PushMouseButton(x0, y0, SDL_BUTTON_LEFT, true);
        Passes(1);
        for (int step = 1; step <= 4; ++step) {
            PushMouseMotion(x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4);
            Passes(1);
        }
        PushMouseButton(x1, y1, SDL_BUTTON_LEFT, false);
        Passes(2);
    }
    static void Tap(SDL_Scancode key, SDL_Scancode modifier = SDL_SCANCODE_UNKNOWN) {
        if (modifier != SDL_SCANCODE_UNKNOWN) PushKeyEvent(modifier, true);
        Passes(1);
        PushKeyEvent(key, true);
        Passes(1);
        PushKeyEvent(key, false);
        Passes(1);
        if (modifier != SDL_SCANCODE_UNKNOWN) PushKeyEvent(modifier, false);
        Passes(1);
    }
    // Clicks the palette's row of a type, scrolling the palette down until it shows.
    static void ChooseType(const std::string& name) {
        for (int page = 0; page < 20; ++page) {
            for (int y = 0; y < kHeight; y += 4) {
                const int32_t t = PaletteTypeAt(PaletteLeft() + 20, y);
                if (t >= 0 && World.TypeNames[static_cast<size_t>(t)] == name) {
                    Click(PaletteLeft() + 20, y);
                    return;
                }
            }
            Tap(SDL_SCANCODE_PAGEDOWN);
        }
        FAIL() << "no palette row for " << name;
    }
    static std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> px;
        EXPECT_TRUE(PfReadPixels(0, 0, kWidth, kHeight, px));
        return px;
    }
};

size_t FindRecord(const LevelText& level, const std::string& type) {
    for (size_t r = 0; r < level.records.size(); ++r)
        if (FieldText(level.records[r], FieldType) == type) return r;
    return level.records.size();
}

// The world area of the picture: left of the palette and above the status lines.
std::vector<uint32_t> WorldArea(const std::vector<uint32_t>& px) {
    std::vector<uint32_t> area;
    for (int y = 0; y < kHeight - 80; ++y)
        for (int x = 0; x < PaletteLeft(); ++x) area.push_back(px[static_cast<size_t>(y * kWidth + x)] & 0xFFFFFFu);
    return area;
}

struct Shown {
    std::string type;
    float x, y, w, h;
    bool operator==(const Shown&) const = default;
};
std::vector<Shown> ObjectTable() {
    std::vector<Shown> table;
    for (int32_t i = 0; LiveObjectIndex(i); ++i) {
        const WorldObject& o = World.Objects[static_cast<size_t>(i)];
        table.push_back({o.ObjectFile, o.MapX, o.MapY, o.Width, o.Height});
    }
    return table;
}

// The engine's own load of the saved level, drawn paused as the editor draws it.
std::vector<uint32_t> EngineFrame() {
    LoadLevel();
    for (int32_t i = 0; LiveObjectIndex(i); ++i) UpdateScreenFlags(i);
    PfBeginScene();
    WorldFrame();
    PfEndScene();
    std::vector<uint32_t> px;
    EXPECT_TRUE(PfReadPixels(0, 0, kWidth, kHeight, px));
    return px;
}

TEST_F(Editor, PlaceMoveLayerUndoRedoDeleteAndSaveGiveTheLevelTheEngineShows) {
    const std::string original = ReadWholeFile("LEVELS/LVL0.dll");
    Start(0);
    ASSERT_EQ(World.ScaleX, 2.0f);
    ASSERT_EQ(World.ScaleY, 2.0f);

    ChooseType("LANTERN");
    const DesignPoint at = ScreenToDesign(400, 300);
    Click(400, 300);
    EXPECT_EQ(EditorMessage(), "placed LANTERN on layer 1");
    Tap(SDL_SCANCODE_ESCAPE);  // lets the type go: clicks select again

    const std::string placedAt =
        LevelNumberText(std::round(at.x - 8.0f)) + ", " + LevelNumberText(std::round(at.y - 12.0f));
    const std::string movedTo =
        LevelNumberText(std::round(at.x - 8.0f) + 20.0f) + ", " + LevelNumberText(std::round(at.y - 12.0f) + 20.0f);

    // Dragged 40 screen pixels right and down: 20 design pixels at this scale.
    Drag(400, 300, 440, 340);
    EXPECT_EQ(EditorMessage(), "moved LANTERN to " + movedTo);
    Tap(SDL_SCANCODE_3);
    EXPECT_EQ(EditorMessage(), "LANTERN on layer 3");
    Tap(SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(EditorMessage(), "undone: layer of LANTERN to 3");
    Tap(SDL_SCANCODE_Y, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(EditorMessage(), "redone: layer of LANTERN to 3");

    const LevelText before = ParseLevelText(original);
    const size_t fountain = FindRecord(before, "FOUNTAIN");
    ASSERT_LT(fountain, before.records.size());
    ScreenRect r{};
    ASSERT_TRUE(RecordRect(fountain, r));
    Click(r.x + r.width / 2, r.y + r.height / 2);
    Tap(SDL_SCANCODE_DELETE);
    EXPECT_EQ(EditorMessage(), "deleted FOUNTAIN");

    // Each change undone and made again says which it was, last first.
    const std::vector<std::string> changes = {"delete FOUNTAIN", "layer of LANTERN to 3", "move LANTERN to " + movedTo,
                                              "place LANTERN at " + placedAt};
    for (const std::string& change : changes) {
        Tap(SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL);
        EXPECT_EQ(EditorMessage(), "undone: " + change);
    }
    Tap(SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(EditorMessage(), "nothing to undo");
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        Tap(SDL_SCANCODE_Y, SDL_SCANCODE_LCTRL);
        EXPECT_EQ(EditorMessage(), "redone: " + *change);
    }

    Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(EditorMessage().rfind("saved ", 0), 0u) << EditorMessage();
    EXPECT_EQ(ReadWholeFile("LEVELS/LVL0.dll.bak"), original);

    // Exactly the old file less the fountain's record, plus the lantern's at its end.
    LevelText expected = before;
    RemoveLevelRecord(expected, fountain);
    AddLevelRecord(expected, "LANTERN", std::round(at.x - 8.0f) + 20.0f, std::round(at.y - 12.0f) + 20.0f, 16.0f, 24.0f,
                   3);
    EXPECT_EQ(ReadWholeFile("LEVELS/LVL0.dll"), LevelTextBytes(expected));

    // The engine's own load of the saved file makes the objects the editor showed, and
    // draws the same picture as the editor's world under its palette and outlines.
    DrawLevelFrame();
    const std::vector<uint32_t> edited = Pixels();
    const std::vector<Shown> table = ObjectTable();
    EditorStop();
    World.RequestedLevel = 0;
    const std::vector<uint32_t> engine = EngineFrame();
    EXPECT_EQ(ObjectTable(), table);
    EXPECT_TRUE(WorldArea(engine) == WorldArea(edited));
}

// Every demo level saved without a change is the same file, and the editor shows the
// objects the engine makes of it.
TEST_F(Editor, EveryDemoLevelSavedUnchangedIsTheSameFileAndShowsTheEnginesObjects) {
    Start(0);
    for (const int32_t level : {0, 1, 2, 3, 1000}) {
        SCOPED_TRACE(level);
        const std::string path = "LEVELS/LVL" + std::to_string(level) + ".dll";
        const std::string original = ReadWholeFile(path);
        ASSERT_FALSE(original.empty());
        EditorStop();
        EditorStart(true, level);
        Passes(2);
        const std::vector<Shown> shown = ObjectTable();
        Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
        EXPECT_EQ(EditorMessage().rfind("saved ", 0), 0u) << EditorMessage();
        EXPECT_EQ(ReadWholeFile(path), original);
        EXPECT_EQ(ReadWholeFile(path + ".bak"), original);
        World.RequestedLevel = level;
        LoadLevel();
        EXPECT_EQ(ObjectTable(), shown);
    }
}

// Clicks land on the object under the mouse however the view was moved; snapped, a placed
// object's corner is on the grid.
TEST_F(Editor, ScrolledOrInTheOverviewClicksFindTheirObjectAndTheGridSnaps) {
    const LevelText level = ParseLevelText(ReadWholeFile("LEVELS/LVL0.dll"));
    const size_t fountain = FindRecord(level, "FOUNTAIN");
    Start(0);
    ScreenRect home{}, r{};
    ASSERT_TRUE(RecordRect(fountain, home));

    // The right button drags the view; the arrows move it the way they point.
    PushMouseMotion(600, 400);
    PushMouseButton(600, 400, SDL_BUTTON_RIGHT, true);
    Passes(1);
    PushMouseMotion(500, 350);
    Passes(1);
    PushMouseButton(500, 350, SDL_BUTTON_RIGHT, false);
    Passes(1);
    ASSERT_TRUE(RecordRect(fountain, r));
    EXPECT_EQ(r.x, home.x - 100);
    EXPECT_EQ(r.y, home.y - 50);
    PushKeyEvent(SDL_SCANCODE_LEFT, true);
    Passes(1);
    PushKeyEvent(SDL_SCANCODE_LEFT, false);
    Passes(1);
    ASSERT_TRUE(RecordRect(fountain, r));
    EXPECT_GT(r.x, home.x - 100);

    Tap(SDL_SCANCODE_M);
    EXPECT_EQ(View.OverviewMode, 1);
    ASSERT_TRUE(RecordRect(fountain, r));
    EXPECT_LT(r.width, home.width);
    Click(r.x + r.width / 2, r.y + r.height / 2);
    Tap(SDL_SCANCODE_DELETE);
    EXPECT_EQ(EditorMessage(), "deleted FOUNTAIN");
    Tap(SDL_SCANCODE_M);
    EXPECT_EQ(View.OverviewMode, 0);

    Tap(SDL_SCANCODE_G);
    ChooseType("LANTERN");
    Click(413, 297);
    Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
    const LevelText saved = ParseLevelText(ReadWholeFile("LEVELS/LVL0.dll"));
    ASSERT_EQ(saved.records.size(), level.records.size());
    const LevelRecord& placed = saved.records.back();
    EXPECT_EQ(FieldText(placed, FieldType), "LANTERN");
    EXPECT_EQ(std::fmod(ReadDecimal(FieldText(placed, FieldX)), GridStep()), 0.0f) << FieldText(placed, FieldX);
    EXPECT_EQ(std::fmod(ReadDecimal(FieldText(placed, FieldY)), GridStep()), 0.0f) << FieldText(placed, FieldY);
}

// A key that changes the level while the mouse drags an object ends the drag: the object
// may be gone.
TEST_F(Editor, AChangeByKeyInTheMiddleOfADragEndsIt) {
    Start(0);
    ChooseType("LANTERN");
    Click(400, 300);
    Tap(SDL_SCANCODE_ESCAPE);
    PushMouseMotion(400, 300);
    PushMouseButton(400, 300, SDL_BUTTON_LEFT, true);
    Passes(1);
    PushMouseMotion(430, 330);
    Passes(1);
    Tap(SDL_SCANCODE_DELETE);
    EXPECT_EQ(EditorMessage(), "deleted LANTERN");
    PushMouseMotion(460, 360);
    Passes(1);
    PushMouseButton(460, 360, SDL_BUTTON_LEFT, false);
    Passes(2);
    EXPECT_EQ(EditorMessage(), "deleted LANTERN");
    Tap(SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(EditorMessage(), "undone: delete LANTERN");
}

// A map start far out, as an author's file may give it: the overview's grid still ends.
TEST_F(Editor, TheGridEndsWithTheMapStartFarOut) {
    WriteWholeFile("LEVELS/LVL9.dll", CrLfLines({"0", "0", "TILE", "MAPSTART", "-", "1000000000000", "1000000000000",
                                                 "1", "1", "0", "ENGINETILEINFOEND"}));
    Start(9);
    Tap(SDL_SCANCODE_G);
    Tap(SDL_SCANCODE_M);
    EXPECT_EQ(View.OverviewMode, 1);
    Passes(2);
}

// A design shape the band rule leaves with no height on the screen (800 x 1000 on 1280 x
// 800): a screen pixel down is still a design pixel, as a click reads it, and the grid shows.
TEST_F(Editor, AWorldSquashedToNoHeightKeepsItsGrid) {
    std::string ini = ReadWholeFile("CORE/ini.crc");
    const std::string size = "SOURCEWIDTH\r\n640\r\nSOURCEHEIGHT\r\n400\r\n";
    ASSERT_NE(ini.find(size), std::string::npos);
    ini.replace(ini.find(size), size.size(), "SOURCEWIDTH\r\n800\r\nSOURCEHEIGHT\r\n1000\r\n");
    WriteWholeFile("CORE/ini.crc", ini);
    Start(0);
    ASSERT_EQ(World.ScaleY, 0.0f);
    EXPECT_EQ(DesignPerScreen().y, ScreenToDesign(0, 1).y - ScreenToDesign(0, 0).y);
    const std::vector<uint32_t> bare = WorldArea(Pixels());
    Tap(SDL_SCANCODE_G);
    EXPECT_TRUE(WorldArea(Pixels()) != bare) << "no grid";
}

TEST_F(Editor, PlayRunsTheEditedLevelAndTabComesBackToItUnchanged) {
    Start(0);
    ChooseType("LANTERN");
    Click(300, 200);
    Tap(SDL_SCANCODE_ESCAPE);
    const std::vector<uint32_t> editing = Pixels();
    const std::vector<Shown> table = ObjectTable();

    Tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(View.Paused, 0);
    EXPECT_EQ(ObjectTable().size(), table.size()) << "the play starts from the edited level";
    Passes(120);
    EXPECT_NE(ObjectTable(), table) << "the creatures walk";

    Tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(EditorMessage(), "back to editing");
    Passes(2);
    EXPECT_EQ(ObjectTable(), table);
    EXPECT_TRUE(WorldArea(Pixels()) == WorldArea(editing));

    // The window's close, with the lantern not saved: a warning first, then the end.
    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    EXPECT_TRUE(EditorPass());
    EXPECT_NE(EditorMessage().find("unsaved changes"), std::string::npos) << EditorMessage();
    EXPECT_TRUE(EditorPass());
    SDL_PushEvent(&close);
    EXPECT_FALSE(EditorPass());
}

// A level the editor makes starts as every level must: the two offset lines and the map
// start, the first object of layer 0, made of the type whose identity is MAPSTART.
TEST_F(Editor, AMissingLevelStartsWithItsMapStartAndIsMadeBySaving) {
    ASSERT_FALSE(fs::exists("LEVELS/LVL7.dll"));
    Start(7);
    EXPECT_NE(EditorMessage().find("does not exist yet: a new level with its map start (MAPSTART)"), std::string::npos)
        << EditorMessage();
    ASSERT_EQ(Level.LastObjectIndex, 0);
    EXPECT_EQ(World.Objects[0].worldFTileIDString, "MAPSTART");
    ChooseType("LANTERN");
    Click(300, 200);

    // With unsaved changes the quit keys warn first, and end the editor when pressed again.
    PushKeyEvent(SDL_SCANCODE_LALT, true);
    PushKeyEvent(SDL_SCANCODE_ESCAPE, true);
    Passes(2);
    EXPECT_NE(EditorMessage().find("unsaved changes"), std::string::npos) << EditorMessage();
    PushKeyEvent(SDL_SCANCODE_ESCAPE, false);
    PushKeyEvent(SDL_SCANCODE_LALT, false);
    Passes(2);

    // A save that cannot be made says why on the screen, and the editor goes on.
    fs::create_directory("LEVELS/LVL7.dll");
    Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(EditorMessage().rfind("could not save: ", 0), 0u) << EditorMessage();
    EXPECT_NE(EditorMessage().find("LVL7.dll"), std::string::npos) << EditorMessage();
    fs::remove("LEVELS/LVL7.dll");

    Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
    EXPECT_FALSE(fs::exists("LEVELS/LVL7.dll.bak"));
    const std::string saved = ReadWholeFile("LEVELS/LVL7.dll");
    const std::string mapStart = CrLfLines({"0", "0", "TILE", "MAPSTART", "MAPSTART", "0", "0", "1", "1", "0"});
    EXPECT_EQ(saved.substr(0, mapStart.size()), mapStart);
    const LevelText level = ParseLevelText(saved);
    ASSERT_EQ(level.records.size(), 2u);
    EXPECT_EQ(FieldText(level.records[1], FieldType), "LANTERN");
    EXPECT_TRUE(level.ended);

    // Saved, the quit keys end it at once.
    PushKeyEvent(SDL_SCANCODE_LALT, true);
    PushKeyEvent(SDL_SCANCODE_ESCAPE, true);
    EXPECT_TRUE(EditorPass());
    EXPECT_FALSE(EditorPass());
    PushKeyEvent(SDL_SCANCODE_ESCAPE, false);
    PushKeyEvent(SDL_SCANCODE_LALT, false);
}

// A world with no type of the identity MAPSTART: the new level has the offset lines alone.
TEST_F(Editor, AMissingLevelOfAWorldWithoutAMapStartTypeHasTheOffsetLinesAlone) {
    for (const char* file : {"GFX/MAPSTART.png", "GFX/MAPSTART.dll"}) ASSERT_TRUE(fs::remove(file)) << file;
    Start(7);
    EXPECT_NE(EditorMessage().find("without a map start, since no type has the identity MAPSTART"), std::string::npos)
        << EditorMessage();
    Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(ReadWholeFile("LEVELS/LVL7.dll"), CrLfLines({"0", "0", "ENGINETILEINFOEND"}));
}

// Choosing a type lets the selection go, so the layer keys then set the layer of what is
// placed next, not of the object selected before; the status line says which.
TEST_F(Editor, ChoosingATypeLetsTheSelectionGoAndTheLayerKeysActOnNewObjects) {
    const std::string original = ReadWholeFile("LEVELS/LVL0.dll");
    const LevelText before = ParseLevelText(original);
    const size_t fountain = FindRecord(before, "FOUNTAIN");
    Start(0);
    ScreenRect r{};
    ASSERT_TRUE(RecordRect(fountain, r));
    Click(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_NE(EditorStatus().find("keys act on: the selected FOUNTAIN"), std::string::npos) << EditorStatus();

    ChooseType("LANTERN");
    EXPECT_NE(EditorStatus().find("keys act on: new objects"), std::string::npos) << EditorStatus();
    Tap(SDL_SCANCODE_4);
    EXPECT_EQ(EditorMessage(), "new objects go on layer 4");
    EXPECT_NE(EditorStatus().find("new layer: 4"), std::string::npos) << EditorStatus();
    Click(300, 200);
    EXPECT_EQ(EditorMessage(), "placed LANTERN on layer 4");
    EXPECT_NE(EditorStatus().find("keys act on: the selected LANTERN"), std::string::npos) << EditorStatus();

    Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
    const LevelText saved = ParseLevelText(ReadWholeFile("LEVELS/LVL0.dll"));
    ASSERT_EQ(saved.records.size(), before.records.size() + 1);
    EXPECT_EQ(FieldText(saved.records[fountain], FieldLayer), FieldText(before.records[fountain], FieldLayer));
    EXPECT_EQ(FieldText(saved.records.back(), FieldType), "LANTERN");
    EXPECT_EQ(FieldText(saved.records.back(), FieldLayer), "4");
}

// The chosen type is shown, half seen, under the mouse, and stays the same pass after pass.
TEST_F(Editor, TheChosenTypeFollowsTheMouseOverTheLevel) {
    const int spots[2][2] = {{300, 200}, {420, 260}};
    const auto around = [](int x, int y, int passes) {
        PushMouseMotion(x, y);
        Passes(passes);
        const std::vector<uint32_t> px = Pixels();
        std::vector<uint32_t> box;
        for (int v = y - 24; v <= y + 24; ++v)
            for (int u = x - 24; u <= x + 24; ++u) box.push_back(px[static_cast<size_t>(v * kWidth + u)] & 0xFFFFFFu);
        return box;
    };
    Start(0);
    std::vector<uint32_t> bare[2];
    for (int i = 0; i < 2; ++i) bare[i] = around(spots[i][0], spots[i][1], 3);
    ChooseType("LANTERN");
    for (int i = 0; i < 2; ++i) {
        const std::vector<uint32_t> first = around(spots[i][0], spots[i][1], 1);
        EXPECT_TRUE(first != bare[i]) << "no LANTERN at spot " << i;
        EXPECT_TRUE(around(spots[i][0], spots[i][1], 2) == first) << "the LANTERN at spot " << i << " changed";
    }
}

// H folds the problem list at the top away; it comes back once the problems are others.
TEST_F(Editor, TheProblemListFoldsAwayAndComesBackWhenTheProblemsChange) {
    WriteWholeFile("LEVELS/LVL9.dll",
                   CrLfLines({"0", "0", "TILE", "LANTERN", "-", "300", "200", "16", "24", "1", "TILE", "NOSUCH", "-",
                              "10", "10", "8", "8", "1", "ENGINETILEINFOEND"}));
    Start(9);
    // The list's dark amber band spans the world's width; the world under it is black.
    auto listShown = [] {
        const std::vector<uint32_t> px = Pixels();
        return (px[static_cast<size_t>(2 * kWidth + PaletteLeft() - 4)] & 0xFFFFFFu) == 0x463200u;
    };
    EXPECT_TRUE(listShown());
    Tap(SDL_SCANCODE_H);
    EXPECT_FALSE(listShown());
    EXPECT_NE(EditorMessage().find("problem list folded"), std::string::npos) << EditorMessage();

    // A change that leaves the problems as they were leaves the list folded.
    ChooseType("LANTERN");
    Click(500, 300);
    EXPECT_FALSE(listShown());
    // The lantern of line 3 deleted, the unknown type is on another line: the list is back.
    Tap(SDL_SCANCODE_ESCAPE);
    ScreenRect r{};
    ASSERT_TRUE(RecordRect(0, r));
    Click(r.x + r.width / 2, r.y + r.height / 2);
    Tap(SDL_SCANCODE_DELETE);
    EXPECT_EQ(EditorMessage(), "deleted LANTERN");
    EXPECT_TRUE(listShown());

    // Folded and unfolded by hand.
    Tap(SDL_SCANCODE_H);
    EXPECT_FALSE(listShown());
    Tap(SDL_SCANCODE_H);
    EXPECT_TRUE(listShown());
}

// Each problem of the list at the top is on a line of its own, one under the other.
TEST_F(Editor, EachProblemOfTheListIsOnItsOwnLine) {
    WriteWholeFile("LEVELS/LVL9.dll", CrLfLines({"0", "0", "TILE", "NOSUCH", "-", "10", "10", "8", "8", "1", "TILE",
                                                 "NOTHERE", "-", "40", "10", "8", "8", "1", "ENGINETILEINFOEND"}));
    Start(9);
    const std::vector<uint32_t> px = Pixels();
    const int32_t lineHeight = PfTextLineHeight();
    // The text is white over the list's dark amber.
    auto textInRow = [&](int32_t top) {
        for (int32_t y = top; y < top + lineHeight; ++y)
            for (int32_t x = 0; x < PaletteLeft(); ++x) {
                const uint32_t c = px[static_cast<size_t>(y * kWidth + x)];
                if (((c >> 16) & 0xFFu) > 0xC0u && ((c >> 8) & 0xFFu) > 0xC0u && (c & 0xFFu) > 0xC0u) return true;
            }
        return false;
    };
    EXPECT_TRUE(textInRow(4));
    EXPECT_TRUE(textInRow(4 + lineHeight));
}

// An author's level with a record a line short: the editor gives the last record its
// missing line rather than writing over the end line, and refuses to change a record
// that would write over the next one.
TEST_F(Editor, ARecordALineShortIsMendedOrLeftAlone) {
    const std::string head = CrLfLines({"0", "0", "TILE", "MAPSTART", "MAPSTART", "0", "0", "1", "1", "0"});
    const std::string fountain = CrLfLines({"TILE", "FOUNTAIN", "FOUNTAIN", "100", "100", "32", "32"});
    const std::string lantern = CrLfLines({"TILE", "LANTERN", "LANTERN", "200", "100", "16", "24"});
    const std::string end = "ENGINETILEINFOEND\r\n";
    WriteWholeFile("LEVELS/LVL8.dll", head + fountain + "1\r\n" + lantern + end);
    WriteWholeFile("LEVELS/LVL9.dll", head + fountain + lantern + "1\r\n" + end);

    // The last record lacks its layer: the end line is read as it (layer 0).
    Start(8);
    ScreenRect r{};
    ASSERT_TRUE(RecordRect(2, r));
    Click(r.x + r.width / 2, r.y + r.height / 2);
    Tap(SDL_SCANCODE_4);
    EXPECT_EQ(EditorMessage(), "LANTERN on layer 4");
    Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(ReadWholeFile("LEVELS/LVL8.dll"), head + fountain + "1\r\n" + lantern + "4\r\n" + end);

    // A middle record lacks its layer: the next record's marker is read as it.
    EditorStop();
    EditorStart(true, 9);
    Passes(2);
    ASSERT_TRUE(RecordRect(1, r));
    const std::string refused =
        "not changed: line 18 (TILE) starts a record, yet is read as the layer of the record at line 11; fix the file "
        "in a text editor";
    Click(r.x + r.width / 2, r.y + r.height / 2);
    Tap(SDL_SCANCODE_4);
    EXPECT_EQ(EditorMessage(), refused);
    Passes(1);
    Drag(r.x + r.width / 2, r.y + r.height / 2, r.x + r.width / 2 + 40, r.y + r.height / 2);
    EXPECT_EQ(EditorMessage(), refused);
    // Another message first, so that the delete's refusal is its own.
    Tap(SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(EditorMessage(), "nothing to undo");
    Tap(SDL_SCANCODE_DELETE);
    EXPECT_EQ(EditorMessage(), refused);
    EXPECT_EQ(EditorStatus().find("unsaved"), std::string::npos) << EditorStatus();
    // The refused drag is over: a click selects again.
    ASSERT_TRUE(RecordRect(0, r));
    Click(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_NE(EditorStatus().find("keys act on: the selected MAPSTART"), std::string::npos) << EditorStatus();
    Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(ReadWholeFile("LEVELS/LVL9.dll"), head + fountain + lantern + "1\r\n" + end);
}

// F12 in the editor saves the editor's screen as it shows it: the world under the palette
// and its edge line.
TEST_F(Editor, F12SavesTheEditorsScreen) {
    Start(0);
    Tap(SDL_SCANCODE_F12);
    std::vector<std::string> shots;
    if (fs::exists("screenshots"))
        for (const auto& e : fs::directory_iterator("screenshots")) shots.push_back(e.path().string());
    ASSERT_EQ(shots.size(), 1u);
    SDL_Surface* loaded = IMG_Load(shots[0].c_str());
    ASSERT_NE(loaded, nullptr) << shots[0];
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(argb, nullptr);
    ASSERT_EQ(argb->w, kWidth);
    ASSERT_EQ(argb->h, kHeight);
    const auto* row = static_cast<const uint32_t*>(argb->pixels) + (kHeight / 2) * (argb->pitch / 4);
    EXPECT_EQ(row[PaletteLeft()] & 0xFFFFFFu, 0x78788Cu);  // the palette's edge line
    SDL_FreeSurface(argb);
}

// The program itself: `tessara --edit` opens its screen on the level to edit, here one not
// yet made, so that the first request to end (an interrupt, as Ctrl+C in its terminal)
// warns of the unsaved level, and the second ends the editor, which says what was not saved.
TEST(EditorBinary, EndsOnTheSecondRequestWithTheNewLevelUnsaved) {
    TempDir dir;
    dir.write("CORE/ini.crc", CrLfLines({"SYSTEMTEXT", "CORE\\texts.txt", "SIMCORE", "LEVELS\\", "APPENTRY", "2",
                                         "MAXOBJECTS", "10", "ERRORPATH", "CORE\\errors.log"}));
    dir.write("CORE/texts.txt", CrLfLines({"#ERROR_OPEN_WORLD_SCREEN", "THE WORLD SCREEN COULD NOT BE OPENED"}));
    const char* binaries = std::getenv("TESSARA_TEST_BINARY_DIR");
    const std::string bin = std::string(binaries ? binaries : ".") + "/tessara";
    const std::string errors = dir.path() + "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(101);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FILE* err = freopen(errors.c_str(), "w", stderr);
        FILE* in = freopen("/dev/null", "r", stdin);
        (void)err;
        (void)in;
        signal(SIGINT, SIG_DFL);
        alarm(30);
        execl(bin.c_str(), bin.c_str(), "--edit", static_cast<char*>(nullptr));
        _exit(102);
    }
    // An interrupt is a request to end once the program catches it: the first warns, the
    // second ends the editor. Each is sent once its time has come, and no more: while the
    // program ends, SDL gives interrupts back to the system, and one more would kill it.
    const auto catchesInterrupts = [pid] {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) & 2u) != 0;
        return false;
    };
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 20000 && !catchesInterrupts() && !(ended = waitpid(pid, &status, WNOHANG) == pid);
         waited += 10)
        SDL_Delay(10);
    ASSERT_FALSE(ended) << "ended before it was asked to: " << ReadWholeFile(errors);
    // One that comes while the editor still starts can be lost: until the warning shows,
    // it is sent again every half second.
    for (int waited = 0; waited < 20000 && ReadWholeFile(errors).find("unsaved changes") == std::string::npos &&
                         !(ended = waitpid(pid, &status, WNOHANG) == pid);
         waited += 10) {
        if (waited % 500 == 0) kill(pid, SIGINT);
        SDL_Delay(10);
    }
    if (!ended) kill(pid, SIGINT);
    for (int waited = 0; waited < 30000 && !ended; waited += 10) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) SDL_Delay(10);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadWholeFile(errors),
              "tessara --edit: unsaved changes: Ctrl+S saves them; asked again to end, the editor ends without saving\n"
              "tessara --edit: ended without saving the changes to LEVELS\\LVL2.dll\n");
}

}  // namespace
