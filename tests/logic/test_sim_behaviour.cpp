// Random step (rotor spin, flicker, direction jumps), following, rotation corners,
// steering by keys and joystick, and scrolling with the player.
#include "test_sim_world.h"

#include "pf_input.h"
#include "random_step.h"
#include "steering.h"

#include <cmath>

using namespace simtest;

namespace {

TEST(SimRandomStep, DirectionJumpTable) {
    const TurnCase cases[] = {
        {6, 0, 0.5f, -2, 0.5f, -2},
        {6, 1, 0.5f, -2, 1, 1},
        {6, 2, 0.5f, -2, -1, -1},
        {6, 3, 0.5f, -2, 0.5f, -1},
        {6, 4, 0.5f, -2, -1, -2},
        {6, 5, 0.5f, -2, 1, -2},
        {6, 6, 0.5f, -2, 0.5f, 1},
        {9, 7, 0.5f, -2, 0.5f, -2},
        {6, 1, 0, -2, 0, 1},
        {6, 2, 3, 0, -1, 0},
        {6, 6, 3, 0, 3, 0},
        {3, 3, 1, 1, 1, -1},
        // A heading to the left or up is a moving axis too: it is replaced like any other.
        {6, 1, -0.5f, 2, 1, 1},
        {6, 2, -3, 2, -1, -1},
        {6, 4, -0.5f, 2, -1, 2},
        {6, 5, -2, 0.5f, 1, 0.5f},
    };
    for (const TurnCase& c : cases) {
        WorldObject& o = RockBeforeTurn(c);
        SeedFor({{c.range, c.r}});
        RandomStep(0);
        EXPECT_FLOAT_EQ(o.worldFTileMoveH, c.h1) << int(c.range) << " r " << c.r;
        EXPECT_FLOAT_EQ(o.worldFTileMoveV, c.v1) << int(c.range) << " r " << c.r;
    }
}

TEST(SimRandomStep, RangeThreeOnlyEverGivesItsThreeHeadingsAndNegativeNone) {
    FreshWorld(1);
    WorldObject& o = Place(0, "ROCK", 100, 100);
    bool sawDown = false;
    for (int n = 0; n < 300; ++n) {
        o.worldFTileRandomMove = 3;
        o.worldFTileMoveH = 0.5f;
        o.worldFTileMoveV = 0.5f;
        RandomStep(0);
        const float h = o.worldFTileMoveH, v = o.worldFTileMoveV;
        const bool allowed =
            (h == 0.5f && v == 0.5f) || (h == 1 && v == 1) || (h == -1 && v == -1) || (h == 0.5f && v == -1);
        EXPECT_TRUE(allowed) << h << "," << v;
        sawDown = sawDown || (h == 1 && v == 1);

        o.worldFTileRandomMove = -4;
        o.worldFTileMoveH = 0.5f;
        RandomStep(0);
        EXPECT_FLOAT_EQ(o.worldFTileMoveH, 0.5f);
    }
    EXPECT_TRUE(sawDown);
}

TEST(SimRandomStep, FlickerDrawsOverTheRoundedSetting) {
    // The draw's maximum n is the setting rounded to nearest, ties to even; `other` is
    // the maximum a slip (truncating, rounding halves up, dropping the sign) would use.
    // Each seed is picked so that a draw over n and a draw over `other` disagree on
    // whether they give 0, so only a draw over n shows the expected state. `hides` and
    // `shows` say which outcome such a seed exists for (a maximum of 0 always draws 0,
    // a negative one never does).
    struct Case {
        float flire;
        int32_t n, other;
        bool hides, shows;
    } cases[] = {
        {0.4f, 0, 1, true, false},  // n 0: hidden in every frame
        {0.5f, 0, 1, true, false},  // a half rounds to the even 0, not up to 1
        {0.6f, 1, 0, false, true}, {1.5f, 2, 1, true, true}, {2.5f, 2, 3, true, true}, {3.5f, 4, 3, true, true},
        {9, 9, 8, true, true},     {-2, -2, 2, false, true},  // a negative maximum never draws 0: never hidden
    };
    for (const Case& c : cases) {
        for (const bool hide : {true, false}) {
            if (hide ? !c.hides : !c.shows) continue;
            uint64_t seed = 0;
            for (uint64_t s = 1; s < 10000 && seed == 0; ++s) {
                PfRandomSeed(s);
                const bool rightZero = PfRandom(c.n) == 0;
                PfRandomSeed(s);
                const bool otherZero = PfRandom(c.other) == 0;
                if (rightZero == hide && otherZero != hide) seed = s;
            }
            ASSERT_NE(seed, 0u) << c.flire;
            FreshWorld(1);
            WorldObject& o = Place(0, "ROCK", 100, 100);
            o.worldFTileFlire = c.flire;
            o.IsActive = hide ? 1 : -1;  // the draw decides, whatever the last frame showed
            PfRandomSeed(seed);
            RandomStep(0);
            EXPECT_EQ(o.IsActive, hide ? -1 : 1) << c.flire << (hide ? " hides" : " shows");
        }
    }
}

TEST(SimRandomStep, RotorTakesANewSpinOnDrawFive) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> draws;
        float spin;
    } cases[] = {{{{100, 5}, {10, 7}}, 0.07f}, {{{100, 5}, {10, 0}}, 0.0f}, {{{100, 4}}, 0.3f}, {{{100, 6}}, 0.3f}};
    for (const Case& c : cases) {
        FreshWorld(1);
        WorldObject& o = Place(0, "DEFAULTROTOR", 100, 100);
        o.worldFTileRotate = 0.3f;
        SeedFor(c.draws);
        RandomStep(0);
        EXPECT_FLOAT_EQ(o.worldFTileRotate, c.spin);
    }
}

TEST(SimRandomStep, RunsTwicePerFrameAndTheSecondFlickerDrawDecides) {
    // Draws of one update of a flickering object that stands still: the first random
    // step (0..1), the random turn (0..5), the second random step (0..1).
    for (int32_t first : {0, 1}) {
        FreshWorld(1);
        WorldObject& o = Place(0, "ROCK", 100, 100);
        o.worldFTileFlire = 1;
        const int32_t second = 1 - first;
        const uint64_t seed = SeedFor({{1, first}, {5, 3}, {1, second}});
        UpdateObject(0);
        EXPECT_EQ(o.IsActive, second == 0 ? -1 : 1);
        const int32_t next = PfRandom(1000000);
        EXPECT_EQ(next, DrawAfter(seed, {1, 5, 1}, 1000000)) << "three draws in the update";
    }
}

TEST(SimFollow, FollowerTurnsTowardsTheFirstLiveTargetOnItsMovingAxes) {
    struct Case {
        const char* what;
        float h0, v0, tx, ty;
        int8_t firstActive, ai;
        float h1, v1;
    } cases[] = {
        {"target left and below", 0.5f, 2, 50, 300, 1, 0, -1, 1},
        {"vertical factor 0 stays 0", 1, 0, 50, 0, 1, 0, -1, 0},
        {"same x leaves the horizontal factor", -0.5f, 1, 100, 0, 1, 0, -0.5f, -1},
        {"first of the type inactive: the second is followed", -1, -1, 50, 50, 0, 0, 1, 1},
        {"AI follower keeps its heading", 1, 1, 50, 50, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        FreshWorld(4);
        Place(1, "TARGET", c.tx, c.ty).IsActive = c.firstActive;
        Place(2, "TARGET", 300, 300);  // right of and below the follower
        WorldObject& f = Place(3, "ROCK", 100, 100);
        f.worldFTileFollowObject = 1;
        f.worldFTileFollow = "TARGET";
        f.worldFTileMoveH = c.h0;
        f.worldFTileMoveV = c.v0;
        f.AI = c.ai;
        FollowTarget(f.worldFTileFollow, 3);
        EXPECT_FLOAT_EQ(f.worldFTileMoveH, c.h1) << c.what;
        EXPECT_FLOAT_EQ(f.worldFTileMoveV, c.v1) << c.what;
    }
}

TEST(SimRotation, CornersAtAngleZeroAndAQuarterTurn) {
    TempDir dir;
    struct Case {
        float w, h, angle;
        float corners[8];
    } cases[] = {
        // At angle 0 the image is turned a quarter turn clockwise already.
        {10, 10, 0, {10, 0, 10, 10, 0, 10, 0, 0}},
        {20, 10, 0, {15, -5, 15, 15, 5, 15, 5, -5}},
        // At pi/2 a square image is upside down.
        {10, 10, 1.5707964f, {10, 10, 0, 10, 0, 0, 10, 0}},
    };
    for (const Case& c : cases) {
        FreshWorld(1);
        WorldObject& o = Place(0, "ROCK", 0, 0, c.w, c.h);
        o.CurrentSprite = MakeSprite(dir, 8, 8);
        o.Angle = c.angle;
        o.worldFTileRotate = 0.25f;
        RunBehaviours(0);
        EXPECT_FLOAT_EQ(o.Angle, c.angle + 0.25f) << "the increment shows from the next frame";
        const PfDoubleSprite s = PfDoubleSpriteState(o.CurrentSprite);
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(s.corners[k], c.corners[k], 1e-4) << c.w << "x" << c.h << " @" << c.angle;
    }
}

TEST(SimRotation, EmptyOrEndlessSizesLeaveTheCorners) {
    TempDir dir;
    const float sizes[][2] = {{0, 10}, {10, 0}, {0, 0}, {INFINITY, 5}, {3e38f, 3e38f}};
    for (const auto& size : sizes) {
        FreshWorld(1);
        WorldObject& o = Place(0, "ROCK", 0, 0, size[0], size[1]);
        o.CurrentSprite = MakeSprite(dir, 8, 4);
        o.worldFTileRotate = 0.5f;
        ApplyRotation(0, o.Width, o.Height, o.Angle);
        EXPECT_FLOAT_EQ(o.Angle, 0.5f);
        const PfDoubleSprite s = PfDoubleSpriteState(o.CurrentSprite);
        const float upright[8] = {0, 0, 8, 0, 8, 4, 0, 4};
        for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(s.corners[k], upright[k]) << size[0] << "x" << size[1];
    }
}

struct SimSteering : ::testing::Test {
    void Keys(std::initializer_list<int32_t> held) {
        for (int32_t k : {0xCB, 0xCD, 0xC8, 0xD0}) PfDoubleSetKey(k, false);
        for (int32_t k : held) PfDoubleSetKey(k, true);
        PfKeyboardRead();
    }
};

TEST_F(SimSteering, ArrowKeysSetTheDirectionRightAndDownWin) {
    struct Case {
        std::initializer_list<int32_t> keys;
        int8_t active;
        float h, v;
    } cases[] = {
        {{}, 1, 0, 0},
        {{0xCB}, 1, -1, 0},
        {{0xCD}, 1, 1, 0},
        {{0xCB, 0xCD}, 1, 1, 0},
        {{0xC8}, 1, 0, -1},
        {{0xD0}, 1, 0, 1},
        {{0xC8, 0xD0}, 1, 0, 1},
        {{0xCB, 0xC8}, 1, -1, -1},
        {{0xCD, 0xD0}, -1, 0, 0},  // hidden by flicker: keys ignored, stands still
    };
    for (const Case& c : cases) {
        FreshWorld(1);
        WorldObject& o = Place(0, "ROCK", 100, 100);
        o.worldFTilePlayerID = 1;
        o.worldFTileMoveH = 0.5f;  // whatever the descriptor said is overwritten
        o.worldFTileMoveV = 0.5f;
        o.IsActive = c.active;
        Keys(c.keys);
        SteerObject(0);
        EXPECT_FLOAT_EQ(o.worldFTileMoveH, c.h);
        EXPECT_FLOAT_EQ(o.worldFTileMoveV, c.v);
    }
}

TEST_F(SimSteering, JoystickSteersOnlyWhenFlaggedAndPresent) {
    struct Case {
        bool present;
        int8_t flag;
        float h, v;
    } cases[] = {{true, 1, -1, 1}, {false, 1, 1, 0}, {true, 0, 1, 0}};
    for (const Case& c : cases) {
        FreshWorld(1);
        WorldObject& o = Place(0, "ROCK", 100, 100);
        o.worldFTilePlayerID = 1;
        o.worldFTileUseJoyStick = c.flag;
        Program.JoystickPresent = c.present ? 1 : 0;
        PfDoubleSetJoystick(c.present, -1, 1);
        PfJoystickRead();
        Keys({0xCD});
        SteerObject(0);
        EXPECT_FLOAT_EQ(o.worldFTileMoveH, c.h) << c.present << int(c.flag);
        EXPECT_FLOAT_EQ(o.worldFTileMoveV, c.v) << c.present << int(c.flag);
    }
}

TEST_F(SimSteering, DynamicScrollKeepsThePlayerInPlaceOnTheScreen) {
    FreshWorld(3);
    World.DYNAMICSCROLL = 1;
    WorldObject& p = Place(0, "ROCK", 100, 100);
    p.worldFTilePlayerID = 1;
    p.VeloX = 4;
    Keys({0xCD});
    Pass();
    EXPECT_FLOAT_EQ(p.MapX, 104);
    EXPECT_FLOAT_EQ(Level.MatrixOffsetX, -4);
    EXPECT_FLOAT_EQ(p.MapX + Level.MatrixOffsetX, 100);

    // Two players: both steps go into the offset. The second steps on a WALKRIGHT that
    // holds its vertical axis, which then moves neither it nor the view.
    EndFrame();
    WorldObject& q = Place(1, "ROCK", 300, 100);
    q.worldFTilePlayerID = 2;
    q.VeloX = 2;
    q.VeloY = 3;
    q.worldFTileCollision = 2;
    Place(2, "WALKRIGHT", 320, 120).IsInScreen = 1;
    World.Objects[2].worldFTileTransport = 1;
    List(2);
    Keys({0xCD, 0xD0});
    Pass();
    EXPECT_FLOAT_EQ(q.MapX, 302);
    EXPECT_FLOAT_EQ(q.MapY, 100);
    EXPECT_FLOAT_EQ(Level.MatrixOffsetX, -4 - 4 - 2);
    EXPECT_FLOAT_EQ(Level.MatrixOffsetY, -1);  // only the first player's step down
}

}  // namespace
