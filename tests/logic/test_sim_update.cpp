// The per-object update: on-screen flags, the default animation, fade-in, fireflies
// leaving the screen, sounds of objects off the screen and the start-screen hook.
#include "test_sim_world.h"

#include "firing.h"
#include "movement.h"
#include "pf_input.h"
#include "random_step.h"
#include "steering.h"

using namespace simtest;

namespace {

struct ScreenCase {
    float x, y, w, h, offX, offY;
    int in, fully;
};

TEST(SimUpdate, OnScreenFlagsCountEdgesAsInButNotFullyIn) {
    const ScreenCase cases[] = {
        {100, 100, 32, 32, 0, 0, 1, 1},    {-32, 100, 32, 32, 0, 0, 1, 0},  // right edge exactly at 0
        {-32.5f, 100, 32, 32, 0, 0, 0, 0},                                  // half a pixel beyond
        {640, 100, 32, 32, 0, 0, 1, 0},                                     // left edge exactly at the screen width
        {100, 480, 32, 32, 0, 0, 1, 0},                                     // top edge at the screen height
        {0, 100, 32, 32, 0, 0, 1, 0},                                       // left edge at 0 is not strictly inside
        {608, 448, 32, 32, 0, 0, 1, 0},                                     // right and bottom edges on the screen edge
        {607, 447, 32, 32, 0, 0, 1, 1},    {700, 100, 32, 32, -100, 0, 1, 1},  // the offset shifts the world
        {-120, 100, 32, 32, 100, 0, 1, 0},                                     // drawn from x -20: its right part shows
        {100, -40, 32, 32, 0, 7, 0, 0},
    };
    for (const ScreenCase& c : cases) {
        FreshWorld(1);
        Place(0, "ROCK", c.x, c.y, c.w, c.h).IsActive = 0;
        Level.MatrixOffsetX = c.offX;
        Level.MatrixOffsetY = c.offY;
        UpdateObject(0);
        EXPECT_EQ(World.Objects[0].IsInScreen, c.in) << c.x << "," << c.y;
        EXPECT_EQ(World.Objects[0].IsFullyInScreen, c.fully) << c.x << "," << c.y;
    }
}

TEST(SimUpdate, BehavioursRunForFlickerHiddenObjectsButNotForInactiveOrOffScreenOnes) {
    struct Case {
        int8_t active;
        float x;
        float movedX;
    } cases[] = {{1, 100, 102}, {-1, 100, 102}, {0, 100, 100}, {1, 700, 700}};
    for (const Case& c : cases) {
        FreshWorld(1);
        WorldObject& o = Place(0, "ROCK", c.x, 100);
        o.IsActive = c.active;
        o.worldFTileRandomMove = -1;  // never turns, so the step is known
        o.worldFTileMoveH = 1;
        o.VeloX = 2;
        UpdateObject(0);
        EXPECT_FLOAT_EQ(World.Objects[0].MapX, c.movedX) << int(c.active) << " at " << c.x;
    }
}

struct SimAnimation : ::testing::Test {
    void SetUp() override {
        FreshWorld(1);
        WorldObject& o = Place(0, "ROCK", 100, 100);
        o.IsActive = 0;  // the default animation plays whether live or not
        o.animContainer = "CRAWL";
        o.animAutoPlay = 1;
        o.animTimer = 100;
        o.AnimFrame = 1;
        o.AnimFramesDefault = 3;
        S.Reset();
        o.CurrentSprite = S(11);
        ObjectFrames& frames = OwnFrames(o);
        for (int f = 1; f <= 3; ++f) {
            frames.DefaultSprites[f] = S(10 + f);
            frames.DefaultWidths[f] = 10 * f;
            frames.DefaultHeights[f] = 20 * f;
        }
    }
    WorldObject& o() { return World.Objects[0]; }
    SpriteCodes S;
};

TEST_F(SimAnimation, DefaultAnimationStepsStrictlyAfterTheTimerAndSizeFollowsTheFrame) {
    PfDoubleSetClock(100);  // AnimLastStep 0 + timer 100: not yet later
    UpdateObject(0);
    EXPECT_EQ(o().AnimFrame, 1);
    PfDoubleSetClock(101);
    UpdateObject(0);
    EXPECT_EQ(o().AnimFrame, 2);
    EXPECT_EQ(o().AnimLastStep, 101);
    EXPECT_EQ(o().CurrentSprite, S(12));
    EXPECT_FLOAT_EQ(o().Width, 20);
    EXPECT_FLOAT_EQ(o().Height, 40);
    const int expected[] = {3, 1, 2};  // after the last frame comes frame 1
    for (int f : expected) {
        PfDoubleAdvanceClock(101);
        UpdateObject(0);
        EXPECT_EQ(o().AnimFrame, f);
        EXPECT_EQ(o().CurrentSprite, S(10 + f));
    }
}

// A bound object holds a sprite of its own until its first frame; after that only frame
// sprites, which its frame tables own, so each level load frees what the last one made.
TEST_F(SimAnimation, TheSpriteMadeAtBindingIsFreedWhenTheFirstFrameReplacesIt) {
    const int32_t bound = S(99);
    o().CurrentSprite = o().BoundSprite = bound;
    const int32_t live = PfDoubleLiveSprites();
    PfDoubleSetClock(101);
    UpdateObject(0);
    EXPECT_EQ(o().CurrentSprite, S(12));
    EXPECT_FALSE(PfDoubleSpriteState(bound).valid);
    EXPECT_EQ(o().BoundSprite, 0);
    EXPECT_EQ(PfDoubleLiveSprites(), live - 1);
    for (int step = 0; step < 3; ++step) {  // frames are never freed by stepping
        PfDoubleAdvanceClock(101);
        UpdateObject(0);
    }
    EXPECT_EQ(PfDoubleLiveSprites(), live - 1);
}

TEST_F(SimAnimation, DefaultAnimationTimingHoldsAcrossTheClockWrap) {
    o().AnimLastStep = INT32_MAX - 5;
    PfDoubleSetClock(INT32_MAX - 5);
    PfDoubleAdvanceClock(100);  // exactly the timer: no step
    UpdateObject(0);
    EXPECT_EQ(o().AnimFrame, 1);
    PfDoubleAdvanceClock(1);
    UpdateObject(0);
    EXPECT_EQ(o().AnimFrame, 2);
    EXPECT_EQ(o().AnimLastStep, ClockAdd(INT32_MAX - 5, 101));
}

TEST_F(SimAnimation, AnimationThatCannotStepKeepsFrameSpriteAndSize) {
    struct Case {
        const char* what;
        int32_t timer, count, frame, missingSprite, autoPlay, freedSprite;
        const char* container;
        int32_t expectFrame;
    } cases[] = {
        {"timer 0", 0, 3, 1, 0, 1, 0, "CRAWL", 1},
        {"no autoplay", 100, 3, 1, 0, 0, 0, "CRAWL", 1},
        {"container NOPE", 100, 3, 1, 0, 1, 0, "NOPE", 1},
        {"no container", 100, 3, 1, 0, 1, 0, "", 1},
        {"no frames", 100, 0, 2, 0, 1, 0, "CRAWL", 2},
        {"frame never loaded", 100, 3, 1, 2, 1, 0, "CRAWL", 2},
        {"frame's sprite released", 100, 3, 1, 0, 1, 2, "CRAWL", 2},
        {"frame number beyond the table", 100, 40, 31, 0, 1, 0, "CRAWL", 32},
        {"negative frame number", 100, 3, -7, 0, 1, 0, "CRAWL", -6},
    };
    for (const Case& c : cases) {
        SetUp();
        o().animTimer = c.timer;
        o().AnimFramesDefault = c.count;
        o().AnimFrame = c.frame;
        o().animAutoPlay = static_cast<int8_t>(c.autoPlay);
        o().animContainer = c.container;
        if (c.missingSprite) OwnFrames(o()).DefaultSprites[c.missingSprite] = 0;
        if (c.freedSprite) PfSpriteFree(FramesOf(o()).DefaultSprites[c.freedSprite]);
        o().Width = 5;
        o().Height = 6;
        PfDoubleSetClock(1000);
        UpdateObject(0);
        EXPECT_EQ(o().AnimFrame, c.expectFrame) << c.what;
        EXPECT_EQ(o().CurrentSprite, S(11)) << c.what;
        EXPECT_FLOAT_EQ(o().Width, 5) << c.what;
        EXPECT_FLOAT_EQ(o().Height, 6) << c.what;
    }
}

TEST(SimUpdate, FadeInRunsDownByItsStepThenSettlesAtZero) {
    FreshWorld(1);
    WorldObject& o = Place(0, "ROCK", 100, 100);
    o.worldFTileFadeIn = 100;
    o.worldFTileFadeInStep = 30;
    const float expected[] = {70, 40, 10, -20, 0, 0};
    for (float e : expected) {
        UpdateObject(0);
        EXPECT_FLOAT_EQ(World.Objects[0].worldFTileFadeIn, e);
    }
}

TEST(SimUpdate, FireflyOffTheScreenIsRetiredOneUpdateLater) {
    TempDir dir;
    FreshWorld(3);
    Place(1, "SHOOTER", 300, 300).HasLiveShot = 1;
    WorldObject& fly = Place(2, "GREENFIREFLY", 100, 100, 4, 4);
    fly.OwnerIndex = 1;
    fly.IsInScreen = 1;  // on the screen at its last update
    fly.SoundIndex = MakePlayingSound(dir);
    UpdateObject(2);
    ASSERT_EQ(fly.IsActive, 1);

    fly.MapX = -50;
    UpdateObject(2);  // found off the screen, still live
    EXPECT_EQ(fly.IsInScreen, 0);
    EXPECT_EQ(fly.IsActive, 1);
    EXPECT_EQ(World.Objects[1].HasLiveShot, 1);

    UpdateObject(2);
    EXPECT_EQ(fly.IsActive, 0);
    EXPECT_EQ(fly.OwnerIndex, 0);
    EXPECT_EQ(World.Objects[1].HasLiveShot, 0);
    EXPECT_FALSE(PfDoubleSoundState(fly.SoundIndex).playing);
}

TEST(SimUpdate, LiveFireflyFromTheLevelLoadIsRetiredAtItsFirstUpdate) {
    FreshWorld(2);
    World.Objects[0].HasLiveShot = 1;
    WorldObject& fly = Place(1, "GREENFIREFLY", 100, 100, 4, 4);
    fly.OwnerIndex = 123456;  // left over, outside the table: nothing to clear there
    UpdateObject(1);
    EXPECT_EQ(fly.IsActive, 0);
    EXPECT_EQ(fly.OwnerIndex, 0);
    EXPECT_EQ(World.Objects[0].HasLiveShot, 1);
}

TEST(SimUpdate, SoundStopsWhenTheObjectLeavesTheScreenButNotWhenInactiveOnIt) {
    TempDir dir;
    struct Case {
        int8_t active;
        float x;
        bool playing;
    } cases[] = {{1, 700, false}, {0, 700, false}, {0, 100, true}, {1, 100, true}};
    for (const Case& c : cases) {
        FreshWorld(1);
        WorldObject& o = Place(0, "ROCK", c.x, 100);
        o.IsActive = c.active;
        o.SoundIndex = MakePlayingSound(dir);
        UpdateObject(0);
        EXPECT_EQ(PfDoubleSoundState(o.SoundIndex).playing, c.playing) << int(c.active) << " at " << c.x;
    }
}

TEST(SimUpdate, StartScreenLeavesForLevelZeroOnSpaceOrJoystickButtonTen) {
    struct Case {
        int32_t level;
        bool joystick, space, button, live;
        int32_t requested;
    } cases[] = {
        {1000, false, true, false, true, 0},
        {1000, false, false, true, true, 1000},  // button 10 not looked at without a joystick
        {1000, true, true, false, true, 1000},   // Space not looked at with one
        {1000, true, false, true, true, 0},
        {999, false, true, false, true, 999},
        {1000, false, true, false, false, 1000},  // no live object on screen: no hook
    };
    for (const Case& c : cases) {
        FreshWorld(1);
        Place(0, "ROCK", 100, 100).IsActive = c.live ? 1 : 0;
        World.CurrentLevel = World.RequestedLevel = c.level;
        Program.JoystickPresent = c.joystick ? 1 : 0;
        PfDoubleSetJoystick(c.joystick, 0, 0, c.button ? std::vector<int32_t>{10} : std::vector<int32_t>{});
        PfDoubleSetKey(0x39, c.space);
        PfKeyboardRead();
        PfJoystickRead();
        UpdateObject(0);
        EXPECT_EQ(World.RequestedLevel, c.requested) << c.level << c.joystick << c.space << c.button << c.live;
    }
}

TEST(SimUpdate, IndicesOutsideTheTableDoNothing) {
    FreshWorld(2);
    Level.LastObjectIndex = 50;  // beyond the table
    WorldObject& a = Place(0, "ROCK", 10, 10);
    a.useWeapon = "ROCK";
    a.worldFTileFollowObject = 1;
    a.worldFTileFollow = "ROCK";
    a.worldFTileMoveH = 1;
    a.worldFTileRandomMove = -1;  // never turns: one update moves it exactly 1 px right
    a.OwnerIndex = -4;
    a.worldFTileCollision = 1;
    WorldObject& b = World.Objects[1];
    b.IsActive = 0;
    b.worldFTileIDString = "ROCK";
    World.CollisionList = {5000, -1};
    Level.CollisionCount = 7;  // more than the list holds

    // What any of the calls would change if it reached a record or a device.
    const auto state = [&] {
        std::vector<float> v;
        for (const WorldObject& o : World.Objects) {
            v.insert(v.end(), {o.MapX, o.MapY, o.worldFTileMoveH, o.worldFTileMoveV, o.worldFTileRotate, o.Angle,
                               float(o.IsActive), float(o.CanMoveH), float(o.CanMoveV), float(o.OwnerIndex),
                               float(o.HasLiveShot), float(o.IsInScreen)});
        }
        v.insert(v.end(), {Level.MatrixOffsetX, Level.MatrixOffsetY, float(World.Objects.size()),
                           float(World.CollisionList.size())});
        return v;
    };
    const std::vector<float> before = state();
    g_PfCalls.clear();
    PfRandomSeed(77);
    for (int32_t i : {-1, 2, 50, INT32_MAX, INT32_MIN}) {
        UpdateObject(i);
        MoveObject(i);
        CollideObject(i);
        RandomStep(i);
        RestoreFromSnapshot(i);
        ApplyRotation(i, 3, 4, 0);
        SteerObject(i);
        ScrollWithPlayer(i);
        PlaceShot(i, 0, 0, i);
        FireWeapon(i, 0, 0);
        SteerTowards(i, 0);
        SteerTowards(0, i);
    }
    EXPECT_EQ(state(), before);
    EXPECT_EQ(g_PfCalls.size(), 0u);
    const int32_t next = PfRandom(1000000);
    EXPECT_EQ(next, DrawAfter(77, {}, 1000000)) << "no random draw was made";

    // A whole pass visits the two records once each and reads neither table past its end.
    Pass();
    EXPECT_FLOAT_EQ(a.MapX, 11);
    EXPECT_FLOAT_EQ(a.MapY, 10);
    EXPECT_EQ(a.IsActive, 1);
    EXPECT_EQ(b.IsActive, 0);  // a ROCK is taken from the pool but never placed
    EXPECT_FLOAT_EQ(b.MapX, 0);
    ASSERT_EQ(World.Objects.size(), 2u);
    EXPECT_EQ(World.CollisionList, (std::vector<int32_t>{5000, -1}));
}

}  // namespace
