// The editor on the recording double: what its screen draws and where, read from the
// recorded calls, and what its keys and mouse do to the level. The world is drawn at twice
// its design size with the map start away from the origin, so that a position that
// forgets the scale or the map start lands elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "catalogue.h"
#include "descriptor.h"
#include "double/pf_double.h"
#include "edit_palette.h"
#include "edit_session.h"
#include "edit_types.h"
#include "editor.h"
#include "errors.h"
#include "halt.h"
#include "level_edits.h"
#include "level_file.h"
#include "pf_graphics.h"
#include "pf_keycodes.h"
#include "state.h"
#include "test_content_fixtures.h"

namespace {

struct Rect {
    int32_t x, y, width, height;
    bool operator==(const Rect&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Rect& r) {
        return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
};

struct EndProgramCalled : std::runtime_error {
    EndProgramCalled() : std::runtime_error("EndProgram") {}
};
void ThrowInsteadOfEnding() { throw EndProgramCalled(); }

// Screen 1024 x 768 over a design of 512 x 384: twice the size. The map start's design
// corner (50, 30) is at the screen's (100, 60), so a design point (x, y) shows at
// (2x, 2y). The palette's column starts at 820; its rows are 44 high below a heading of
// 24; the text is 16 high.
struct EditorScreen : ContentWorld {
    void SetUp() override {
        ContentWorld::SetUp();
        Program.DesktopWidth = Program.ScreenWidth = 1024.0f;
        Program.DesktopHeight = Program.ScreenHeight = 768.0f;
        World.SOURCEWIDTH = 512.0f;
        World.SOURCEHEIGHT = 384.0f;
        EndProgramOverride = ThrowInsteadOfEnding;
        // In name order, as the palette lists them.
        Type("BEACON", {}, 6, 10);
        Type("GHOSTLY", {"worldFTileHideOnStart", "1"}, 8, 8);
        Type("MAPSTART", {"worldFTileIDString", "MAPSTART"}, 4, 4);
        Type("ROCK", {}, 8, 8);
        Type("SKY", {"worldFStretch", "1"}, 8, 8);
        BuildTypeCatalogue();
        LevelFile(1, {Group("MAPSTART", "50", "30", "4", "4", "0"), Group("SKY", "0", "0", "300", "200", "0"),
                      Group("ROCK", "100", "80", "8", "8", "1"), Group("GHOSTLY", "150", "80", "8", "8", "1")});
    }
    void TearDown() override {
        EditorStop();
        EndProgramOverride = nullptr;
    }

    static void Start() {
        EditorStart(true, 1);
        Passes(1);
    }
    static void Passes(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(EditorPass());
    }
    // The calls of one pass with the mouse at (x, y).
    static std::vector<PfCall> PassAt(int32_t x, int32_t y) {
        PfDoubleSetMouse(x, y);
        g_PfCalls.clear();
        EXPECT_TRUE(EditorPass());
        return g_PfCalls;
    }
    static void Press(int32_t x, int32_t y) {
        PfDoubleSetMouse(x, y);
        PfDoubleSetMouseButton(1, true);
        Passes(1);
    }
    static void Release() {
        PfDoubleSetMouseButton(1, false);
        Passes(1);
    }
    static void Click(int32_t x, int32_t y) {
        Press(x, y);
        Release();
    }
    static void Tap(int32_t key, bool ctrl = false) {
        if (ctrl) PfDoubleSetKey(KeyLeftCtrl, true);
        PfDoubleSetKey(key, true);
        Passes(1);
        PfDoubleSetKey(key, false);
        if (ctrl) PfDoubleSetKey(KeyLeftCtrl, false);
        Passes(1);
    }
    std::string SavedFile() const { return ReadWholeFile(dir.path() + "LEVELS/LVL1.dll"); }
};

// The outlines (unfilled boxes) of a colour.
std::vector<Rect> Outlines(const std::vector<PfCall>& calls, int32_t rgb) {
    std::vector<Rect> boxes;
    for (const PfCall& c : calls)
        if (c.op == "Box" && c.e == 0 && c.rgb == rgb) boxes.push_back({c.a, c.b, c.c, c.d});
    return boxes;
}

// Where the sprites of an image were drawn left of the palette, as large as they are.
std::vector<Rect> SpritesOf(const std::vector<PfCall>& calls, int32_t image) {
    std::vector<Rect> drawn;
    for (const PfCall& c : calls)
        if (c.op == "SpriteDraw" && c.e == image && c.b < PaletteLeft()) {
            const PfDoubleSprite s = PfDoubleSpriteState(c.a);
            drawn.push_back({c.b, c.c, s.width, s.height});
        }
    return drawn;
}

const PfCall* TextCall(const std::vector<PfCall>& calls, const std::string& text) {
    for (const PfCall& c : calls)
        if (c.op == "Text" && c.text == text) return &c;
    return nullptr;
}

// The editor reads the level again at every change; each of those loads must leave the
// tables play starts from (the grid's cell size, the snapshots fired objects are restored
// from) as the engine's first load of the level leaves them, however many came before.
TEST_F(EditorScreen, EveryChangeLoadsTheLevelAsTheFirstLoadDid) {
    Start();
    const float cellWidth = World.AreaWidth, cellHeight = World.AreaHeight;
    const int32_t slot = World.SnapshotSlot;
    ASSERT_GT(slot, 0);
    Click(205, 165);  // the rock
    for (int32_t layer = 2; layer <= 4; ++layer) Tap(Key1 + layer - 1);
    EXPECT_NE(EditorMessage().find("on layer 4"), std::string::npos) << EditorMessage();
    EXPECT_EQ(World.AreaWidth, cellWidth);
    EXPECT_EQ(World.AreaHeight, cellHeight);
    EXPECT_EQ(World.SnapshotSlot, slot);
}

// Both ways a type starts hidden (inactive, or at opacity 0) leave nothing to see where the
// object is, so both are outlined in the hidden objects' blue; any other value starts it as
// usual.
TEST_F(EditorScreen, BothWaysOfStartingHiddenAreOutlined) {
    for (const auto& [value, outlined] :
         std::vector<std::pair<const char*, bool>>{{"1", true}, {"2", true}, {"3", false}}) {
        SCOPED_TRACE(value);
        Type("GHOSTLY", {"worldFTileHideOnStart", value}, 8, 8);
        BuildTypeCatalogue();
        Start();
        const std::vector<Rect> blue = Outlines(PassAt(205, 165), PfRgb(90, 160, 200));
        EXPECT_EQ(blue, outlined ? std::vector<Rect>({{300, 160, 16, 16}}) : std::vector<Rect>{});
        EditorStop();
    }
}

// Without a type chosen, what a click would pick is outlined in white, exactly round the
// object as the world draws it; the selected object gets a yellow line just outside it and
// a black one outside that, and is not outlined in white as well. The stretched sky is no
// object a click picks, and the map start (record 0) is selected and deleted as any other.
TEST_F(EditorScreen, OutlinesSitOnTheObjectsAsDrawn) {
    Start();
    const int32_t white = PfRgb(255, 255, 255), yellow = PfRgb(255, 230, 0), black = PfRgb(0, 0, 0);
    const Rect rock{200, 160, 16, 16};  // design (100, 80), 8 x 8
    std::vector<PfCall> calls = PassAt(205, 165);
    ASSERT_EQ(SpritesOf(calls, TypeImage("ROCK")), std::vector<Rect>{rock});
    EXPECT_EQ(Outlines(calls, white), std::vector<Rect>{rock});
    // The hidden object is outlined in its own blue, where it would be.
    EXPECT_EQ(Outlines(calls, PfRgb(90, 160, 200)), std::vector<Rect>({{300, 160, 16, 16}}));
    // Over the sky alone, and over the palette, nothing is outlined.
    EXPECT_TRUE(Outlines(PassAt(500, 300), white).empty());
    EXPECT_TRUE(Outlines(PassAt(900, 165), white).empty());

    Click(205, 165);
    calls = PassAt(205, 165);
    EXPECT_TRUE(Outlines(calls, white).empty());
    EXPECT_EQ(Outlines(calls, yellow), std::vector<Rect>({{199, 159, 18, 18}}));
    EXPECT_EQ(Outlines(calls, black), std::vector<Rect>({{198, 158, 20, 20}}));
    const PfCall* line = TextCall(calls, "ROCK  x 100  y 80  w 8  h 8  layer 1");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Rect({line->a, line->b, 0, 0}), Rect({6, 748, 0, 0}));
    EXPECT_EQ(line->rgb, PfRgb(255, 230, 120));

    // A click on the sky lets the selection go.
    Click(500, 300);
    EXPECT_NE(EditorStatus().find("keys act on: new objects"), std::string::npos) << EditorStatus();

    Click(102, 62);  // the map start, 8 x 8 at (100, 60), the level's first record
    EXPECT_NE(EditorStatus().find("keys act on: the selected MAPSTART"), std::string::npos) << EditorStatus();
    calls = PassAt(0, 0);
    EXPECT_NE(TextCall(calls, "MAPSTART  x 50  y 30  w 4  h 4  layer 0"), nullptr);
    Tap(KeyDelete);
    EXPECT_EQ(EditorMessage(), "deleted MAPSTART");
}

// The chosen type is drawn half seen exactly where and as large as a click then places it:
// centred on the mouse, a half pixel rounded up. Its picture is made once, not every pass.
TEST_F(EditorScreen, TheChosenTypeIsShownWhereAClickPlacesIt) {
    Start();
    // A row of the palette clicked where its name is written chooses its type.
    const std::vector<PfCall> frame = PassAt(0, 0);
    for (const std::string type : {"ROCK", "BEACON"}) {
        const PfCall* name = TextCall(frame, type);
        ASSERT_NE(name, nullptr);
        Click(name->a + 4, name->b + 4);
        EXPECT_NE(EditorStatus().find("type: " + type), std::string::npos) << EditorStatus();
    }
    // A click in the column below the last row chooses nothing and keeps the type.
    Click(900, 600);
    EXPECT_NE(EditorStatus().find("type: BEACON"), std::string::npos) << EditorStatus();

    // The mouse at design (200.5, 150.5): the 6 x 10 beacon's corner at (197.5, 145.5),
    // which rounds to (198, 146); on the screen (396, 292), 12 x 20.
    const Rect ghost{396, 292, 12, 20};
    PassAt(401, 301);
    std::vector<PfCall> calls = PassAt(401, 301);
    EXPECT_EQ(SpritesOf(calls, TypeImage("BEACON")), std::vector<Rect>{ghost});
    EXPECT_EQ(PfDoubleCount("SpriteCreate"), 0u);
    int32_t opacity = -1;
    for (const PfCall& c : calls)
        if (c.op == "SpriteDraw" && c.e == TypeImage("BEACON") && c.b < PaletteLeft()) opacity = c.d;
    EXPECT_EQ(opacity, 150);
    // With a type chosen, no object is outlined as a click's pick.
    EXPECT_TRUE(Outlines(PassAt(205, 165), PfRgb(255, 255, 255)).empty());

    Click(401, 301);
    EXPECT_EQ(EditorMessage(), "placed BEACON on layer 1");
    Tap(KeyEscape);
    calls = PassAt(600, 500);
    EXPECT_EQ(SpritesOf(calls, TypeImage("BEACON")), std::vector<Rect>{ghost});
    Tap(KeyS, true);
    const LevelText saved = ParseLevelText(SavedFile());
    ASSERT_EQ(saved.records.size(), 5u);
    EXPECT_EQ(FieldText(saved.records[4], FieldType), "BEACON");
    EXPECT_EQ(FieldText(saved.records[4], FieldX), "198");
    EXPECT_EQ(FieldText(saved.records[4], FieldY), "146");
}

// On a screen that is not a whole multiple of the design (1000 x 750 over 512 x 384) the
// ghost still shows, to the pixel, where the engine then draws the object placed there.
TEST_F(EditorScreen, AtAFractionalScaleTheGhostIsWhereThePlacedObjectIsDrawn) {
    Program.DesktopWidth = Program.ScreenWidth = 1000.0f;
    Program.DesktopHeight = Program.ScreenHeight = 750.0f;
    Start();
    const std::vector<PfCall> frame = PassAt(0, 0);
    const PfCall* name = TextCall(frame, "ROCK");
    ASSERT_NE(name, nullptr);
    const int32_t nameX = name->a + 4, nameY = name->b + 4;
    const std::vector<Rect> before = SpritesOf(PassAt(0, 0), TypeImage("ROCK"));
    for (const auto& [x, y] :
         std::vector<std::pair<int32_t, int32_t>>{{301, 203}, {333, 341}, {417, 262}, {450, 499}}) {
        Click(nameX, nameY);
        const std::vector<Rect> ghost = SpritesOf(PassAt(x, y), TypeImage("ROCK"));
        Click(x, y);
        Tap(KeyEscape);
        std::vector<Rect> placed;
        for (const Rect& r : SpritesOf(PassAt(x, y), TypeImage("ROCK")))
            if (std::find(before.begin(), before.end(), r) == before.end()) placed.push_back(r);
        ASSERT_EQ(ghost.size(), before.size() + 1) << "mouse at " << x << "," << y;
        EXPECT_EQ(std::vector<Rect>{ghost.back()}, placed) << "mouse at " << x << "," << y;
        Tap(KeyZ, true);
    }
}

// A drag moves the object on the screen while the mouse moves, along one axis as well as
// two; let go, the move is one change of the level.
TEST_F(EditorScreen, ADraggedObjectFollowsTheMouse) {
    Start();
    Press(205, 165);
    // 40 screen pixels right only: 20 design pixels at this scale.
    EXPECT_EQ(SpritesOf(PassAt(245, 165), TypeImage("ROCK")), std::vector<Rect>({{240, 160, 16, 16}}));
    EXPECT_EQ(SpritesOf(PassAt(245, 135), TypeImage("ROCK")), std::vector<Rect>({{240, 130, 16, 16}}));
    Release();
    EXPECT_EQ(EditorMessage(), "moved ROCK to 120, 65");
    EXPECT_EQ(SpritesOf(PassAt(0, 0), TypeImage("ROCK")), std::vector<Rect>({{240, 130, 16, 16}}));
    Tap(KeyZ, true);
    EXPECT_EQ(EditorMessage(), "undone: move ROCK to 120, 65");
}

// What the screen's frame is made of: the palette's column with its edge line, each row's
// name beside its thumbnail and centred in the row, and the dark band of the status lines
// with the message, the status and the selection's line, one under the other. The message
// goes after its time, and the band shrinks to two lines.
TEST_F(EditorScreen, ThePaletteAndTheStatusLinesAreDrawnInTheirPlaces) {
    Start();
    const auto filled = [](const std::vector<PfCall>& calls) {
        std::vector<std::pair<Rect, int32_t>> boxes;
        for (const PfCall& c : calls)
            if (c.op == "Box" && c.e == 1) boxes.push_back({{c.a, c.b, c.c, c.d}, c.rgb});
        return boxes;
    };
    const auto texts = [](const std::vector<PfCall>& calls) {
        std::vector<std::pair<Rect, std::string>> lines;
        for (const PfCall& c : calls)
            if (c.op == "Text") lines.push_back({{c.a, c.b, 0, 0}, c.text});
        return lines;
    };
    using Boxes = std::vector<std::pair<Rect, int32_t>>;
    using Texts = std::vector<std::pair<Rect, std::string>>;
    const std::string message = EditorMessage();
    const std::string status = "LVL1.dll   type: none   new layer: 1   keys act on: new objects   grid: off";
    const std::string hint = "Tab plays, Ctrl+S saves, tessara --help lists the keys";
    std::vector<PfCall> calls = PassAt(0, 0);
    EXPECT_EQ(filled(calls), (Boxes{{{820, 0, 204, 768}, PfRgb(24, 24, 32)},
                                    {{820, 0, 1, 768}, PfRgb(120, 120, 140)},
                                    {{0, 712, 820, 56}, PfRgb(16, 16, 24)}}));
    EXPECT_EQ(texts(calls), (Texts{{{824, 4, 0, 0}, "5 TYPES"},
                                   {{864, 38, 0, 0}, "BEACON"},
                                   {{864, 82, 0, 0}, "GHOSTLY"},
                                   {{864, 126, 0, 0}, "MAPSTART"},
                                   {{864, 170, 0, 0}, "ROCK"},
                                   {{864, 214, 0, 0}, "SKY"},
                                   {{6, 716, 0, 0}, message},
                                   {{6, 732, 0, 0}, status},
                                   {{6, 748, 0, 0}, hint}}));
    // 2D drawing is begun and ended in pairs, and no sprite is drawn inside it.
    std::string modes;
    for (const PfCall& c : calls) {
        if (c.op == "2DBegin") modes += "(";
        if (c.op == "2DEnd") modes += ")";
        if (c.op == "SpriteDraw") modes += "s";
    }
    EXPECT_EQ(modes, "sss()()sssss()()") << "( begins 2D drawing, ) ends it, s draws a sprite";

    PfDoubleAdvanceClock(5001);
    calls = PassAt(0, 0);
    EXPECT_EQ(filled(calls).back(), std::make_pair(Rect{0, 728, 820, 40}, PfRgb(16, 16, 24)));
    EXPECT_EQ(TextCall(calls, message), nullptr);
    ASSERT_NE(TextCall(calls, status), nullptr);
    EXPECT_EQ(TextCall(calls, status)->b, 732);

    // The overview is named at the end of the status line.
    Tap(KeyM);
    EXPECT_EQ(EditorStatus(), status + "   overview");
    Tap(KeyM);
    EXPECT_EQ(EditorStatus(), status);
}

// Keys 0 to 8 set the layer of the objects placed next, each its own.
TEST_F(EditorScreen, EachLayerKeySetsItsLayer) {
    Start();
    const int32_t keys[] = {Key0, Key1, Key1 + 1, Key1 + 2, Key1 + 3, Key1 + 4, Key1 + 5, Key1 + 6, Key1 + 7};
    for (int32_t layer = 0; layer <= 8; ++layer) {
        Tap(keys[layer]);
        EXPECT_EQ(EditorMessage(), "new objects go on layer " + std::to_string(layer));
        EXPECT_NE(EditorStatus().find("new layer: " + std::to_string(layer) + " "), std::string::npos)
            << EditorStatus();
    }
}

// Saved, then undone and redone back to what was saved: nothing is unsaved.
TEST_F(EditorScreen, TheLevelAsSavedIsNotUnsavedAfterUndoAndRedo) {
    Start();
    Click(205, 165);
    Tap(KeyDelete);
    EXPECT_NE(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
    Tap(KeyS, true);
    EXPECT_EQ(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
    Tap(KeyZ, true);
    EXPECT_NE(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
    Tap(KeyY, true);
    EXPECT_EQ(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
}

// Tab plays the level as the engine loads it, its sound looping, at its full size also when
// the overview was on; Tab again comes back to editing at full size, the sound stopped.
TEST_F(EditorScreen, PlayIsTheEnginesLoadAtFullSizeFromEitherView) {
    Sound("#L1");
    Start();
    for (const int32_t overview : {0, 1}) {
        SCOPED_TRACE(overview);
        if (overview == 1) Tap(KeyM);
        ASSERT_EQ(View.OverviewMode, overview);
        Tap(KeyTab);
        EXPECT_EQ(View.Paused, 0);
        EXPECT_EQ(View.OverviewMode, 0);
        const PfDoubleSound sound = PfDoubleSoundState(World.LevelSound);
        EXPECT_TRUE(sound.playing && sound.looped);
        EXPECT_EQ(sound.path, dir.path() + "SOUND\\#L1.wav");
        Tap(KeyTab);
        EXPECT_EQ(EditorMessage(), "back to editing");
        EXPECT_EQ(View.OverviewMode, 0);
        EXPECT_FALSE(PfDoubleSoundState(World.LevelSound).playing);
    }
}

// Between its start and its stop, an error that would end the engine ends only the
// editor's step, and its text is kept to be shown; after the stop it ends the program.
TEST_F(EditorScreen, AnEngineErrorWhileEditingEndsOnlyTheStep) {
    World.ErrorTexts[ErrorCodeBadConfiguration] = "THE CONFIGURATION IS BROKEN";
    Program.ScreenOpened = 1;
    Start();
    const auto failing = [] { SystemError(ErrorCodeBadConfiguration); };
    EXPECT_FALSE(RunHalting(failing));
    ASSERT_FALSE(HaltText().empty());
    EXPECT_EQ(HaltText().back(), "THE CONFIGURATION IS BROKEN");
    Passes(1);
    // A step of the editor's that the engine ends is refused with the engine's own words,
    // shown as an error; a step that explains itself is refused with its explanation.
    EXPECT_FALSE(Guarded([] {
        SystemError(ErrorCodeBadConfiguration);
        return std::string();
    }));
    EXPECT_NE(EditorMessage().find("THE CONFIGURATION IS BROKEN"), std::string::npos) << EditorMessage();
    EXPECT_FALSE(Guarded([] { return std::string("the disk is full"); }));
    EXPECT_EQ(EditorMessage(), "the disk is full");
    EXPECT_TRUE(Guarded([] { return std::string(); }));
    EditorStop();
    EXPECT_THROW(RunHalting(failing), EndProgramCalled);
}

// A world whose MAPSTART type has no picture makes a new level without a map start.
TEST_F(EditorScreen, AMapStartTypeWithoutAPictureMakesNoMapStart) {
    dir.write("GFX/MAPSTART.bmp", "not a picture");
    BuildTypeCatalogue();
    EditorStart(true, 7);
    EXPECT_NE(EditorMessage().find("without a map start"), std::string::npos) << EditorMessage();
    Tap(KeyS, true);
    EXPECT_EQ(ReadWholeFile(dir.path() + "LEVELS/LVL7.dll"), CrLfLines({"0", "0", "ENGINETILEINFOEND"}));
}

// Scrolled, the chosen type's row is lit where it is shown.
TEST_F(EditorScreen, TheChosenRowIsLitWhereItIsShownWhenScrolled) {
    Start();
    Program.DesktopHeight = 160;  // the heading and three rows
    ScrollPalette(2);
    g_PfCalls.clear();
    DrawPalette(TypeIndex("ROCK"));
    std::vector<Rect> lit;
    for (const PfCall& c : g_PfCalls)
        if (c.op == "Box" && c.rgb == PfRgb(60, 70, 120)) lit.push_back({c.a, c.b, c.c, c.d});
    // Rows MAPSTART, ROCK, SKY: ROCK is the second shown.
    EXPECT_EQ(lit, std::vector<Rect>({{821, 68, 203, 44}}));
}

// The grid's lines lie on the design grid, every 10 design pixels (20 on the screen), up to
// the palette's column and not on its edge (x = 820 is a line of the design grid), also
// with the view scrolled by 8 pixels: a vertical line at x = 8 is design 0 then.
TEST_F(EditorScreen, TheGridLiesOnTheDesignGridAsScrolled) {
    Start();
    Tap(KeyG);
    for (const int32_t first : {0, 8}) {
        if (first == 8) Tap(KeyLeft);  // the view moves 8 pixels
        std::vector<int32_t> columns, rows;
        for (const PfCall& c : PassAt(0, 0))
            if (c.op == "Box" && c.rgb == PfRgb(90, 90, 110)) {
                if (c.c == 1 && c.d == 768) columns.push_back(c.a);
                if (c.c == 820 && c.d == 1) rows.push_back(c.b);
            }
        std::vector<int32_t> expectedColumns, expectedRows;
        for (int32_t x = first; x < 820; x += 20) expectedColumns.push_back(x);
        for (int32_t y = 0; y < 768; y += 20) expectedRows.push_back(y);
        EXPECT_EQ(columns, expectedColumns) << "scrolled by " << first;
        EXPECT_EQ(rows, expectedRows) << "scrolled by " << first;
    }
}

// In the overview too, the outline of what a click would pick sits on the object as drawn.
TEST_F(EditorScreen, InTheOverviewOutlinesSitOnTheObjectsAsDrawn) {
    Start();
    Tap(KeyM);
    ASSERT_EQ(View.OverviewMode, 1);
    const std::vector<Rect> rock = SpritesOf(PassAt(0, 0), TypeImage("ROCK"));
    ASSERT_EQ(rock.size(), 1u);
    EXPECT_EQ(Outlines(PassAt(rock[0].x, rock[0].y), PfRgb(255, 255, 255)), rock) << View.OverviewZoomX;
}

}  // namespace

namespace {

std::vector<Rect> RockAt(int32_t mouseX, int32_t mouseY) {
    return SpritesOf(EditorScreen::PassAt(mouseX, mouseY), TypeImage("ROCK"));
}

// The message line: a plain message green for five seconds, an error red for ten.
TEST_F(EditorScreen, AMessageShowsInItsColourForItsTime) {
    Start();
    PfDoubleAdvanceClock(20000);
    const auto message = [](const std::string& text) -> std::pair<int32_t, int32_t> {
        const std::vector<PfCall> calls = PassAt(0, 0);
        const PfCall* c = TextCall(calls, text);
        return c ? std::make_pair(c->b, c->rgb) : std::make_pair(-1, -1);
    };
    Tap(KeyG);
    EXPECT_EQ(EditorMessage(), "snap to the grid on");
    EXPECT_EQ(message("snap to the grid on"), std::make_pair(716, PfRgb(140, 255, 140)));
    // Each pass waits 5 ms on the double's clock.
    PfDoubleAdvanceClock(4900);
    EXPECT_EQ(message("snap to the grid on").first, 716);
    PfDoubleAdvanceClock(100);
    EXPECT_EQ(message("snap to the grid on").first, -1);
    Tap(KeyG);
    EXPECT_EQ(EditorMessage(), "snap to the grid off");

    // An error: the warning of a request to end with the level unsaved.
    Click(205, 165);
    Tap(KeyDelete);
    PfDoubleSetQuit(true);
    Passes(1);
    PfDoubleSetQuit(false);
    const std::string warning =
        "unsaved changes: Ctrl+S saves them; asked again to end, the editor ends without saving";
    ASSERT_EQ(EditorMessage(), warning);
    EXPECT_EQ(message(warning), std::make_pair(716, PfRgb(255, 120, 120)));
    PfDoubleAdvanceClock(9900);
    EXPECT_EQ(message(warning).first, 716);
    PfDoubleAdvanceClock(100);
    EXPECT_EQ(message(warning).first, -1);
}

// What the keys act on follows the changes: nothing selected, Delete does nothing; a placed
// object is selected, and its place undone lets it go; the map start, record 0, takes a
// layer key and, deleted, leaves nothing selected.
TEST_F(EditorScreen, TheSelectionFollowsTheChanges) {
    Start();
    const std::string started = EditorMessage();
    Tap(KeyDelete);
    EXPECT_EQ(EditorMessage(), started);
    EXPECT_EQ(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();

    const std::vector<PfCall> beaconPass = PassAt(0, 0);
    const PfCall* beacon = TextCall(beaconPass, "BEACON");
    ASSERT_NE(beacon, nullptr);
    Click(beacon->a + 4, beacon->b + 4);
    Click(401, 301);
    EXPECT_NE(EditorStatus().find("keys act on: the selected BEACON"), std::string::npos) << EditorStatus();
    Tap(KeyZ, true);
    EXPECT_EQ(EditorMessage(), "undone: place BEACON at 198, 146");
    EXPECT_NE(EditorStatus().find("keys act on: new objects"), std::string::npos) << EditorStatus();
    Tap(KeyY, true);
    EXPECT_EQ(EditorMessage(), "redone: place BEACON at 198, 146");
    Tap(KeyY, true);
    EXPECT_EQ(EditorMessage(), "nothing to redo");
    Tap(KeyEscape);

    Click(102, 62);  // the map start
    Tap(Key1 + 1);
    EXPECT_EQ(EditorMessage(), "MAPSTART on layer 2");
    EXPECT_NE(EditorStatus().find("new layer: 1 "), std::string::npos) << EditorStatus();
    Tap(KeyDelete);
    EXPECT_EQ(EditorMessage(), "deleted MAPSTART");
    EXPECT_NE(EditorStatus().find("keys act on: new objects"), std::string::npos) << EditorStatus();
    // Escape lets a selection go too.
    Click(205, 165);
    Tap(KeyEscape);
    EXPECT_NE(EditorStatus().find("keys act on: new objects"), std::string::npos) << EditorStatus();
}

// Each type is chosen by its row, and let go by Escape or by its row clicked again; letting
// it go keeps what is selected, and Escape with no type chosen says nothing.
TEST_F(EditorScreen, ATypeIsChosenAndLetGo) {
    Start();
    const std::vector<PfCall> frame = PassAt(0, 0);
    for (const std::string type : {"BEACON", "GHOSTLY", "MAPSTART", "ROCK", "SKY"}) {
        SCOPED_TRACE(type);
        const PfCall* row = TextCall(frame, type);
        ASSERT_NE(row, nullptr);
        Click(row->a + 4, row->b + 4);
        EXPECT_EQ(EditorMessage(), type + ": click on the world to place it; Escape or a click on it here lets it go");
        EXPECT_NE(EditorStatus().find("type: " + type + " "), std::string::npos) << EditorStatus();
        Tap(KeyEscape);
        EXPECT_EQ(EditorMessage(), "no type chosen: a click selects an object");
        EXPECT_NE(EditorStatus().find("type: none"), std::string::npos) << EditorStatus();
    }
    Tap(KeyG);
    Tap(KeyEscape);
    EXPECT_EQ(EditorMessage(), "snap to the grid on");

    const PfCall* beacon = TextCall(frame, "BEACON");
    Click(beacon->a + 4, beacon->b + 4);
    Click(401, 301);
    Click(beacon->a + 4, beacon->b + 4);
    EXPECT_EQ(EditorMessage(), "no type chosen: a click selects an object");
    EXPECT_NE(EditorStatus().find("type: none"), std::string::npos) << EditorStatus();
    EXPECT_NE(EditorStatus().find("keys act on: the selected BEACON"), std::string::npos) << EditorStatus();
}

// With the grid on, a placed corner goes to the nearest grid line, up as well as down.
TEST_F(EditorScreen, SnappedAPlacedCornerGoesToTheNearestLine) {
    Start();
    Tap(KeyG);
    const std::vector<PfCall> beaconPass = PassAt(0, 0);
    const PfCall* beacon = TextCall(beaconPass, "BEACON");
    ASSERT_NE(beacon, nullptr);
    Click(beacon->a + 4, beacon->b + 4);
    // The corner at design (197.5, 145.5) and (177.5, 141.5), on a grid of 10.
    Click(401, 301);
    Click(361, 293);
    Tap(KeyZ, true);
    EXPECT_EQ(EditorMessage(), "undone: place BEACON at 180, 140");
    Tap(KeyZ, true);
    EXPECT_EQ(EditorMessage(), "undone: place BEACON at 200, 150");
}

// A drag starts once the mouse went 3 pixels either way, not before; once started the object
// follows the mouse back too. A click that moves nothing is no change.
TEST_F(EditorScreen, ADragStartsAtThreePixelsAndAClickIsNoChange) {
    Start();
    Click(205, 165);
    Tap(KeyZ, true);
    EXPECT_EQ(EditorMessage(), "nothing to undo");

    // One drag first: the next starts afresh.
    Press(205, 165);
    EXPECT_EQ(RockAt(225, 165), std::vector<Rect>({{220, 160, 16, 16}}));
    Release();
    Tap(KeyZ, true);
    EXPECT_EQ(EditorMessage(), "undone: move ROCK to 110, 80");
    EXPECT_EQ(RockAt(0, 0), std::vector<Rect>({{200, 160, 16, 16}}));

    for (const bool across : {true, false}) {
        SCOPED_TRACE(across);
        const auto at = [across](int32_t d) { return across ? RockAt(205 + d, 165) : RockAt(205, 165 + d); };
        const auto moved = [across](int32_t d) {
            return std::vector<Rect>({across ? Rect{200 + d, 160, 16, 16} : Rect{200, 160 + d, 16, 16}});
        };
        Press(205, 165);
        EXPECT_EQ(at(2), moved(0));
        EXPECT_EQ(at(3), moved(4));  // design 1.5 further, rounded to 2
        EXPECT_EQ(at(1), moved(2));
        EXPECT_EQ(at(0), moved(0));
        Release();
        EXPECT_EQ(EditorMessage(), "undone: move ROCK to 110, 80");
    }
}

// A key that changes the level ends a drag: the object no longer follows the mouse, and the
// let go is no move.
TEST_F(EditorScreen, ALayerKeyEndsADrag) {
    Start();
    Press(205, 165);
    EXPECT_EQ(RockAt(245, 165), std::vector<Rect>({{240, 160, 16, 16}}));
    Tap(Key1 + 2);
    EXPECT_EQ(EditorMessage(), "ROCK on layer 3");
    EXPECT_EQ(RockAt(285, 165), std::vector<Rect>({{240, 160, 16, 16}}));
    Release();
    EXPECT_EQ(EditorMessage(), "ROCK on layer 3");
}

// The arrows move the view the way they point, a step a pass; the wheel moves it up and
// down, and over the palette scrolls the palette instead, as Page Up and Down do. The right
// button pressed over the palette and held into the world scrolls nothing.
TEST_F(EditorScreen, TheArrowsTheWheelAndThePageKeysScroll) {
    Start();
    const std::vector<std::pair<int32_t, Rect>> arrows = {{KeyRight, {192, 160, 16, 16}},
                                                          {KeyLeft, {200, 160, 16, 16}},
                                                          {KeyUp, {200, 168, 16, 16}},
                                                          {KeyDown, {200, 160, 16, 16}}};
    for (const auto& [key, rock] : arrows) {
        Tap(key);
        EXPECT_EQ(RockAt(0, 0), std::vector<Rect>{rock}) << key;
    }
    PfDoubleAddMouseWheel(1);
    EXPECT_EQ(RockAt(400, 300), std::vector<Rect>({{200, 208, 16, 16}}));
    PfDoubleAddMouseWheel(-1);
    EXPECT_EQ(RockAt(400, 300), std::vector<Rect>({{200, 160, 16, 16}}));

    PfDoubleSetMouse(900, 300);
    PfDoubleSetMouseButton(3, true);
    Passes(1);
    for (const int32_t x : {500, 400, 300}) EXPECT_EQ(RockAt(x, 300), std::vector<Rect>({{200, 160, 16, 16}}));
    PfDoubleSetMouseButton(3, false);
    Passes(1);

    Program.DesktopHeight = 160;  // the heading and three rows
    const auto topRow = [] { return World.TypeNames[static_cast<size_t>(PaletteTypeAt(900, 30))]; };
    ASSERT_EQ(topRow(), "BEACON");
    PfDoubleAddMouseWheel(-1);
    PassAt(900, 100);
    EXPECT_EQ(topRow(), "MAPSTART");  // three rows down, as far as the list goes
    PfDoubleAddMouseWheel(1);
    PassAt(900, 100);
    EXPECT_EQ(topRow(), "BEACON");
    Tap(KeyPageDown);
    EXPECT_EQ(topRow(), "MAPSTART");
    Tap(KeyPageUp);
    EXPECT_EQ(topRow(), "BEACON");
}

// The save says where the old file is kept, once there is one.
TEST_F(EditorScreen, TheSaveSaysWhereTheOldFileIsKept) {
    EditorStart(true, 7);
    Passes(1);
    Tap(KeyS, true);
    const std::string level = dir.path() + "LEVELS\\LVL7.dll";
    EXPECT_EQ(EditorMessage(), "saved " + level);
    Tap(KeyS, true);
    EXPECT_EQ(EditorMessage(), "saved " + level + "; the old file is kept as " + level + ".bak");
    // A level that was on disk when the editor started is kept from its first save.
    EditorStop();
    Start();
    Tap(KeyS, true);
    const std::string existing = dir.path() + "LEVELS\\LVL1.dll";
    EXPECT_EQ(EditorMessage(), "saved " + existing + "; the old file is kept as " + existing + ".bak");
}

// The problem list: each problem with its file and line; folded, one line counts them; a
// level without problems has nothing to fold.
TEST_F(EditorScreen, TheProblemListFoldsToACount) {
    Start();
    Tap(KeyH);
    EXPECT_EQ(EditorMessage(), "no problems are listed");
    LevelFile(1, {Group("MAPSTART", "50", "30", "4", "4", "0"), Group("NOSUCH", "0", "0", "8", "8", "1")});
    EditorStop();
    Start();
    std::vector<std::string> listed;
    for (const PfCall& c : PassAt(0, 0))
        if (c.op == "Text" && c.a == 6 && c.b < 700) listed.push_back(c.text);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], dir.path() + "LEVELS\\LVL1.dll:12: no type is named 'NOSUCH'; the record is skipped");
    Tap(KeyH);
    EXPECT_NE(TextCall(PassAt(0, 0), "1 problem (H shows)"), nullptr);
}

// Tab and Tab again: the editor is paused again, so the world it shows stands still.
TEST_F(EditorScreen, BackFromPlayTheWorldStandsStill) {
    Start();
    Tap(KeyTab);
    EXPECT_EQ(View.Paused, 0);
    Tap(KeyTab);
    EXPECT_EQ(View.Paused, 1);
}

// Keys past 8 set no layer.
TEST_F(EditorScreen, NoKeyPastEightSetsALayer) {
    Start();
    Tap(Key1 + 8);
    EXPECT_NE(EditorStatus().find("new layer: 1 "), std::string::npos) << EditorStatus();
}

// In the overview a click places the chosen type where the mouse is on the small map.
TEST_F(EditorScreen, InTheOverviewAClickPlacesWhereTheMouseIs) {
    Start();
    const std::vector<PfCall> beaconPass = PassAt(0, 0);
    const PfCall* beacon = TextCall(beaconPass, "BEACON");
    ASSERT_NE(beacon, nullptr);
    Click(beacon->a + 4, beacon->b + 4);
    Tap(KeyM);
    // At a fifth of the size the screen's (40, 20) is the map's (200, 100), the design's
    // (150, 80) with the map start's shift: the 6 x 10 beacon's corner at (147, 75).
    Click(40, 20);
    Tap(KeyZ, true);
    EXPECT_EQ(EditorMessage(), "undone: place BEACON at 147, 75");
    // The 8 x 8 rock chosen, under the mouse at (40, 20): its corner at design (146, 76), the
    // map's (192, 92), a fifth of that (38.4, 18.4) rounded, a fifth of 16 (3.2) rounded up.
    const std::vector<PfCall> rockPass = PassAt(900, 300);
    const PfCall* rock = TextCall(rockPass, "ROCK");
    ASSERT_NE(rock, nullptr);
    Click(rock->a + 4, rock->b + 4);
    PassAt(40, 20);
    EXPECT_EQ(RockAt(40, 20), std::vector<Rect>({{20, 20, 4, 4}, {38, 18, 4, 4}}));
}

// The map start of a new level is made of the type of the identity MAPSTART that has a
// picture, also when it is the last type.
TEST_F(EditorScreen, TheLastTypeCanMakeTheMapStart) {
    dir.write("GFX/MAPSTART.bmp", "not a picture");
    Type("ZZSTART", {"worldFTileIDString", "MAPSTART"}, 4, 4);
    BuildTypeCatalogue();
    EditorStart(true, 7);
    EXPECT_NE(EditorMessage().find("a new level with its map start (ZZSTART)"), std::string::npos) << EditorMessage();
}

// A record's place and size, as the edited text says them.
std::vector<std::string> Fields(size_t record) {
    const LevelRecord& r = g_Session.text.records.at(record);
    return {FieldText(r, FieldType),  FieldText(r, FieldX),      FieldText(r, FieldY),
            FieldText(r, FieldWidth), FieldText(r, FieldHeight), FieldText(r, FieldLayer)};
}

void Shift(bool down) { PfDoubleSetKey(KeyLeftShift, down); }

// The selected rock's handles sit on its outline's corners and edges; a drag of one gives
// the rock the size it leads to (in design pixels, half the screen's here), its edges on the
// grid with G, its shape kept with Shift, and never less than a pixel. The drawn rock follows
// while the drag goes on, and undo takes the size back.
TEST_F(EditorScreen, AHandleResizesTheSelectedObject) {
    struct Case {
        const char* what;
        int32_t fromX, fromY, dx, dy;
        bool shift, grid;
        std::vector<std::string> after;  // x, y, width, height
    };
    // The rock's outline is 200,160 16x16: the handles lie outside it, the corners' centred
    // on 194 or 221 across and 154 or 181 down, the edges' on 208 and 168.
    const std::vector<Case> cases = {
        {"bottom right", 221, 181, 20, 12, false, false, {"100", "80", "18", "14"}},
        {"top left", 194, 154, -10, -10, false, false, {"95", "75", "13", "13"}},
        {"right edge: the height stays", 221, 168, 8, 30, false, false, {"100", "80", "12", "8"}},
        {"bottom edge: the width stays", 208, 181, 30, 8, false, false, {"100", "80", "8", "12"}},
        {"with Shift the shape is kept", 221, 181, 20, 4, true, false, {"100", "80", "18", "18"}},
        {"Shift at the left edge", 194, 168, -16, 0, true, false, {"92", "80", "16", "16"}},
        {"the edge moved lands on the grid", 221, 181, 20, 12, false, true, {"100", "80", "20", "10"}},
        {"past the other edge: a pixel", 221, 181, -100, -100, false, false, {"100", "80", "1", "1"}},
    };
    Start();
    const std::string original = LevelTextBytes(g_Session.text);
    Click(205, 165);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.grid) Tap(KeyG);
        Shift(c.shift);
        Press(c.fromX, c.fromY);
        PassAt(c.fromX + c.dx, c.fromY + c.dy);
        Release();
        Shift(false);
        if (c.grid) Tap(KeyG);
        EXPECT_EQ(Fields(2), (std::vector<std::string>{"ROCK", c.after[0], c.after[1], c.after[2], c.after[3], "1"}));
        Tap(KeyZ, true);
        EXPECT_EQ(LevelTextBytes(g_Session.text), original);
    }
    // While the drag is on, the rock is drawn at the size it is given.
    Press(221, 181);
    EXPECT_EQ(RockAt(241, 201), std::vector<Rect>({{200, 160, 36, 36}}));
    Release();
    EXPECT_EQ(EditorMessage(), "resized ROCK to 18 x 18");
    // A press on the object's corner moves it: the handles lie outside it.
    Press(201, 161);
    PassAt(211, 161);
    Release();
    EXPECT_EQ(EditorMessage(), "moved ROCK to 105, 80");
    // Several selected have no handles: a press there starts a band instead.
    Shift(true);
    Click(305, 165);
    Shift(false);
    EXPECT_NE(EditorStatus().find("keys act on: the selected 2 objects"), std::string::npos) << EditorStatus();
    EXPECT_EQ(Outlines(PassAt(0, 0), PfRgb(255, 230, 0)).size(), 2u);
}

// Shift with a click adds an object to the selection or takes it out; the selected move
// together (the one dragged on the grid, the others keeping their distance), take the layer
// keys and the arrows (a design pixel, a grid step with G) and are deleted together, each
// change one step of undo.
TEST_F(EditorScreen, SeveralSelectedObjectsChangeTogether) {
    Start();
    const std::string original = LevelTextBytes(g_Session.text);
    Click(205, 165);
    Shift(true);
    Click(305, 165);
    Click(105, 65);  // the map start, then out again
    Click(105, 65);
    Shift(false);
    EXPECT_NE(EditorStatus().find("keys act on: the selected 2 objects"), std::string::npos) << EditorStatus();

    Press(205, 165);
    PassAt(225, 175);
    Release();
    EXPECT_EQ(EditorMessage(), "moved 2 objects by 10, 5");
    EXPECT_EQ(Fields(2), (std::vector<std::string>{"ROCK", "110", "85", "8", "8", "1"}));
    EXPECT_EQ(Fields(3), (std::vector<std::string>{"GHOSTLY", "160", "85", "8", "8", "1"}));
    Tap(KeyRight);
    Tap(KeyG);
    Tap(KeyUp);
    Tap(KeyG);
    Tap(Key1 + 2);
    EXPECT_EQ(Fields(2), (std::vector<std::string>{"ROCK", "111", "75", "8", "8", "3"}));
    EXPECT_EQ(Fields(3), (std::vector<std::string>{"GHOSTLY", "161", "75", "8", "8", "3"}));
    for (const char* undone :
         {"layer of 2 objects to 3", "move 2 objects by 0, -10", "move 2 objects by 1, 0", "move 2 objects by 10, 5"}) {
        Tap(KeyZ, true);
        EXPECT_EQ(EditorMessage(), std::string("undone: ") + undone);
    }
    EXPECT_EQ(LevelTextBytes(g_Session.text), original);

    Tap(KeyDelete);
    EXPECT_EQ(g_Session.text.records.size(), 2u);
    EXPECT_EQ(EditorMessage(), "deleted 2 objects");
    EXPECT_NE(EditorStatus().find("keys act on: new objects"), std::string::npos) << EditorStatus();
    Tap(KeyZ, true);
    EXPECT_EQ(LevelTextBytes(g_Session.text), original);

    // A click (no drag) on one of several selected selects that one alone.
    Select({2, 3});
    Click(305, 165);
    EXPECT_NE(EditorStatus().find("keys act on: the selected GHOSTLY"), std::string::npos) << EditorStatus();
}

// A band drawn from where no object is selects what it wholly encloses (not the backdrop it
// starts on, not what it cuts); the copies of those are pasted centred on the mouse with
// their arrangement and their fields' texts, and duplicated a grid step away; a click on
// nothing lets the selection go.
TEST_F(EditorScreen, ABandSelectsAndCopiesKeepTheirArrangement) {
    Start();
    const std::string original = LevelTextBytes(g_Session.text);
    ASSERT_TRUE(SetFieldText(g_Session.text, 3, FieldWidth, "8.0").empty());
    Press(180, 140);
    EXPECT_EQ(Outlines(PassAt(330, 190), PfRgb(255, 255, 255)), std::vector<Rect>({{180, 140, 150, 50}}));
    Release();
    EXPECT_EQ(EditorMessage(), "2 objects selected");
    Press(180, 140);
    PassAt(310, 190);  // cuts the ghostly one
    Release();
    EXPECT_NE(EditorStatus().find("keys act on: the selected ROCK"), std::string::npos) << EditorStatus();
    Press(180, 140);
    PassAt(330, 190);
    Release();

    Tap(KeyC, true);
    // The copies span design 100 to 158 across and 80 to 88 down; centred on the mouse's
    // design (300, 200), their corner is at (271, 196).
    PfDoubleSetMouse(600, 400);
    Tap(KeyV, true);
    ASSERT_EQ(g_Session.text.records.size(), 6u);
    EXPECT_EQ(Fields(4), (std::vector<std::string>{"ROCK", "271", "196", "8", "8", "1"}));
    EXPECT_EQ(Fields(5), (std::vector<std::string>{"GHOSTLY", "321", "196", "8.0", "8", "1"}));
    EXPECT_EQ(EditorMessage(), "pasted 2 objects");
    Tap(KeyD, true);
    ASSERT_EQ(g_Session.text.records.size(), 8u);
    EXPECT_EQ(Fields(6), (std::vector<std::string>{"ROCK", "281", "206", "8", "8", "1"}));
    EXPECT_EQ(Fields(7), (std::vector<std::string>{"GHOSTLY", "331", "206", "8.0", "8", "1"}));
    EXPECT_NE(EditorStatus().find("keys act on: the selected 2 objects"), std::string::npos) << EditorStatus();
    Tap(KeyZ, true);
    Tap(KeyZ, true);
    EXPECT_EQ(g_Session.text.records.size(), 4u);

    Click(180, 140);
    EXPECT_NE(EditorStatus().find("keys act on: new objects"), std::string::npos) << EditorStatus();
    SetFieldText(g_Session.text, 3, FieldWidth, "8");
    EXPECT_EQ(LevelTextBytes(g_Session.text), original);
}

// P hides the palette and the world takes the whole screen; its edge dragged makes it
// wider; Ctrl+F and the start of a name cut its list to those types (the letters are then
// no commands), Enter keeps the cut, and Escape shows every type again.
TEST_F(EditorScreen, ThePaletteHidesWidensAndFilters) {
    Start();
    Tap(KeyP);
    EXPECT_EQ(PaletteLeft(), 1024);
    EXPECT_EQ(TextCall(PassAt(900, 300), "5 TYPES"), nullptr);
    Click(900, 300);  // on the world now: nothing there
    Tap(KeyP);
    EXPECT_NE(TextCall(PassAt(900, 300), "5 TYPES"), nullptr);

    Press(820, 300);
    PassAt(620, 300);
    Release();
    EXPECT_EQ(PaletteLeft(), 620);
    Press(621, 300);
    PassAt(0, 300);  // no wider than half the screen
    Release();
    EXPECT_EQ(PaletteLeft(), 512);

    Tap(KeyF, true);
    Tap(KeyQ + 3);  // R
    Tap(KeyG);
    EXPECT_NE(TextCall(PassAt(0, 0), "RG...: 0 OF 5"), nullptr);
    Tap(KeyBackspace);
    const std::vector<PfCall> cut = PassAt(0, 0);
    EXPECT_NE(TextCall(cut, "R...: 1 OF 5"), nullptr);
    EXPECT_NE(TextCall(cut, "ROCK"), nullptr);
    EXPECT_EQ(TextCall(cut, "BEACON"), nullptr);
    EXPECT_NE(EditorStatus().find("grid: off"), std::string::npos) << EditorStatus();
    Tap(KeyReturn);
    Tap(KeyG);
    EXPECT_NE(EditorStatus().find("grid: on"), std::string::npos) << EditorStatus();
    EXPECT_NE(TextCall(PassAt(0, 0), "R...: 1 OF 5"), nullptr);
    Tap(KeyF, true);
    Tap(KeyEscape);
    EXPECT_NE(TextCall(PassAt(0, 0), "5 TYPES"), nullptr);
}

// The field panel of the one selected object: a click on a row types into it (the first
// character replacing the text), Enter writes what the engine reads as typed, and anything
// it would read otherwise is refused with the reason, the record untouched; Up and Down
// write and go on; a type is written as the catalogue spells it.
TEST_F(EditorScreen, FieldsAreTypedInAsTheEngineReadsThem) {
    // The panel's rows are 16 high from 596 (above the status lines): type, x, y, width,
    // height, layer, unused.
    const auto row = [](int32_t r) { return 596 + 16 * r + 8; };
    const auto type = [](const std::vector<int32_t>& keys) {
        for (const int32_t key : keys) Tap(key);
    };
    struct Case {
        int32_t row;
        std::vector<int32_t> keys;  // then Enter
        const char* said;
        std::vector<std::string> after;  // the rock's fields
    };
    const int32_t one = Key1, two = Key1 + 1, five = Key1 + 4, nine = Key1 + 8;
    // The keys of a word's letters, as a keyboard's rows hold them.
    const auto letters = [](const std::string& word) {
        const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        const int32_t firsts[] = {KeyQ, KeyA, KeyZ};
        std::vector<int32_t> keys;
        for (const char c : word)
            for (size_t r = 0; r < 3; ++r)
                if (rows[r].find(c) != std::string::npos)
                    keys.push_back(firsts[r] + static_cast<int32_t>(rows[r].find(c)));
        return keys;
    };
    const std::vector<Case> cases = {
        {1,
         {one, KeyComma, five},
         "x: '1,5' is not a number; the engine reads 1",
         {"ROCK", "100", "80", "8", "8", "1"}},
        {3, {one, two, KeyPeriod, five}, "width of ROCK to 12.5", {"ROCK", "100", "80", "12.5", "8", "1"}},
        {3, {KeyBackspace, two}, "width of ROCK to 2", {"ROCK", "100", "80", "2", "8", "1"}},
        {5,
         {nine},
         "layer: the engine makes the objects of layers 0 to 8 only; one on layer 9 is never made",
         {"ROCK", "100", "80", "8", "8", "1"}},
        {5,
         {two, KeyPeriod, five},
         "layer: '2.5' is not a whole number; the engine reads 2",
         {"ROCK", "100", "80", "8", "8", "1"}},
        {0, letters("ghoste"), "type: no type is named 'ghoste'", {"ROCK", "100", "80", "8", "8", "1"}},
        {0, letters("ghostly"), "type of ROCK to GHOSTLY", {"GHOSTLY", "100", "80", "8", "8", "1"}},
    };
    Start();
    const std::string original = LevelTextBytes(g_Session.text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Click(205, 165);
        Click(20, row(c.row));
        type(c.keys);
        Tap(KeyReturn);
        EXPECT_EQ(EditorMessage(), c.said);
        EXPECT_EQ(Fields(2), c.after);
        // A refused text stays to be mended; Escape leaves the field as it was.
        Tap(KeyEscape);
        Tap(KeyZ, true);
        EXPECT_EQ(LevelTextBytes(g_Session.text), original);
    }
    // Down writes the field and goes on to the next; the row typed shows the text so far.
    Click(205, 165);
    Click(20, row(1));
    type({one, two});
    Tap(KeyDown);
    type({nine});
    EXPECT_NE(TextCall(PassAt(0, 0), "y       9_"), nullptr);
    Tap(KeyReturn);
    EXPECT_EQ(Fields(2), (std::vector<std::string>{"ROCK", "12", "9", "8", "8", "1"}));
    // While a field is typed, the letters are no commands.
    Click(20, row(6));
    type(letters("g"));
    Tap(KeyReturn);
    EXPECT_EQ(FieldText(g_Session.text.records[2], FieldUnused), "g");
    EXPECT_NE(EditorStatus().find("grid: off"), std::string::npos) << EditorStatus();
}

// A move is shown without the level being read again (a level of a hundred thousand objects
// takes half a second to read): what is drawn and picked is then what a reading shows. The
// status says unsaved until the objects are back where the file has them; undo and redo
// step through such changes as through any.
TEST_F(EditorScreen, AMoveIsShownAsAReadingShowsIt) {
    Start();
    const std::string original = LevelTextBytes(g_Session.text);
    Click(205, 165);
    Shift(true);
    Click(305, 165);
    Shift(false);
    for (const int32_t key : {KeyRight, KeyRight, KeyDown}) Tap(key);
    Press(205 + 2, 165 + 2);
    PassAt(205 + 22, 165 + 12);
    Release();
    const std::vector<PfCall> moved = PassAt(0, 0);
    const std::vector<Rect> rocks = SpritesOf(moved, TypeImage("ROCK")),
                            ghosts = SpritesOf(moved, TypeImage("GHOSTLY"));
    ScreenRect rock{}, ghost{};
    ASSERT_TRUE(RecordRect(2, rock) && RecordRect(3, ghost));
    EXPECT_EQ(rocks, std::vector<Rect>({{224, 172, 16, 16}}));
    Show();  // read again
    const std::vector<PfCall> read = PassAt(0, 0);
    EXPECT_EQ(SpritesOf(read, TypeImage("ROCK")), rocks);
    EXPECT_EQ(SpritesOf(read, TypeImage("GHOSTLY")), ghosts);
    ScreenRect rockRead{}, ghostRead{};
    ASSERT_TRUE(RecordRect(2, rockRead) && RecordRect(3, ghostRead));
    EXPECT_EQ((std::vector<int32_t>{rock.x, rock.y, ghost.x, ghost.y}),
              (std::vector<int32_t>{rockRead.x, rockRead.y, ghostRead.x, ghostRead.y}));
    EXPECT_EQ(RecordAt(rock.x + 1, rock.y + 1), 2);

    EXPECT_NE(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
    const std::string after = LevelTextBytes(g_Session.text);
    for (const int32_t key : {KeyLeft, KeyLeft, KeyUp}) Tap(key);
    Press(225, 175);
    PassAt(205, 165);
    Release();
    EXPECT_EQ(LevelTextBytes(g_Session.text), original);
    EXPECT_EQ(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
    for (int i = 0; i < 4; ++i) Tap(KeyZ, true);
    EXPECT_EQ(LevelTextBytes(g_Session.text), after);
    EXPECT_NE(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
    for (int i = 0; i < 4; ++i) Tap(KeyZ, true);
    EXPECT_EQ(LevelTextBytes(g_Session.text), original);
    for (int i = 0; i < 4; ++i) Tap(KeyY, true);
    EXPECT_EQ(LevelTextBytes(g_Session.text), after);
    EXPECT_EQ(SpritesOf(PassAt(0, 0), TypeImage("ROCK")), rocks);

    // Saved, then a drag ended by a layer key: both changes are unsaved.
    Tap(KeyS, true);
    EXPECT_EQ(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
    Click(225, 175);
    Press(225, 175);
    PassAt(245, 175);
    Tap(Key1 + 2);
    Release();
    EXPECT_NE(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
    Tap(KeyZ, true);
    EXPECT_NE(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
    // Saved, then a copy made (the level read again) and nudged (not): still unsaved.
    Tap(KeyS, true);
    Click(250, 180);
    Tap(KeyD, true);
    Tap(KeyRight);
    EXPECT_NE(EditorStatus().find("(unsaved)"), std::string::npos) << EditorStatus();
    Tap(KeyZ, true);
    Tap(KeyZ, true);
    Click(250, 180);
    // (The drag's move stays: it ended without a change of its own.) A resize is shown
    // without a reading too, as a reading shows it.
    Press(265, 193);
    PassAt(285, 203);
    const std::vector<Rect> resized = SpritesOf(PassAt(285, 203), TypeImage("ROCK"));
    Release();
    EXPECT_EQ(resized, std::vector<Rect>({{244, 172, 36, 26}}));
    Show();
    EXPECT_EQ(SpritesOf(PassAt(0, 0), TypeImage("ROCK")), resized);
}

// T opens the selected object's type: a value typed in is written to the type's file (the
// old one kept beside it), the type is read again and the objects take it at once; undo
// writes the file back as it was, redo as it was changed.
TEST_F(EditorScreen, ATypesValueIsWrittenToItsFileAndUndone) {
    Type("ROCK", {"worldFTileTransparency", "255"}, 8, 8);
    BuildTypeCatalogue();
    Start();
    const std::string file = dir.path() + "GFX/ROCK.dll", original = ReadWholeFile(file);
    const auto rockSpeed = [] {
        for (int32_t i = 0; LiveObjectIndex(i); ++i)
            if (World.Objects[static_cast<size_t>(i)].ObjectFile == "ROCK")
                return World.Objects[static_cast<size_t>(i)].worldFTileVELO;
        return -1.0f;
    };
    Click(205, 165);
    Tap(KeyT);
    // Rows of 16 below a heading: every key shown on a screen 768 high, each one the engine
    // reads.
    const std::vector<std::string> keys = TypePanelKeys();
    for (const std::string& key : keys)
        EXPECT_NE(std::find(DescriptorKeys().begin(), DescriptorKeys().end(), key), DescriptorKeys().end()) << key;
    const int32_t row = static_cast<int32_t>(std::find(keys.begin(), keys.end(), "worldFTileVELO") - keys.begin());
    ASSERT_LT(row, static_cast<int32_t>(keys.size()));
    Click(20, 24 + 16 * row + 8);
    Tap(Key1 + 2);
    Tap(KeyPeriod);
    Tap(Key1 + 4);
    Tap(KeyReturn);
    EXPECT_EQ(EditorMessage(), "worldFTileVELO of ROCK to 3.5; the old file is kept as ROCK.dll.bak");
    EXPECT_EQ(ReadWholeFile(file), original + "worldFTileVELO\r\n3.5\r\n");
    EXPECT_EQ(ReadWholeFile(file + ".bak"), original);
    EXPECT_EQ(World.Descriptors[static_cast<size_t>(TypeIndex("ROCK"))].worldFTileVELO, 3.5f);
    EXPECT_EQ(rockSpeed(), 3.5f);
    bool shown = false;
    for (const PfCall& c : PassAt(0, 0))
        shown = shown || (c.op == "Text" && c.text.rfind("worldFTileVELO              3.5 ", 0) == 0);
    EXPECT_TRUE(shown);

    Tap(KeyZ, true);
    EXPECT_EQ(EditorMessage(), "undone: worldFTileVELO of ROCK to 3.5");
    EXPECT_EQ(ReadWholeFile(file), original);
    EXPECT_EQ(rockSpeed(), 0.0f);
    Tap(KeyY, true);
    EXPECT_EQ(ReadWholeFile(file), original + "worldFTileVELO\r\n3.5\r\n");
    EXPECT_EQ(rockSpeed(), 3.5f);
    // A value the file has is replaced by what is typed; Escape leaves it, and the keys are
    // commands again.
    const int32_t opacity =
        static_cast<int32_t>(std::find(keys.begin(), keys.end(), "worldFTileTransparency") - keys.begin());
    Click(20, 24 + 16 * opacity + 8);
    Tap(Key1);
    Tap(Key1 + 1);
    Tap(Key1 + 7);
    Tap(KeyReturn);
    EXPECT_NE(ReadWholeFile(file).find("worldFTileTransparency\r\n128\r\n"), std::string::npos) << ReadWholeFile(file);
    Click(20, 24 + 16 * opacity + 8);
    Tap(Key1 + 8);
    Tap(KeyEscape);
    Tap(KeyG);
    EXPECT_NE(EditorStatus().find("grid: on"), std::string::npos) << EditorStatus();
    EXPECT_NE(ReadWholeFile(file).find("worldFTileTransparency\r\n128\r\n"), std::string::npos) << ReadWholeFile(file);
    // T again closes it.
    Tap(KeyT);
    EXPECT_EQ(TextCall(PassAt(0, 0), "worldFTileVELO"), nullptr);
}

// The map start, record 0, is outlined under the mouse as any object is.
TEST_F(EditorScreen, TheMapStartIsOutlinedUnderTheMouse) {
    Start();
    EXPECT_EQ(Outlines(PassAt(105, 65), PfRgb(255, 255, 255)), std::vector<Rect>({{100, 60, 8, 8}}));
}

}  // namespace
