// World frame, object drawing and effects on the recording double: what is drawn where,
// which screen rectangles are copied, and the timed effects on a scripted clock.
#include "double/pf_double.h"
#include "end_of_frame.h"
#include "input.h"
#include "object_draw.h"
#include "overview.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"
#include "steering.h"
#include "test_support.h"
#include "world_frame.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct PresWorld : ::testing::Test {
    void SetUp() override {
        PfDoubleReset();
        StartRun();
        StartWorld();
        Program.ScreenWidth = Program.DesktopWidth;
        Program.ScreenHeight = Program.DesktopHeight;
    }
    // A sprite of the given size on a screen-copy image (the double needs no file).
    static int32_t Sprite(int32_t w = 32, int32_t h = 32) {
        const int32_t image = PfImageFromScreen(0, 0, w, h);
        return PfSpriteCreate(image);
    }
    // An ordinary live object on screen, drawn with a fresh sprite.
    static WorldObject& Place(int32_t i, float x, float y) {
        if (World.Objects.size() <= static_cast<size_t>(i)) World.Objects.resize(static_cast<size_t>(i) + 1);
        if (Level.LastObjectIndex < i) Level.LastObjectIndex = i;
        WorldObject& o = World.Objects[static_cast<size_t>(i)];
        o = WorldObject{};
        o.CurrentSprite = Sprite();
        o.MapX = x;
        o.MapY = y;
        o.Width = 32;
        o.Height = 32;
        o.IsActive = 1;
        o.IsInScreen = 1;
        o.IsFullyInScreen = 1;
        o.worldFTileTransparency = 255;
        return o;
    }
    static std::vector<PfCall> Calls(const std::string& op) { return PfDoubleCalls(op); }
};

TEST_F(PresWorld, PostEffectTextSplitsAtTheFirstLowerCaseX) {
    struct Case {
        const char* text;
        int source, destination;
    };
    const Case cases[] = {
        {"2x2", 2, 2},    {"5x6", 5, 6},     {" 7x 9", 7, 9}, {"2x3x4", 2, 3},  // second part reads up to the 2nd x
        {"300x2", 44, 2}, {"-1x13", -1, 13}, {"ax2", 0, 2},   {"x2", 0, 0},     // low 8 bits; empty first part
        {"2x", 0, 0},     {"22", 0, 0},      {"2X2", 0, 0},   {"", 0, 0},
    };
    for (const Case& c : cases) {
        World.BlendSource = 99;
        World.BlendDestination = 99;
        const BlendFactors f = ParsePostEffect(c.text);
        EXPECT_EQ(f.source, c.source) << '"' << c.text << '"';
        EXPECT_EQ(f.destination, c.destination) << '"' << c.text << '"';
        EXPECT_EQ(World.BlendSource, c.source) << '"' << c.text << '"';
        EXPECT_EQ(World.BlendDestination, c.destination) << '"' << c.text << '"';
    }
}

TEST_F(PresWorld, BlendingIsSetOnlyForEmptyOrWellFormedEffects) {
    const char* effects[] = {"", "2x2", "bad", "0x5", "2x", "9x10"};
    Level.LastObjectIndex = 5;
    World.Objects.resize(6);
    for (int i = 0; i < 6; ++i) World.Objects[static_cast<size_t>(i)].postEFFECT = effects[i];
    g_PfCalls.clear();
    for (int i = 0; i < 6; ++i) SelectBlending(i);
    const std::vector<PfCall> blends = Calls("Blend");
    ASSERT_EQ(blends.size(), 3u);
    EXPECT_EQ(blends[0].a, 5);
    EXPECT_EQ(blends[0].b, 6);
    EXPECT_EQ(blends[1].a, 2);
    EXPECT_EQ(blends[1].b, 2);
    EXPECT_EQ(blends[2].a, 9);
    EXPECT_EQ(blends[2].b, 10);
}

TEST_F(PresWorld, DrawObjectPlacesEachViewAndKeepsTheLowOpacityBits) {
    struct Case {
        const char* what;
        int8_t active, inScreen, stretch, overview;
        std::vector<std::pair<int32_t, int32_t>> draws;
    };
    // 100.25 + 10 = 110.25 and 50 - 19.75 = 30.25: drawn at the nearest (110, 30), not
    // rounded up to (111, 31).
    const Case cases[] = {
        {"normal", 1, 1, 0, 0, {{110, 30}}},
        {"off screen", 1, 0, 0, 0, {}},
        {"hidden by flicker", -1, 1, 0, 0, {}},
        {"inactive", 0, 1, 0, 0, {}},
        {"overview, no offsets", 1, 0, 0, 1, {{20, 10}}},  // 100.25*0.2, 50*0.2
        {"hidden by flicker in overview", -1, 1, 0, 1, {}},
        {"inactive in overview", 0, 1, 0, 1, {}},
        {"stretched while inactive", 0, 0, 1, 0, {{0, 0}}},
        {"stretched in overview", 1, 1, 1, 1, {{20, 10}, {0, 0}}},
        {"stretch value 2", 1, 1, 2, 0, {}},
    };
    for (const Case& c : cases) {
        StartRun();
        StartWorld();
        Level.MatrixOffsetX = 10.0f;
        Level.MatrixOffsetY = -19.75f;
        WorldObject& o = Place(0, 100.25f, 50.0f);
        o.IsActive = c.active;
        o.IsInScreen = c.inScreen;
        o.worldFStretch = c.stretch;
        o.worldFTileTransparency = 100.0f;
        o.worldFTileFadeIn = 110.0f;  // opacity -10 -> 246
        View.OverviewMode = c.overview;
        if (c.overview) View.OverviewZoomX = View.OverviewZoomY = 0.2f;
        g_PfCalls.clear();
        DrawObject(0);
        const std::vector<PfCall> draws = Calls("SpriteDraw");
        ASSERT_EQ(draws.size(), c.draws.size()) << c.what;
        for (size_t k = 0; k < draws.size(); ++k) {
            EXPECT_EQ(draws[k].b, c.draws[k].first) << c.what;
            EXPECT_EQ(draws[k].c, c.draws[k].second) << c.what;
            EXPECT_EQ(draws[k].d, 246) << c.what;
        }
    }

    // The opacity is the difference rounded to nearest, halves to even, not truncated
    // and not the difference of the rounded values.
    struct Opacity {
        float transparency, fadeIn;
        int32_t drawn;
    };
    const Opacity opacities[] = {
        {100.6f, 0, 101},     {255, 154.5f, 100},  // 100.5 -> 100 (154.5 alone would round to 154)
        {255, 153.5f, 102},   {100, 110.6f, 245},  // 101.5 -> 102; -10.6 -> -11, low bits 245
        {200.5f, 0.75f, 200},                      // 199.75 -> 200; rounding each first gives 200 - 1
    };
    for (const Opacity& c : opacities) {
        StartRun();
        StartWorld();
        WorldObject& o = Place(0, 100, 50);
        o.worldFTileTransparency = c.transparency;
        o.worldFTileFadeIn = c.fadeIn;
        g_PfCalls.clear();
        DrawObject(0);
        const std::vector<PfCall> draws = Calls("SpriteDraw");
        ASSERT_EQ(draws.size(), 1u) << c.transparency << " - " << c.fadeIn;
        EXPECT_EQ(draws[0].d, c.drawn) << c.transparency << " - " << c.fadeIn;
    }
}

TEST_F(PresWorld, PresentObjectResetsTouchEffects) {
    struct Case {
        float spin, after;
    };
    // A spin under one step goes below 0 and straight back, so it never reaches 0; a
    // small negative one flips to positive; exactly one step lands on 0 and stays.
    const Case cases[] = {{0.3f, 0.25f}, {0.03f, 0.03f}, {-0.03f, 0.02f}, {-0.3f, -0.25f},
                          {0.05f, 0.0f}, {-0.05f, 0.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        WorldObject& o = Place(0, 10, 10);
        o.worldFTileTouchRotate = 1;
        o.worldFTileRotate = c.spin;
        PresentObject(0);
        EXPECT_NEAR(o.worldFTileRotate, c.after, 1e-6) << c.spin;
    }
    WorldObject& o = Place(0, 10, 10);
    o.worldFTileRotate = 0.3f;  // no touch rotate: kept
    o.CanMoveH = 0;
    o.CanMoveV = 0;
    o.worldFTileTouchTransparency = 1;
    o.TransparencyStart = 77;
    o.worldFTileTransparency = 10;
    PresentObject(0);
    EXPECT_FLOAT_EQ(o.worldFTileRotate, 0.3f);
    EXPECT_EQ(o.CanMoveH, 1);
    EXPECT_EQ(o.CanMoveV, 1);
    EXPECT_FLOAT_EQ(o.worldFTileTransparency, 77.0f);
}

TEST_F(PresWorld, ObjectSoundStartsOncePerDurationWhileOnScreen) {
    TempDir dir;
    const int32_t sound = PfSoundLoad(dir.write("s.wav", "RIFF...."));
    ASSERT_NE(sound, 0);
    WorldObject& o = Place(0, 10, 10);
    o.SoundIndex = sound;
    o.worldFTileSoundDuration = 300;
    o.worldFTileSoundVolume = 40;
    World.CurrentLevel = 1;
    g_PfCalls.clear();
    const struct {
        int32_t clock;
        int8_t inScreen;
        bool plays;
    } steps[] = {
        {5000, 1, true}, {5300, 1, false},  // strictly later than start + duration
        {5301, 1, true}, {5700, 0, false},  // off screen: no start, start time kept
        {5800, 1, true},
    };
    size_t plays = 0;
    for (const auto& s : steps) {
        PfDoubleSetClock(s.clock);
        o.IsInScreen = s.inScreen;
        PresentObject(0);
        if (s.plays) ++plays;
        ASSERT_EQ(PfDoubleCount("SoundPlay"), plays) << s.clock;
        if (s.plays) {
            EXPECT_EQ(o.SoundStartTime, s.clock);
        }
    }
    EXPECT_EQ(PfDoubleSoundState(sound).volume, 40);
    EXPECT_FALSE(PfDoubleSoundState(sound).looped);

    // Levels from 1000 up and the overview start no sound.
    PfDoubleSetClock(9000);
    World.CurrentLevel = 1000;
    PresentObject(0);
    World.CurrentLevel = 1;
    View.OverviewMode = 1;
    PresentObject(0);
    EXPECT_EQ(PfDoubleCount("SoundPlay"), plays);

    // Across the clock's wrap the duration still counts.
    View.OverviewMode = 0;
    o.SoundStartTime = INT32_MAX - 100;
    PfDoubleSetClock(INT32_MIN + 150);  // 251 ms later
    PresentObject(0);
    EXPECT_EQ(PfDoubleCount("SoundPlay"), plays);
    PfDoubleSetClock(INT32_MIN + 200);  // 301 ms later
    PresentObject(0);
    EXPECT_EQ(PfDoubleCount("SoundPlay"), plays + 1);
}

TEST_F(PresWorld, LifeTimeTicksAtOnceThenEveryTwoIntervals) {
    TempDir dir;
    Place(0, 0, 0).HasLiveShot = 1;  // the firing object
    WorldObject& o = Place(1, 10, 10);
    o.worldFTileLifeTime = 3;
    o.worldFTileTimerMS = 100;
    o.OwnerIndex = 0;
    o.SoundIndex = PfSoundLoad(dir.write("s.wav", "RIFF...."));
    PfSoundPlay(o.SoundIndex, 0);

    const struct { int32_t clock, life; } steps[] = {{5000, 2}, {5150, 2}, {5200, 2}, {5201, 1}, {5401, 1}, {5402, 0}};
    for (const auto& s : steps) {
        PfDoubleSetClock(s.clock);
        CountDownLifeTime(1);
        EXPECT_EQ(o.worldFTileLifeTime, s.life) << s.clock;
        EXPECT_EQ(o.IsActive, s.life > 0 ? 1 : 0) << s.clock;
    }
    EXPECT_EQ(World.Objects[0].HasLiveShot, 0);
    EXPECT_FALSE(PfDoubleSoundState(o.SoundIndex).playing);

    // Ended: the count stays; 0 means unlimited.
    PfDoubleSetClock(9000);
    CountDownLifeTime(1);
    EXPECT_EQ(o.worldFTileLifeTime, 0);

    // The stamp and the test wrap with the clock; an owner index outside the table is ignored.
    o.worldFTileLifeTime = 2;
    o.IsActive = 1;
    o.OwnerIndex = 1 << 30;
    o.LifeTimeStamp = INT32_MAX - 50;
    PfDoubleSetClock(INT32_MIN + 40);  // 91 ms after the stamp: not yet
    CountDownLifeTime(1);
    EXPECT_EQ(o.worldFTileLifeTime, 2);
    PfDoubleSetClock(INT32_MIN + 60);
    CountDownLifeTime(1);
    EXPECT_EQ(o.worldFTileLifeTime, 1);
    EXPECT_EQ(o.LifeTimeStamp, INT32_MIN + 160);
}

TEST_F(PresWorld, RunningFrameDrawsAfterTheUpdatePausedOneKeepsPlaceAndLifeTime) {
    TempDir dir;
    // A mover stepping 2 px right per update, with a life time and a sound due at once.
    struct Case {
        int32_t paused;
        int32_t drawnX, life;
    } cases[] = {
        {0, 112, 4},  // moved to 102 this frame, drawn there (+10 offset); first life tick
        {1, 110, 5},  // paused: stands at 100 and keeps its life time
    };
    for (const Case& c : cases) {
        StartRun();
        StartWorld();
        Program.ScreenWidth = 640;
        Program.ScreenHeight = 480;
        Level.MatrixOffsetX = 10;
        World.CurrentLevel = 1;
        WorldObject& o = Place(0, 100, 50);
        o.worldFTileMoveH = 1;
        o.VeloX = 2;
        o.CanMoveH = 1;
        o.CanMoveV = 1;
        o.worldFTileRandomMove = -1;  // never turns, so the step is known
        o.worldFTileLifeTime = 5;
        o.worldFTileTimerMS = 100;
        o.SoundIndex = PfSoundLoad(dir.write("s.wav", "RIFF...."));
        View.Paused = c.paused;
        PfDoubleSetClock(5000);
        g_PfCalls.clear();
        WorldFrame();
        const std::vector<PfCall> draws = Calls("SpriteDraw");
        ASSERT_EQ(draws.size(), 1u) << c.paused;
        EXPECT_EQ(draws[0].b, c.drawnX) << c.paused;
        EXPECT_EQ(draws[0].c, 50) << c.paused;
        EXPECT_EQ(o.worldFTileLifeTime, c.life) << c.paused;
        EXPECT_EQ(PfDoubleCount("SoundPlay"), 1u) << c.paused << ": sounds restart while paused too";
    }
}

TEST_F(PresWorld, JoystickScrollsLikeTheArrowKeysPullingActsAsUp) {
    struct Case {
        bool present;
        int8_t userScroll;
        int32_t axisX, axisY;
        float offsetX, offsetY;
    } cases[] = {
        {true, 1, 0, 1, 0, 1},    // pulled towards the player: Up, the world moves down
        {true, 1, 0, -1, 0, -1},  // pushed away: Down
        {true, 1, -1, 0, -1, 0}, {true, 1, 1, 0, 1, 0},
        {true, 1, 1, -1, 1, -1}, {true, 0, 1, 1, 0, 0},  // user scrolling off
        {false, 1, -1, 1, 0, 0},                         // none found at start-up: the axes are not read
    };
    for (const Case& c : cases) {
        StartRun();
        StartWorld();
        World.USRSCROLL = c.userScroll;
        Program.JoystickPresent = c.present ? 1 : 0;
        PfDoubleSetJoystick(true, c.axisX, c.axisY);
        ReadInput();
        EXPECT_FLOAT_EQ(Level.MatrixOffsetX, c.offsetX) << c.axisX << "," << c.axisY;
        EXPECT_FLOAT_EQ(Level.MatrixOffsetY, c.offsetY) << c.axisX << "," << c.axisY;
        EXPECT_EQ(View.JoyAxisY, c.present ? c.axisY : 0);
    }
}

// Buttons 9 and 10 are held tests: while held they toggle the overview and the pause in
// every pass, each only while the other state allows it, and only with a joystick found
// at start-up.
TEST_F(PresWorld, JoystickButtonsToggleOverviewAndPauseWhileHeld) {
    struct Case {
        bool present;
        std::vector<int32_t> buttons;
        int32_t paused;
        int8_t overview;
        int32_t pausedAfter;
        int8_t overviewAfter;
    } cases[] = {
        {true, {9}, 0, 0, 0, 1},   {false, {9}, 0, 0, 0, 0}, {true, {9}, 1, 0, 1, 0},     {true, {10}, 0, 0, 1, 0},
        {false, {10}, 0, 0, 0, 0}, {true, {10}, 0, 1, 0, 1}, {true, {9, 10}, 0, 0, 0, 1},  // the overview comes first
                                                                                           // and then blocks the pause
    };
    for (const Case& c : cases) {
        StartRun();
        StartWorld();
        Program.JoystickPresent = c.present ? 1 : 0;
        View.Paused = c.paused;
        View.OverviewMode = c.overview;
        PfDoubleSetJoystick(true, 0, 0, c.buttons);
        ReadInput();
        EXPECT_EQ(View.Paused, c.pausedAfter) << c.present << " " << c.buttons.size() << " " << c.paused;
        EXPECT_EQ(View.OverviewMode, c.overviewAfter) << c.present << " " << c.buttons.size() << " " << c.paused;
    }
    // Held for a second pass: toggled back.
    StartRun();
    StartWorld();
    Program.JoystickPresent = 1;
    PfDoubleSetJoystick(true, 0, 0, {10});
    ReadInput();
    ReadInput();
    EXPECT_EQ(View.Paused, 0);
}

TEST_F(PresWorld, GovernorChecksInTheFirstFrameThenOncePerSecond) {
    World.MultitaskDelay = 10;
    PfDoubleSetClock(1001);
    WorldFrame();
    EXPECT_EQ(World.MultitaskDelay, 9);
    EXPECT_EQ(World.FramesThisSecond, 0);
    EXPECT_EQ(World.NextRateCheck, 2001);

    // 50 frames in the second: kept.
    for (int f = 0; f < 49; ++f) WorldFrame();
    PfDoubleSetClock(2002);
    WorldFrame();
    EXPECT_EQ(World.MultitaskDelay, 9);
    // 2 frames in the next: lowered; never below 0.
    PfDoubleSetClock(3003);
    WorldFrame();
    EXPECT_EQ(World.MultitaskDelay, 8);
    World.MultitaskDelay = 0;
    PfDoubleSetClock(5000);
    WorldFrame();
    EXPECT_EQ(World.MultitaskDelay, 0);

    // Exactly at the check time is not past it.
    StartRun();
    StartWorld();
    World.MultitaskDelay = 5;
    PfDoubleSetClock(1000);
    WorldFrame();
    EXPECT_EQ(World.MultitaskDelay, 5);
    EXPECT_EQ(World.FramesThisSecond, 1);
}

TEST_F(PresWorld, PictureInPictureCopiesAndShowsAQuarter) {
    Program.ScreenWidth = 1000;
    Program.ScreenHeight = 800;
    World.BottomBarHeight = 40;
    World.PIP = 1;
    View.Paused = 1;
    g_PfCalls.clear();
    WorldFrame();
    const std::vector<PfCall> copies = Calls("ImageFromScreen");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].c, 900);
    EXPECT_EQ(copies[0].d, 684);
    EXPECT_EQ(PfDoubleImageState(World.PipImage).transparent, PfRgb(255, 0, 255));
    EXPECT_FLOAT_EQ(World.PipWidth, 225.0f);
    EXPECT_FLOAT_EQ(World.PipHeight, 171.0f);
    EXPECT_EQ(PfDoubleSpriteState(World.PipSprite).width, 225);
    EXPECT_EQ(PfDoubleSpriteState(World.PipSprite).height, 171);
    const std::vector<PfCall> draws = Calls("SpriteDraw");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, World.PipSprite);
    EXPECT_EQ(draws[0].b, 1);
    EXPECT_EQ(draws[0].c, 1);
    EXPECT_EQ(draws[0].d, 200);

    // Each frame replaces the pair; no handles pile up.
    const int32_t images = PfDoubleLiveImages(), sprites = PfDoubleLiveSprites();
    WorldFrame();
    EXPECT_EQ(PfDoubleLiveImages(), images);
    EXPECT_EQ(PfDoubleLiveSprites(), sprites);

    // A copy that cannot be made shows no thumbnail (the old sprite's pixels are gone).
    Program.ScreenWidth = 0;
    g_PfCalls.clear();
    WorldFrame();
    EXPECT_EQ(PfDoubleCount("SpriteDraw"), 0u);
}

TEST_F(PresWorld, SmoothingRedrawsTheScreenBilinearOnlyWhenPositive) {
    World.APPSMOOTH = 1;
    View.Paused = 1;
    g_PfCalls.clear();
    WorldFrame();
    ASSERT_EQ(PfDoubleCount("ImageFromScreen"), 1u);
    EXPECT_EQ(Calls("ImageFromScreen")[0].c, 1024);
    EXPECT_EQ(Calls("ImageFromScreen")[0].d, 768);
    const std::vector<PfCall> filtering = Calls("Filtering");
    ASSERT_EQ(filtering.size(), 2u);
    EXPECT_EQ(filtering[0].a, 1);
    EXPECT_EQ(filtering[1].a, 0);
    ASSERT_EQ(PfDoubleCount("SpriteDraw"), 1u);
    EXPECT_EQ(Calls("SpriteDraw")[0].d, 255);

    World.APPSMOOTH = -3;
    g_PfCalls.clear();
    WorldFrame();
    EXPECT_EQ(PfDoubleCount("ImageFromScreen"), 0u);

    // The screen size is rounded to nearest, halves to even, not up: 800 x 600.
    World.APPSMOOTH = 1;
    Program.ScreenWidth = 800.5f;
    Program.ScreenHeight = 600.5f;
    g_PfCalls.clear();
    WorldFrame();
    ASSERT_EQ(PfDoubleCount("ImageFromScreen"), 1u);
    EXPECT_EQ(Calls("ImageFromScreen")[0].c, 800);
    EXPECT_EQ(Calls("ImageFromScreen")[0].d, 600);
}

TEST_F(PresWorld, MirrorCopiesTheRectangleOfItsSide) {
    struct Case {
        const char* side;
        int32_t x, y, w, h;
    };
    // Object at screen (200.25, 100.25) after offsets, drawn at (200, 100), 50 x 40.
    // 1.2 x 50 = 60, 1.1 x 40 = 44.
    const Case cases[] = {
        {"LEFT", 150, 100, 60, 40}, {"RIGHT", 250, 100, 60, 40}, {"TOP", 200, 60, 50, 48},
        {"DOWN", 200, 140, 50, 48}, {"FLOOR", 200, 100, 55, 44},
    };
    for (const Case& c : cases) {
        StartRun();
        StartWorld();
        Level.MatrixOffsetX = 20.25f;
        Level.MatrixOffsetY = -9.75f;
        WorldObject& o = Place(0, 180, 110);
        o.Width = 50;
        o.Height = 40;
        o.worldFTileIsMirror = 300;  // low 8 bits: 44
        o.worldFTileMirrorAt = c.side;
        g_PfCalls.clear();
        DrawMirror(0);
        const std::vector<PfCall> copies = Calls("ImageFromScreen");
        ASSERT_EQ(copies.size(), 1u) << c.side;
        EXPECT_EQ(copies[0].a, c.x) << c.side;
        EXPECT_EQ(copies[0].b, c.y) << c.side;
        EXPECT_EQ(copies[0].c, c.w) << c.side;
        EXPECT_EQ(copies[0].d, c.h) << c.side;
        EXPECT_EQ(PfDoubleImageState(World.MirrorImage).transparent, PfRgb(255, 255, 255)) << c.side;
        EXPECT_EQ(PfDoubleSpriteState(World.MirrorSprite).width, 50) << c.side;
        EXPECT_EQ(PfDoubleSpriteState(World.MirrorSprite).height, 40) << c.side;
        const std::vector<PfCall> draws = Calls("SpriteDraw");
        ASSERT_EQ(draws.size(), 1u) << c.side;
        EXPECT_EQ(draws[0].a, World.MirrorSprite);
        EXPECT_EQ(draws[0].b, 200);
        EXPECT_EQ(draws[0].c, 100);
        EXPECT_EQ(draws[0].d, 44);
    }
}

TEST_F(PresWorld, MirrorIsSkippedForUnknownSidesPartlyVisibleObjectsAndF10) {
    View.Paused = 1;  // keep the on-screen flags as set here
    WorldObject& o = Place(0, 100, 100);
    o.worldFTileIsMirror = 200;
    o.worldFTileMirrorAt = "left";  // sides are case-sensitive
    g_PfCalls.clear();
    WorldFrame();
    EXPECT_EQ(PfDoubleCount("ImageFromScreen"), 0u);

    o.worldFTileMirrorAt = "LEFT";
    o.IsFullyInScreen = 0;
    WorldFrame();
    EXPECT_EQ(PfDoubleCount("ImageFromScreen"), 0u);

    o.IsFullyInScreen = 1;
    View.MirrorsOff = 1;
    WorldFrame();
    EXPECT_EQ(PfDoubleCount("ImageFromScreen"), 0u);

    // Paused: mirrors still drawn; repeated frames keep one pair of handles.
    View.MirrorsOff = 0;
    WorldFrame();
    const int32_t images = PfDoubleLiveImages(), sprites = PfDoubleLiveSprites();
    WorldFrame();
    EXPECT_EQ(PfDoubleCount("ImageFromScreen"), 2u);
    EXPECT_EQ(PfDoubleLiveImages(), images);
    EXPECT_EQ(PfDoubleLiveSprites(), sprites);

    // A zero-size copy draws nothing.
    o.Width = 0;
    g_PfCalls.clear();
    DrawMirror(0);
    EXPECT_EQ(PfDoubleCount("SpriteDraw"), 0u);
}

TEST_F(PresWorld, OverviewFreezesTheWorldAndClearsEveryFrame) {
    TempDir dir;
    Level.ClearEachFrame = 0;
    View.OverviewMode = 1;
    View.OverviewZoomX = View.OverviewZoomY = 0.2f;
    WorldObject& o = Place(0, 100, 100);
    o.worldFTileLifeTime = 5;
    o.worldFTileTimerMS = 10;
    o.worldFTileIsMirror = 100;
    o.worldFTileMirrorAt = "LEFT";
    o.SoundIndex = PfSoundLoad(dir.write("s.wav", "RIFF...."));
    o.CanMoveH = 0;
    PfDoubleSetClock(5000);
    g_PfCalls.clear();
    WorldFrame();
    EXPECT_EQ(PfDoubleCount("Clear"), 1u);
    EXPECT_EQ(PfDoubleCount("SoundPlay"), 0u);
    EXPECT_EQ(PfDoubleCount("ImageFromScreen"), 0u);
    EXPECT_EQ(o.worldFTileLifeTime, 5);
    EXPECT_EQ(o.CanMoveH, 0);
    ASSERT_EQ(PfDoubleCount("SpriteDraw"), 1u);
    EXPECT_EQ(Calls("SpriteDraw")[0].b, 20);

    // With ClearEachFrame too the overview clears twice.
    Level.ClearEachFrame = 1;
    g_PfCalls.clear();
    WorldFrame();
    EXPECT_EQ(PfDoubleCount("Clear"), 2u);
}

TEST_F(PresWorld, OverviewZoomsRoundUpAndLeavingRestoresLevelSizes) {
    WorldObject& a = Place(0, 0, 0);
    a.Width = 25;  // 25 x 0.2 is 5 in single precision
    a.Height = 33;
    WorldObject& b = Place(1, 0, 0);
    b.worldFStretch = 1;
    b.Width = 99.5f;
    b.Height = 10.5f;
    PfSpriteZoom(b.CurrentSprite, 1024, 768);
    EnterOverview();
    EXPECT_FLOAT_EQ(View.OverviewZoomX, 0.2f);
    EXPECT_EQ(PfDoubleSpriteState(a.CurrentSprite).width, 5);
    EXPECT_EQ(PfDoubleSpriteState(a.CurrentSprite).height, 7);
    EXPECT_EQ(PfDoubleSpriteState(b.CurrentSprite).width, 1024);  // stretched ones are left alone
    LeaveOverview();
    EXPECT_FLOAT_EQ(View.OverviewZoomY, 1.0f);
    EXPECT_EQ(PfDoubleSpriteState(a.CurrentSprite).width, 25);
    EXPECT_EQ(PfDoubleSpriteState(b.CurrentSprite).width, 100);  // ties to even
    EXPECT_EQ(PfDoubleSpriteState(b.CurrentSprite).height, 10);
}

TEST_F(PresWorld, LoopsStayInsideTheTablesWhateverTheLastIndex) {
    World.Objects.resize(1);
    WorldObject& o = Place(0, 10, 10);
    o.worldFTilePlayerID = 1;
    Level.LastObjectIndex = 1000;  // beyond the table
    View.OverviewMode = 0;
    g_PfCalls.clear();
    WorldFrame();
    ASSERT_EQ(World.Objects.size(), 1u);
    const std::vector<PfCall> draws = Calls("SpriteDraw");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, o.CurrentSprite);
    g_PfCalls.clear();
    EnterOverview();
    LeaveOverview();
    EXPECT_EQ(PfDoubleCount("SpriteZoom"), 2u);  // the one record, in and out
    DeactivatePlayers();
    EXPECT_EQ(o.IsActive, 0);
    ASSERT_EQ(World.Objects.size(), 1u);

    // Indices outside the table touch no record and no device. The record would show
    // any of these acting on it: blending, touch effects, permissions, a mirror, a tick.
    o.IsActive = 1;
    o.postEFFECT = "2x2";
    o.CanMoveH = 0;
    o.worldFTileTouchRotate = 1;
    o.worldFTileRotate = 0.3f;
    o.worldFTileIsMirror = 100;
    o.worldFTileMirrorAt = "LEFT";
    o.worldFTileLifeTime = 3;
    o.worldFTileTimerMS = 10;
    PfDoubleSetClock(5000);
    g_PfCalls.clear();
    for (int32_t i : {-1, 1, 5000, INT32_MIN}) {
        SelectBlending(i);
        DrawObject(i);
        PresentObject(i);
        DrawMirror(i);
        CountDownLifeTime(i);
    }
    EXPECT_EQ(g_PfCalls.size(), 0u);
    EXPECT_EQ(World.Objects.size(), 1u);
    EXPECT_EQ(o.CanMoveH, 0);
    EXPECT_FLOAT_EQ(o.worldFTileRotate, 0.3f);
    EXPECT_EQ(o.worldFTileLifeTime, 3);
    EXPECT_EQ(o.IsActive, 1);
}

}  // namespace
