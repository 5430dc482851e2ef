// The collision broad phase changes nothing: seeded worlds of every kind of object run
// for 1,000 frames with the plain scan and with the broad phase and must end in the same
// object table, field for field, with the same random draws. The worlds also drive the
// broad phase through its less common paths: boxes of many sizes (several grid levels),
// shots placed far from where they were filed, objects that flicker or come into the
// screen in the middle of a pass, a view scrolled so far between passes that a whole crowd
// enters at once (more boxes outside their cells than the overflow list may hold), and
// objects whose predicted box lies far outside the world.
#include "test_sim_world.h"

#include "pf_input.h"

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

using namespace simtest;

namespace {

struct WorldConfig {
    uint32_t seed;
    int32_t objects;
    float extent;  // objects are spread over [-extent/8, extent] on both axes
    const char* what;
    float scrollJump = 0;  // every 50 frames the view jumps this far, back and forth
    bool farSeers = false;  // two objects stand still predicting a step far outside the world
};

void PrintTo(const WorldConfig& c, std::ostream* os) { *os << c.what << " world, seed " << c.seed; }

void BuildWorld(const WorldConfig& config, const TempDir& dir) {
    FreshWorld(config.objects);
    // Frame sprites for the animated kinds; one of them released, as a frame whose
    // sprite is gone.
    int32_t frames[6];
    for (int32_t& f : frames) f = MakeSprite(dir, 4, 4);
    PfSpriteFree(frames[5]);
    ScreenWidth = 800;
    ScreenHeight = 600;
    DYNAMICSCROLL = 1;
    std::mt19937 rng(config.seed);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Half-pixel positions and sizes so that rounding ties come up.
    auto coord = [&]() { return std::floor(uni(-config.extent / 8, config.extent) * 2) / 2; };
    auto size = [&]() {
        const float sizes[] = {6, 8, 16, 24, 31.5f, 32, 48, 0.5f};
        return sizes[pick(8)];
    };
    auto sign = [&]() { return static_cast<float>(pick(3) - 1); };
    const char* transports[] = {"WALKDOWN", "WALKUP", "WALKLEFT", "WALKRIGHT"};

    for (int32_t i = 0; i < config.objects; ++i) {
        int kind = (i == 5 || i == 150) ? 100 : pick(15);
        if (config.farSeers && (i == 7 || i == 77)) kind = 101;
        WorldObject& o = Place(i, "WALL", coord(), coord(), size(), size());
        o.worldFTileVELO = 0;  // walls and other fixtures do not run the collision pass
        o.TransparencyStart = 255;
        o.worldFTileTransparency = 255;
        bool listed = true, mover = false;
        switch (kind) {
            case 0:
                break;
            case 1:
                o.worldFTileIDString = "TRANSVEGI";
                o.worldFTileTouchTransparency = 90;
                break;
            case 2:
                o.worldFTileIDString = transports[pick(4)];
                o.worldFTileTransport = 1;
                break;
            case 3:
                o.worldFTileIDString = "LIGHTBLUE";
                mover = true;
                break;
            case 4:
                o.worldFTileIDString = pick(2) ? "BASEWANZE" : "YELLOWSPIDER";
                mover = true;
                break;
            case 5:  // runs the pass, but nobody can hit it
                o.worldFTileIDString = "YELLOWSPIDER";
                mover = true;
                listed = false;
                o.worldFTileCollision = 2;
                break;
            case 6:  // movement logic with directional frames of changing size
                o.worldFTileIDString = "BUG";
                mover = true;
                o.worldFTileUseMoveLogic = 1;
                o.animContainer = "BUG";
                o.animTimer = 20 + pick(40);
                o.AnimFrame = 1;
                o.AnimFramesRight = o.AnimFramesLeft = 3;
                o.AnimFramesUp = 2;
                o.AnimFramesDown = pick(2) ? 2 : 0;
                for (int f = 1; f <= 3; ++f) {
                    o.RightSprites[f] = o.LeftSprites[f] = o.UpSprites[f] = frames[f - 1];
                    o.DownSprites[f] = f == 2 ? 0 : frames[f + 2];  // a missing and a freed frame
                    o.RightWidths[f] = o.LeftWidths[f] = o.UpWidths[f] = o.DownWidths[f] = 8 * f;
                    o.RightHeights[f] = o.LeftHeights[f] = o.UpHeights[f] = o.DownHeights[f] = 40 - 8 * f;
                }
                break;
            case 7:
                o.worldFTileIDString = "FLICK";
                mover = true;
                o.worldFTileFlire = uni(0.3f, 3.0f);
                break;
            case 8:
                o.worldFTileIDString = "DRONE";
                mover = true;
                o.AI = 1;
                o.worldFTileFollowObject = pick(2);
                o.worldFTileFollow = "LIGHTBLUE";
                break;
            case 9:
                o.worldFTileIDString = "DEFAULTROTOR";
                o.worldFTileTouchRotate = 1;
                o.worldFTileRotate = 0.05f;
                o.animContainer = "SPIN";  // a default animation that resizes it
                o.animAutoPlay = 1;
                o.animTimer = 50;
                o.AnimFramesDefault = 2;
                o.DefaultSprites[1] = frames[0];
                o.DefaultSprites[2] = frames[4];
                o.DefaultWidths[1] = o.DefaultHeights[1] = 20;
                o.DefaultWidths[2] = o.DefaultHeights[2] = 60;
                break;
            case 10:
                o.worldFTileIDString = "HUNTER";
                mover = true;
                o.worldFTileFollowObject = 1;
                o.worldFTileFollow = "LIGHTBLUE";
                break;
            case 11:
                o.worldFTileIDString = "JUMPER";
                mover = true;
                o.worldFTileRandomMove = static_cast<int8_t>(pick(9) - 1);
                break;
            case 12:
                o.worldFTileIDString = "NEST";
                o.useWeapon = pick(2) ? "GREENFIREFLY" : "WATERPIXEL";
                listed = pick(2) == 1;
                break;
            case 13:
            case 14:  // pool objects: fly off and retire, or live out their time
                o.worldFTileIDString = pick(2) ? "GREENFIREFLY" : "WATERPIXEL";
                mover = true;
                o.Width = o.Height = 6;
                o.worldFTileLifeTime = o.worldFTileIDString == "WATERPIXEL" ? 4 + pick(6) : 0;
                o.worldFTileTimerMS = 30;
                break;
            case 100:
                o.worldFTileIDString = "PLAYER";
                mover = true;
                o.worldFTilePlayerID = i;
                break;
            case 101:  // waits for its movement logic to switch, then leaps away
                o.worldFTileIDString = "FARSEER";
                o.worldFTileUseMoveLogic = 1;
                o.worldFTileRandomMove = -1;
                o.MapX = 100;
                o.MapY = 100;
                break;
        }
        if (kind == 101) {
            o.worldFTileMoveH = 1;
            o.worldFTileMoveV = -1;
            o.VeloX = 4.0e6f;
            o.VeloY = 3.0e6f;
            o.worldFTileVELO = 1;
        } else if (mover) {
            o.worldFTileMoveH = sign() * uni(0.5f, 1.5f);
            o.worldFTileMoveV = sign();
            o.VeloX = uni(0.5f, 4.0f);
            o.VeloY = uni(0.5f, 4.0f);
            o.worldFTileVELO = 1;
            // Some movers neither run the pass nor can be hit.
            if (kind != 5 && pick(5) == 0) listed = false;
        }
        if (listed) List(i);
        // A listed wall whose collision was switched off afterwards.
        if (kind == 0 && pick(10) == 0) o.worldFTileCollision = 0;

        // The snapshot is taken at creation, before hiding at start.
        ObjectSnapshot& s = Snapshots[static_cast<size_t>(i)];
        s.worldFTileIDString = o.worldFTileIDString;
        s.IsActive = o.IsActive;
        s.worldFTileCollision = o.worldFTileCollision;
        s.Transparency = 255;
        s.worldFTileMoveH = o.worldFTileMoveH;
        s.worldFTileMoveV = o.worldFTileMoveV;
        s.VeloX = o.VeloX;
        s.VeloY = o.VeloY;
        s.worldFTileVELO = o.worldFTileVELO;
        s.worldFTileRotate = o.worldFTileRotate;
        s.useWeapon = o.useWeapon;
        s.worldFTileLifeTime = o.worldFTileLifeTime;
        s.worldFTileTimerMS = o.worldFTileTimerMS;
        if (kind == 13 || kind == 14) o.IsActive = 0;
    }
}

struct RunResult {
    std::vector<WorldObject> objects;
    float offsetX = 0, offsetY = 0;
    int32_t nextDraw = 0;
    int64_t contacts = 0, shots = 0, hidden = 0, offScreen = 0;
};

RunResult RunWorld(const WorldConfig& config, int8_t broad) {
    TempDir dir;
    PfRandomSeed(config.seed);
    BuildWorld(config, dir);
    UseBroadPhase = broad;
    RunResult result;
    for (int32_t frame = 0; frame < 1000; ++frame) {
        const int32_t phase = (frame / 40) % 5;
        PfDoubleSetKey(0xCD, phase == 0 || phase == 4);
        PfDoubleSetKey(0xCB, phase == 1 || phase == 4);
        PfDoubleSetKey(0xD0, phase == 2);
        PfDoubleSetKey(0xC8, phase == 3);
        PfKeyboardRead();
        PfDoubleAdvanceClock(16);
        if (config.scrollJump != 0 && frame % 50 == 49)
            MatrixOffsetX += (frame / 50 % 2 == 0 ? -1.0f : 1.0f) * config.scrollJump;
        Pass();
        for (const WorldObject& o : Objects) {
            result.contacts += (o.CanMoveH == 0) + (o.CanMoveV == 0);
            result.shots += o.HasLiveShot != 0;
            result.hidden += o.IsActive == -1;
            result.offScreen += o.IsActive != 0 && o.IsInScreen == 0;
        }
        EndFrame();
    }
    result.objects = Objects;
    result.offsetX = MatrixOffsetX;
    result.offsetY = MatrixOffsetY;
    result.nextDraw = PfRandom(INT32_MAX);
    UseBroadPhase = 1;
    return result;
}

template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every numeric field (floats bit for bit) and every text of two records.
std::string Differences(const WorldObject& a, const WorldObject& b) {
    std::ostringstream out;
#define SIM_FIELD(f) \
    if (!SameBits(a.f, b.f)) out << " " #f;
    SIM_FIELD(CurrentSprite) SIM_FIELD(DefaultImages) SIM_FIELD(RightImages) SIM_FIELD(LeftImages)
    SIM_FIELD(UpImages) SIM_FIELD(DownImages) SIM_FIELD(DefaultSprites) SIM_FIELD(RightSprites)
    SIM_FIELD(LeftSprites) SIM_FIELD(UpSprites) SIM_FIELD(DownSprites) SIM_FIELD(RightWidths)
    SIM_FIELD(RightHeights) SIM_FIELD(LeftWidths) SIM_FIELD(LeftHeights) SIM_FIELD(UpWidths)
    SIM_FIELD(UpHeights) SIM_FIELD(DownWidths) SIM_FIELD(DownHeights) SIM_FIELD(DefaultHeights)
    SIM_FIELD(DefaultWidths) SIM_FIELD(IsFullyInScreen) SIM_FIELD(AnimFrame) SIM_FIELD(AnimFramesDefault)
    SIM_FIELD(AnimFramesRight) SIM_FIELD(AnimFramesLeft) SIM_FIELD(AnimFramesUp) SIM_FIELD(AnimFramesDown)
    SIM_FIELD(MaxAnimFrames) SIM_FIELD(AnimLastStep) SIM_FIELD(animTimer) SIM_FIELD(animAutoPlay)
    SIM_FIELD(MapX) SIM_FIELD(MapY) SIM_FIELD(worldFTileCollision) SIM_FIELD(Width) SIM_FIELD(Height)
    SIM_FIELD(worldFTileRotate) SIM_FIELD(worldFTileTransparency) SIM_FIELD(TransparencyStart)
    SIM_FIELD(worldFTileTouchTransparency) SIM_FIELD(worldFTilePlayerID) SIM_FIELD(worldFStretch)
    SIM_FIELD(Angle) SIM_FIELD(worldFTileVELO) SIM_FIELD(VeloY) SIM_FIELD(VeloX) SIM_FIELD(IsActive)
    SIM_FIELD(worldFTileFollowObject) SIM_FIELD(worldFTileMoveH) SIM_FIELD(worldFTileMoveV)
    SIM_FIELD(worldFTileUseMoveLogic) SIM_FIELD(worldFTileUseKeyboard) SIM_FIELD(worldFTileUseJoyStick)
    SIM_FIELD(worldFTileTouchRotate) SIM_FIELD(worldFTileTransport) SIM_FIELD(worldFTileFadeIn)
    SIM_FIELD(worldFTileFadeInStep) SIM_FIELD(worldFTileFlire) SIM_FIELD(CanMoveH) SIM_FIELD(CanMoveV)
    SIM_FIELD(worldFTileRandomMove) SIM_FIELD(worldFTileLifeTime) SIM_FIELD(worldFTileTimerMS)
    SIM_FIELD(LifeTimeStamp) SIM_FIELD(worldFTileHideOnStart) SIM_FIELD(HasLiveShot) SIM_FIELD(OwnerIndex)
    SIM_FIELD(AI) SIM_FIELD(worldFTileIsMirror) SIM_FIELD(SoundIndex) SIM_FIELD(worldFTileSoundDuration)
    SIM_FIELD(SoundStartTime) SIM_FIELD(worldFTileSoundVolume) SIM_FIELD(IsInScreen)
#undef SIM_FIELD
#define SIM_TEXT(f) \
    if (a.f != b.f) out << " " #f;
    SIM_TEXT(ObjectFile) SIM_TEXT(animContainer) SIM_TEXT(worldFTileFollow) SIM_TEXT(worldFTileIDString)
    SIM_TEXT(useWeapon) SIM_TEXT(postEFFECT) SIM_TEXT(worldFTileMirrorAt) SIM_TEXT(worldFTileSoundFile)
#undef SIM_TEXT
    return out.str();
}

struct SimBroadPhaseDifferential : ::testing::TestWithParam<WorldConfig> {};

TEST_P(SimBroadPhaseDifferential, SameTableAfterAThousandFrames) {
    const WorldConfig& config = GetParam();
    const RunResult plain = RunWorld(config, 0);
    const RunResult broad = RunWorld(config, 1);

    // The world must really exercise the pass: contacts, shots, flicker, leaving the screen.
    EXPECT_GT(plain.contacts, 1000);
    EXPECT_GT(plain.shots, 100);
    EXPECT_GT(plain.hidden, 100);
    EXPECT_GT(plain.offScreen, 100);

    EXPECT_EQ(plain.contacts, broad.contacts);
    EXPECT_EQ(plain.nextDraw, broad.nextDraw) << "the random draws differ";
    EXPECT_TRUE(SameBits(plain.offsetX, broad.offsetX) && SameBits(plain.offsetY, broad.offsetY));
    ASSERT_EQ(plain.objects.size(), broad.objects.size());
    int differing = 0;
    for (size_t i = 0; i < plain.objects.size(); ++i) {
        const std::string diff = Differences(plain.objects[i], broad.objects[i]);
        if (!diff.empty() && ++differing <= 5) ADD_FAILURE() << "object " << i << " differs in" << diff;
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, SimBroadPhaseDifferential,
    ::testing::Values(WorldConfig{11, 320, 1400, "Spread"}, WorldConfig{2024, 300, 1000, "Medium"},
                      WorldConfig{7, 250, 500, "Crowded"}, WorldConfig{99, 400, 2400, "Scrolled", 900, true}),
    [](const ::testing::TestParamInfo<WorldConfig>& info) { return std::string(info.param.what); });

// The grids must follow changes made between passes and from outside an update: a wall
// moved into the way between frames, and a table replaced by the next test case.
TEST(SimBroadPhase, ChangesBetweenPassesAreSeen) {
    FreshWorld(3);
    WorldObject& m = Place(1, "BASEWANZE", 100, 100);
    m.worldFTileMoveH = 1;
    m.worldFTileRandomMove = -1;
    m.worldFTileCollision = 1;
    Place(2, "WALL", 500, 400).worldFTileVELO = 0;
    List(2);
    Pass();
    EXPECT_FLOAT_EQ(m.MapX, 101);
    EndFrame();
    Objects[2].MapX = 130;  // moved by something outside the simulation
    Objects[2].MapY = 100;
    Pass();
    EXPECT_FLOAT_EQ(m.MapX, 101);
    EXPECT_EQ(m.CanMoveH, 0);

    // Moved in the middle of a pass by code outside the simulation, which says so.
    FreshWorld(3);
    WorldObject& n = Place(1, "BASEWANZE", 100, 100);
    n.worldFTileMoveH = 1;
    n.worldFTileRandomMove = -1;
    n.worldFTileCollision = 1;
    Place(2, "WALL", 500, 400).worldFTileVELO = 0;
    Objects[2].IsInScreen = 1;
    List(2);
    UpdateObject(0);
    Objects[2].MapX = 130;
    Objects[2].MapY = 100;
    BroadPhaseInvalidate();
    UpdateObject(1);
    EXPECT_EQ(n.CanMoveH, 0);
}

// During a pass a box that moves stays filed in its cell while it stays within a margin
// around it. A box that has just strayed over the cell's edge, one way or the other, must
// still be found by a mover next to it: 16-pixel boxes give 32-pixel cells, and a 32-pixel
// box steps 4 pixels across a cell boundary before a later mover reaches it.
TEST(SimBroadPhase, BoxesThatStrayOverTheirCellsEdgeAreStillFound) {
    struct Case {
        const char* what;
        float strayFrom, step;  // the stray's x and its step
        float moverX;           // the mover's x: just past the stray's new edge
    };
    const Case cases[] = {
        {"to the right", 56, 4, 95},  // filed at 60 in the cell [32, 64), moves on to 64
        {"to the left", 102, -4, 80},  // filed at 98 in the cell [96, 128), moves on to 94
    };
    for (const Case& c : cases) {
        for (int8_t broad : {0, 1}) {
            FreshWorld(4);
            Place(0, "WALL", 0, 100, 16, 16).worldFTileVELO = 0;
            WorldObject& stray = Place(1, "BUG", c.strayFrom, 100, 32, 32);
            stray.worldFTileMoveH = 1;
            stray.VeloX = c.step;
            stray.worldFTileRandomMove = -1;
            WorldObject& mover = Place(2, "BUG", c.moverX, 100, 16, 16);
            mover.worldFTileMoveV = 1;
            mover.worldFTileRandomMove = -1;
            Place(3, "WALL", 300, 300, 16, 16).worldFTileVELO = 0;
            for (int32_t k = 0; k < 4; ++k) {
                Objects[static_cast<size_t>(k)].IsInScreen = 1;
                List(k);
            }
            UseBroadPhase = broad;
            Pass();
            EXPECT_FLOAT_EQ(stray.MapX, c.strayFrom + c.step) << c.what;
            EXPECT_EQ(mover.CanMoveV, 0) << c.what << (broad ? ", broad phase" : ", plain scan");
        }
    }
    UseBroadPhase = 1;
}

TEST(SimBroadPhase, HugeEmptyAndInvertedBoxesAndRepeatedEntriesMatchThePlainScan) {
    // Boxes spanning many cells, zero and negative sizes, far-off coordinates and an
    // object listed twice all meet one mover; both scans must react identically.
    auto build = [] {
        FreshWorld(8);
        WorldObject& m = Place(0, "BUG", 100, 100, 40, 40);
        m.worldFTileMoveH = 1;
        m.worldFTileMoveV = 1;
        m.worldFTileRandomMove = -1;
        m.worldFTileCollision = 2;
        Place(1, "WALL", -1e6f, -1e6f, 3e6f, 3e6f);
        Place(2, "WALL", 120, 120, 0, 0);
        Place(3, "WALL", 160, 160, -30, -30);
        Place(4, "WALL", 3e9f, 3e9f, 1, 1);
        Place(5, "WALL", 135, 100, 10, 10);
        Place(6, "WALL", std::nanf(""), 100, 10, 10);
        for (int32_t k = 1; k <= 6; ++k) {
            Objects[static_cast<size_t>(k)].IsInScreen = 1;
            Objects[static_cast<size_t>(k)].worldFTileVELO = 0;
            List(k);
        }
        List(5);
        PfRandomSeed(3);
    };
    std::vector<int32_t> draws;
    for (int8_t broad : {0, 1}) {
        build();
        UseBroadPhase = broad;
        for (int f = 0; f < 3; ++f) {
            // Later indices keep the on-screen flag set above for the mover's pass.
            UpdateObject(0);
            EndFrame();
        }
        draws.push_back(PfRandom(INT32_MAX));
        draws.push_back(static_cast<int32_t>(Objects[0].MapX * 4));
    }
    UseBroadPhase = 1;
    EXPECT_EQ(draws[0], draws[2]);
    EXPECT_EQ(draws[1], draws[3]);
}

}  // namespace
