// Movement and the collision pass: random turns, movement logic, directional animation,
// the contact rule, which list entries can be hit, predicted boxes, and the traced
// example of a LIGHTBLUE one pixel short of a wall.
#include "test_sim_world.h"

#include "movement.h"

using namespace simtest;

namespace {

TEST(SimMove, RandomTurnFollowsTheDrawAndNeverStartsAnAxis) {
    const TurnCase cases[] = {
        {0, 1, 1, 1, -1, 1},       {0, 1, -1, 1, -1, 1},      {0, 2, -1, 0, 1, 0}, {0, 2, 1, 0, 1, 0},
        {0, 3, 0, -1, 0, 1},       {0, 3, 0, 1, 0, 1},        {0, 4, 0, 1, 0, -1}, {0, 4, 1, -1, 1, -1},
        {0, 0, 1, 1, 1, 1},        {0, 5, -1, -1, -1, -1},    {0, 1, 0, 0, 0, 0},  {0, 4, 0, 0, 0, 0},
        {9, 1, 2.5f, 0, -2.5f, 0},  // the magnitude is kept; the draw runs over 0..9
        {9, 9, 1, 1, 1, 1},        {2, 2, -0.5f, 0, 0.5f, 0},
    };
    for (const TurnCase& c : cases) {
        WorldObject& o = RockBeforeTurn(c);
        SeedFor({{c.range != 0 ? c.range : 5, c.r}});
        MoveObject(0);
        EXPECT_FLOAT_EQ(o.worldFTileMoveH, c.h1) << int(c.range) << " r " << c.r;
        EXPECT_FLOAT_EQ(o.worldFTileMoveV, c.v1) << int(c.range) << " r " << c.r;
        // The move follows the turned factors.
        EXPECT_FLOAT_EQ(o.MapX, 100 + c.h1);
        EXPECT_FLOAT_EQ(o.MapY, 100 + c.v1);
    }
}

TEST(SimMove, NegativeRangeNeverTurnsAndStillObjectsNeverMove) {
    FreshWorld(2);
    WorldObject& a = Place(0, "ROCK", 100, 100);
    a.worldFTileRandomMove = -3;
    a.worldFTileMoveH = 1;
    a.worldFTileMoveV = -1;
    WorldObject& b = Place(1, "ROCK", 200, 200);
    for (int f = 0; f < 50; ++f) {
        Pass();
        EndFrame();
    }
    EXPECT_FLOAT_EQ(a.worldFTileMoveH, 1);
    EXPECT_FLOAT_EQ(a.worldFTileMoveV, -1);
    EXPECT_FLOAT_EQ(a.MapX, 150);
    EXPECT_FLOAT_EQ(a.MapY, 50);
    EXPECT_FLOAT_EQ(b.MapX, 200);
    EXPECT_FLOAT_EQ(b.MapY, 200);
}

TEST(SimMove, MovementLogicSwitchesAxesOnDrawsOneAndTwo) {
    struct Case {
        int32_t logic, r, logicAfter;
        float dx, dy;
    } cases[] = {
        {1, 0, 1, 0, 0},   {1, 1, 23, 1, 0},  {1, 2, 24, 0, 1},  {23, 50, 23, 1, 0},
        {24, 2, 24, 0, 1}, {23, 2, 24, 0, 1}, {24, 1, 23, 1, 0}, {-5, 3, -5, 0, 0},
    };
    for (const Case& c : cases) {
        FreshWorld(1);
        WorldObject& o = Place(0, "ROCK", 100, 100);
        o.worldFTileUseMoveLogic = c.logic;
        o.worldFTileMoveH = 1;
        o.worldFTileMoveV = 1;
        SeedFor({{5, 0}, {100, c.r}});
        MoveObject(0);
        EXPECT_EQ(o.worldFTileUseMoveLogic, c.logicAfter) << c.logic << " r " << c.r;
        EXPECT_FLOAT_EQ(o.MapX, 100 + c.dx) << c.logic << " r " << c.r;
        EXPECT_FLOAT_EQ(o.MapY, 100 + c.dy) << c.logic << " r " << c.r;
    }
}

TEST(SimMove, PlayerNeitherTurnsNorUsesMovementLogicNorDraws) {
    FreshWorld(1);
    WorldObject& o = Place(0, "ROCK", 100, 100);
    o.worldFTilePlayerID = 1;
    o.worldFTileUseMoveLogic = 1;
    o.worldFTileMoveH = 1;
    o.worldFTileMoveV = -1;
    PfRandomSeed(77);
    MoveObject(0);
    EXPECT_FLOAT_EQ(o.MapX, 101);
    EXPECT_FLOAT_EQ(o.MapY, 99);
    EXPECT_EQ(o.worldFTileUseMoveLogic, 1);
    const int32_t next = PfRandom(1000000);
    EXPECT_EQ(next, DrawAfter(77, {}, 1000000)) << "no draw";
}

struct SimDirectionalAnimation : ::testing::Test {
    void SetUp() override {
        FreshWorld(1);
        WorldObject& o = Place(0, "ROCK", 100, 100);
        o.animContainer = "WALK";
        o.animTimer = 10;
        o.CurrentSprite = 99;
        o.AnimFramesRight = 2;
        o.AnimFramesLeft = 3;
        o.AnimFramesUp = 2;
        o.AnimFramesDown = 1;
        S.Reset();
        ObjectFrames& frames = OwnFrames(o);
        for (int f = 1; f <= 3; ++f) {
            frames.RightSprites[f] = S(20 + f);
            frames.LeftSprites[f] = S(30 + f);
            frames.UpSprites[f] = S(40 + f);
            frames.DownSprites[f] = S(50 + f);
            frames.RightWidths[f] = frames.LeftWidths[f] = frames.UpWidths[f] = frames.DownWidths[f] = 7 * f;
            frames.RightHeights[f] = frames.LeftHeights[f] = frames.UpHeights[f] = frames.DownHeights[f] = 9 * f;
        }
        PfDoubleSetClock(100);
    }
    // The sprite a table code stands for; 99 is the sprite shown before any step.
    int32_t Sprite(int32_t code) { return code == 99 ? 99 : S(code); }
    SpriteCodes S;
};

TEST_F(SimDirectionalAnimation, RoundedFactorChoosesTheListAndFramesAreShared) {
    struct Case {
        bool horizontal;
        float factor;
        int32_t frame0, frame, sprite;
    } cases[] = {
        {true, 1, 1, 2, 22},    {true, 1, 2, 1, 21},    {true, -1, 1, 2, 32},   {true, -1, 3, 1, 31},
        {true, 0.6f, 1, 2, 22}, {true, 0.5f, 1, 1, 99}, {true, 1.5f, 1, 1, 99}, {true, -0.5f, 1, 1, 99},
        {false, 1, 1, 1, 51},   {false, -1, 1, 2, 42},  {false, 1, 3, 1, 51},   {false, 2.5f, 1, 1, 99},
    };
    for (const Case& c : cases) {
        SetUp();
        WorldObject& o = World.Objects[0];
        o.AnimFrame = c.frame0;
        if (c.horizontal) {
            o.worldFTileMoveH = c.factor;
            StepHorizontalAnimation(0);
        } else {
            o.worldFTileMoveV = c.factor;
            StepVerticalAnimation(0);
        }
        EXPECT_EQ(o.AnimFrame, c.frame) << c.horizontal << " " << c.factor;
        EXPECT_EQ(o.CurrentSprite, Sprite(c.sprite)) << c.horizontal << " " << c.factor;
        EXPECT_EQ(o.AnimLastStep, 100) << "the timer restarts even without a frame change";
        if (c.sprite != 99) {
            EXPECT_FLOAT_EQ(o.Width, 7.0f * static_cast<float>(c.frame));
        }
    }
}

TEST_F(SimDirectionalAnimation, OnlyMovementLogicObjectsPlayThem) {
    for (int32_t logic : {0, 23}) {
        SetUp();
        WorldObject& o = World.Objects[0];
        o.AnimFrame = 1;
        o.worldFTileMoveH = 1;
        o.worldFTileUseMoveLogic = logic;
        SeedFor({{5, 0}, {100, 50}});
        MoveObject(0);
        EXPECT_EQ(o.CurrentSprite, Sprite(logic == 23 ? 22 : 99)) << logic;
    }
}

TEST(SimContact, BoxesMustOverlapWithPositiveArea) {
    struct Case {
        int32_t x2, y2, w2, h2;
        bool contact;
    } cases[] = {
        {31, 0, 32, 32, true},   {32, 0, 32, 32, false}, {-31, 0, 32, 32, true},
        {-32, 0, 32, 32, false}, {0, 31, 32, 32, true},  {0, 32, 32, 32, false},
        {32, 32, 32, 32, false}, {31, 31, 32, 32, true}, {0, -32, 32, 32, false},
    };
    for (const Case& c : cases) {
        FreshWorld(2);
        WorldObject& m = Place(0, "BASEWANZE", 0, 0);
        m.worldFTileMoveH = 1;  // moving along x only
        Place(1, "WALL", 0, 0);
        TestContact(0, 0, 32, 32, c.x2, c.y2, c.w2, c.h2, 0, 1);
        EXPECT_EQ(m.CanMoveH, c.contact ? 0 : 1) << c.x2 << "," << c.y2;
        EXPECT_EQ(m.CanMoveV, 1) << "an axis the mover does not move along stays free";
    }
    // Sums at the edge of the integer range neither wrap nor trap.
    TestContact(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 1);
    TestContact(INT32_MIN, 0, INT32_MIN, 0, INT32_MAX, 0, INT32_MAX, 0, 0, 1);
}

// The broad phase and the plain scan must agree on every case of the collision pass.
struct SimCollisionPass : ::testing::TestWithParam<int> {
    void SetUp() override {
        FreshWorld(4);
        UseBroadPhase = static_cast<int8_t>(GetParam());
    }
    void TearDown() override { UseBroadPhase = 1; }
    // A BASEWANZE at (100, 100) stepping 2 pixels right, which never turns at random.
    WorldObject& Mover(int32_t i) {
        WorldObject& m = Place(i, "BASEWANZE", 100, 100);
        m.worldFTileMoveH = 1;
        m.VeloX = 2;
        m.worldFTileRandomMove = -1;
        m.worldFTileCollision = 1;
        return m;
    }
};

TEST_P(SimCollisionPass, OnlyListedLiveOnScreenCollidableOthersAreHit) {
    struct Case {
        const char* what;
        int8_t active, collision, staleInScreen;
        bool listed, contact;
    } cases[] = {
        {"live wall", 1, 1, 1, true, true},
        {"hidden by flicker", -1, 1, 1, true, false},
        {"inactive", 0, 1, 1, true, false},
        {"off the screen at its last update", 1, 1, 0, true, false},
        {"collision switched off", 1, 0, 1, true, false},
        {"collision 2, not listed", 1, 2, 1, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Mover(1);
        // The wall comes after the mover, so the mover sees its flags as left by the
        // previous frame.
        WorldObject& wall = Place(2, "WALL", 133, 100);
        if (c.listed) List(2);
        wall.worldFTileCollision = c.collision;
        wall.IsActive = c.active;
        wall.IsInScreen = c.staleInScreen;
        List(1);  // the mover itself is listed too, and never hits itself
        Pass();
        EXPECT_FLOAT_EQ(World.Objects[1].MapX, c.contact ? 100 : 102) << c.what;
        EXPECT_EQ(World.Objects[1].CanMoveH, c.contact ? 0 : 1) << c.what;
    }
}

TEST_P(SimCollisionPass, EntriesBeyondTheStoredCountOrOutsideTheTableAreIgnored) {
    Mover(1);
    Place(2, "WALL", 133, 100).IsInScreen = 1;
    World.Objects[2].worldFTileCollision = 1;
    World.CollisionList = {-1, 1, 99999, 2};
    Level.CollisionCount = 3;  // the wall's entry is a leftover of an earlier level
    Pass();
    EXPECT_FLOAT_EQ(World.Objects[1].MapX, 102);
    EndFrame();
    Level.CollisionCount = 4;
    Pass();
    EXPECT_FLOAT_EQ(World.Objects[1].MapX, 102);
}

TEST_P(SimCollisionPass, LowerIndexThatMovedThisFrameIsHitAtItsNewPlace) {
    // Object 0 jumps 150 pixels left in its own update, then stands predicted another 150
    // further, right across the mover's next box.
    WorldObject& runner = Place(0, "WALL", 400, 100);
    runner.worldFTileMoveH = -1;
    runner.VeloX = 150;
    runner.worldFTileRandomMove = -1;
    runner.worldFTileVELO = 0;  // it does not run the pass itself
    List(0);
    Mover(1);
    Pass();
    EXPECT_FLOAT_EQ(runner.MapX, 250);
    EXPECT_EQ(World.Objects[1].CanMoveH, 0);
    EXPECT_FLOAT_EQ(World.Objects[1].MapX, 100);
}

TEST_P(SimCollisionPass, ShotFiredEarlierInTheFrameIsHit) {
    WorldObject& shooter = Place(0, "SHOOTER", 100, 100);
    shooter.useWeapon = "WATERPIXEL";
    WorldObject& mover = Mover(1);
    mover.MapX = 108;
    mover.MapY = 80;
    mover.worldFTileMoveH = 0;
    mover.worldFTileMoveV = 1;
    WorldObject& pixel = Place(2, "WATERPIXEL", 500, 400, 8, 8);
    pixel.IsActive = 0;
    pixel.IsInScreen = 1;
    List(2);
    World.Snapshots[0].worldFTileIDString = "WATERPIXEL";
    World.Snapshots[0].IsActive = 1;
    World.Snapshots[0].worldFTileCollision = 1;
    Pass();
    EXPECT_FLOAT_EQ(pixel.MapX, 104);
    EXPECT_EQ(pixel.IsActive, 1);
    EXPECT_FLOAT_EQ(mover.MapY, 80) << "the pixel placed by object 0 stops the mover";
}

TEST_P(SimCollisionPass, AiCandidatePredictsOneAxisAndStandsOnTheOther) {
    // The candidate stands at (200, 200), 20 x 20, heading right and down at 10 pixels.
    // Each probe touches exactly one of the four boxes it could be predicted at.
    struct Probe {
        float x, y;
    } probes[] = {{221, 200}, {200, 221}, {200, 200}, {221, 221}};
    struct Config {
        const char* what;
        int8_t ai, canH, canV;
        int touched;  // index of the probe it is hit by
    } configs[] = {
        {"AI moving horizontally: x predicted, y as it stands", 1, 1, 1, 0},
        {"AI held horizontally: y predicted", 1, 0, 1, 1},
        {"AI held on both axes: where it stands", 1, 0, 0, 2},
        {"no AI: both predicted", 0, 1, 1, 3},
    };
    for (const Config& c : configs) {
        for (int p = 0; p < 4; ++p) {
            SetUp();
            WorldObject& probe = Mover(1);
            probe.MapX = probes[p].x;
            probe.MapY = probes[p].y;
            probe.Width = probe.Height = 5;
            probe.worldFTileMoveH = 0;
            WorldObject& cand = Place(2, "WALL", 200, 200, 20, 20);
            cand.AI = c.ai;
            cand.worldFTileMoveH = 1;
            cand.worldFTileMoveV = 1;
            cand.VeloX = cand.VeloY = 10;
            cand.CanMoveH = c.canH;
            cand.CanMoveV = c.canV;
            cand.IsInScreen = 1;
            cand.worldFTileTouchTransparency = 77;
            List(2);
            Pass();
            const bool hit = World.Objects[2].worldFTileTransparency == 77.0f;
            EXPECT_EQ(hit, p == c.touched) << c.what << ", probe " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndBroad, SimCollisionPass, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& scan) {
                             return scan.param ? std::string("BroadPhase") : std::string("PlainScan");
                         });

// A LIGHTBLUE moving right at speed 2, one pixel short of a wall, in the frame after the
// level load. The wall comes first in the table, so its on-screen flag is up to date when
// the creature looks at it. Draws in that frame: the wall's random turn (0..5), the
// creature's reaction (0..10), then its random turn (0..5).
struct SimLightBlueTrace : ::testing::Test {
    void SetUp() override {
        FreshWorld(2);
        WorldObject& wall = Place(0, "WALL", 133, 100);
        wall.worldFTileVELO = 0;
        List(0);
        WorldObject& lb = Place(1, "LIGHTBLUE", 100, 100);
        lb.worldFTileMoveH = 1;
        lb.VeloX = 2;
        lb.worldFTileVELO = 2;
        List(1);
    }
};

TEST_F(SimLightBlueTrace, ReversedCreatureStandsOneFrameThenLeaves) {
    SeedFor({{5, 0}, {10, 8}, {5, 0}, {5, 0}, {5, 0}});
    const WorldObject& lb = World.Objects[1];
    Pass();
    EXPECT_EQ(lb.CanMoveH, 0);
    EXPECT_EQ(lb.CanMoveV, 1);
    EXPECT_FLOAT_EQ(lb.worldFTileMoveH, -1);
    EXPECT_FLOAT_EQ(lb.MapX, 100);
    EndFrame();
    EXPECT_EQ(lb.CanMoveH, 1);
    Pass();
    EXPECT_EQ(lb.CanMoveH, 1) << "no contact on the way back";
    EXPECT_FLOAT_EQ(lb.MapX, 98);
}

TEST_F(SimLightBlueTrace, CreatureThatDoesNotReverseFindsTheSameContactAgain) {
    SeedFor({{5, 0}, {10, 3}, {5, 0}, {5, 0}, {10, 2}, {5, 0}});
    const WorldObject& lb = World.Objects[1];
    for (int frame = 0; frame < 2; ++frame) {
        Pass();
        EXPECT_EQ(lb.CanMoveH, 0) << frame;
        EXPECT_FLOAT_EQ(lb.worldFTileMoveH, 1) << frame;
        EXPECT_FLOAT_EQ(lb.MapX, 100) << frame;
        EndFrame();
    }
}

}  // namespace
