// The collision broad phase changes nothing: seeded worlds of every kind of object run
// with the plain scan and with the broad phase and must agree after every frame's pass,
// field for field, and end with the same random draws. The worlds also drive the broad
// phase through its less common paths: boxes of many sizes (several grid levels), empty,
// inverted, half-pixel and million-pixel boxes, boxes reaching in from billions of pixels
// away, frames that grow a box past its level in the middle of a pass, shots placed far
// from where they were filed, objects that flicker or come into the screen in the middle
// of a pass, a view scrolled so far between passes that a whole crowd enters at once
// (more boxes outside their cells than the overflow list may hold), a view that visits a
// crowd at the edge of the integer range, objects whose predicted box lies far outside
// the world, and a level load that lists other objects in the same number. Every frame
// ends as the world frame ends it, and now and then one is paused.
#include "test_sim_world.h"

#include "end_of_frame.h"
#include "object_draw.h"
#include "pf_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <sstream>

using namespace simtest;

namespace {

struct WorldConfig {
    uint32_t seed;
    int32_t objects;
    float extent;  // objects are spread over [-extent/8, extent] on both axes
    const char* what;
    int32_t frames = 1000;
    float scrollJump = 0;   // every 50 frames the view jumps this far, back and forth
    bool farSeers = false;  // two objects stand still predicting a step far outside the world
    bool farView = false;   // every 60 frames the view spends 5 frames at a crowd near (2.1e9, -3e9)
    bool tiny = false;      // boxes of a few pixels: the smallest cells and slack, which a step crosses
};

void PrintTo(const WorldConfig& c, std::ostream* os) { *os << c.what << " world, seed " << c.seed; }

// Touch transparencies that mark the objects whose hits a run counts.
constexpr int32_t OddTouch = 91;     // odd-sized and far-reaching boxes
constexpr int32_t GrowerTouch = 92;  // boxes whose frames make them 3000 pixels long
constexpr int32_t FarTouch = 93;     // the crowd at the edge of the integer range

void BuildWorld(const WorldConfig& config, const TempDir& dir) {
    FreshWorld(config.objects);
    // Frame sprites for the animated kinds; one of them released, as a frame whose
    // sprite is gone.
    int32_t frames[6];
    for (int32_t& f : frames) f = MakeSprite(dir, 4, 4);
    PfSpriteFree(frames[5]);
    Program.ScreenWidth = 800;
    Program.ScreenHeight = 600;
    World.DYNAMICSCROLL = 1;
    std::mt19937 rng(config.seed);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Half-pixel positions and sizes so that rounding ties come up.
    auto coord = [&]() { return std::floor(uni(-config.extent / 8, config.extent) * 2) / 2; };
    auto size = [&]() {
        const float sizes[] = {6, 8, 16, 24, 31.5f, 32, 48, 0.5f};
        const float tinySizes[] = {1, 2, 4, 4, 8, 8, 16, 0.5f};
        return (config.tiny ? tinySizes : sizes)[pick(8)];
    };
    auto oddSize = [&]() {
        const float sizes[] = {0, -8, -30.5f, 0.5f, 31.5f, 12, 1e6f};
        return sizes[pick(7)];
    };
    auto far = [&]() {
        const float coords[] = {3e9f, -3e9f, 2e9f, -2e9f};
        return coords[pick(4)];
    };
    auto sign = [&]() { return static_cast<float>(pick(3) - 1); };
    const char* transports[] = {"WALKDOWN", "WALKUP", "WALKLEFT", "WALKRIGHT"};

    for (int32_t i = 0; i < config.objects; ++i) {
        int kind = (i == 5 || i == 150) ? 100 : pick(19);
        if (config.farSeers && (i == 7 || i == 77)) kind = 101;
        if (i == 9 || i == 40) kind = 102;
        if (config.farView && i >= config.objects - 8) kind = 103;
        WorldObject& o = Place(i, "WALL", coord(), coord(), size(), size());
        o.worldFTileVELO = 0;  // walls and other fixtures do not run the collision pass
        o.TransparencyStart = 255;
        o.worldFTileTransparency = 255;
        bool listed = true, mover = false;
        switch (kind) {
        case 0: break;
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
                ObjectFrames& own = OwnFrames(o);
                own.RightSprites[f] = own.LeftSprites[f] = own.UpSprites[f] = frames[f - 1];
                own.DownSprites[f] = f == 2 ? 0 : frames[f + 2];  // a missing and a freed frame
                own.RightWidths[f] = own.LeftWidths[f] = own.UpWidths[f] = own.DownWidths[f] = 8 * f;
                own.RightHeights[f] = own.LeftHeights[f] = own.UpHeights[f] = own.DownHeights[f] = 40 - 8 * f;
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
        case 9: {
            o.worldFTileIDString = "DEFAULTROTOR";
            o.worldFTileTouchRotate = 1;
            o.worldFTileRotate = 0.05f;
            o.animContainer = "SPIN";  // a default animation that resizes it
            o.animAutoPlay = 1;
            o.animTimer = 50;
            o.AnimFramesDefault = 2;
            ObjectFrames& own = OwnFrames(o);
            own.DefaultSprites[1] = frames[0];
            own.DefaultSprites[2] = frames[4];
            own.DefaultWidths[1] = own.DefaultHeights[1] = 20;
            own.DefaultWidths[2] = own.DefaultHeights[2] = 60;
            break;
        }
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
        case 15:
        case 16: {  // empty, inverted, half-pixel and million-pixel boxes, some far away
            o.worldFTileIDString = kind == 15 ? "ODDWALL" : "ODDMOVER";
            mover = kind == 16;
            o.worldFTileTouchTransparency = OddTouch;
            o.Width = oddSize();
            o.Height = oddSize();
            // A million pixels on one axis only, running either way from inside the
            // world, so the strip blocks a band instead of the whole world.
            if (o.Width == 1e6f) {
                if (o.Height == 1e6f) o.Height = 8;
                if (pick(2)) o.MapX -= 1e6f;
            } else if (o.Height == 1e6f && pick(2)) {
                o.MapY -= 1e6f;
            }
            if (pick(5) == 0) {
                const float where = far();
                (pick(2) ? o.MapX : o.MapY) = where;
            }
            break;
        }
        case 17: {  // a default animation that makes it 3000 pixels long every other step
            o.worldFTileIDString = "GROWER";
            mover = true;
            o.worldFTileTouchTransparency = GrowerTouch;
            o.animContainer = "GROW";
            o.animAutoPlay = 1;
            o.animTimer = 16 * (1 + pick(3));
            o.AnimFramesDefault = 2;
            ObjectFrames& own = OwnFrames(o);
            own.DefaultSprites[1] = own.DefaultSprites[2] = frames[pick(5)];
            own.DefaultWidths[1] = own.DefaultHeights[1] = 4;
            if (pick(2)) {
                own.DefaultWidths[2] = 3000;
                own.DefaultHeights[2] = 4;
            } else {
                own.DefaultWidths[2] = 4;
                own.DefaultHeights[2] = 3000;
            }
            break;
        }
        case 18:  // movement logic whose second frame on each axis is 3000 pixels long
            o.worldFTileIDString = "STRETCHER";
            mover = true;
            o.worldFTileTouchTransparency = GrowerTouch;
            o.worldFTileUseMoveLogic = 1;
            o.animContainer = "STRETCH";
            o.animTimer = 16 * (1 + pick(3));
            o.AnimFrame = 1;
            o.AnimFramesRight = o.AnimFramesLeft = o.AnimFramesUp = o.AnimFramesDown = 2;
            for (int f = 1; f <= 2; ++f) {
                ObjectFrames& own = OwnFrames(o);
                own.RightSprites[f] = own.LeftSprites[f] = own.UpSprites[f] = own.DownSprites[f] = frames[f];
                own.RightWidths[f] = own.LeftWidths[f] = f == 2 ? 3000 : 4;
                own.RightHeights[f] = own.LeftHeights[f] = own.UpWidths[f] = own.DownWidths[f] = 4;
                own.UpHeights[f] = own.DownHeights[f] = f == 2 ? 3000 : 4;
            }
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
        case 102:  // stands billions of pixels off and reaches into the world on one axis
            o.worldFTileIDString = "REACHER";
            o.worldFTileTouchTransparency = OddTouch;
            if (i == 9) {
                o.MapX = pick(2) ? -3e9f : -2e9f;
                o.Width = -o.MapX + coord();
            } else {
                o.MapY = pick(2) ? -3e9f : -2e9f;
                o.Height = -o.MapY + coord();
            }
            break;
        case 103: {  // a crowd where floats step by 128 and 256 pixels and y saturates
            const int32_t j = i - (config.objects - 8);
            o.worldFTileIDString = "FARAWAY";
            o.worldFTileTouchTransparency = FarTouch;
            o.MapX = 2.1e9f + 128.0f * static_cast<float>(j % 4);
            o.MapY = -3e9f + 256.0f * static_cast<float>(j / 4);
            o.Width = o.Height = 300;
            mover = j < 6;
            if (j == 6) o.Width = 1e6f;
            if (j == 7) o.Width = o.Height = 0;
            break;
        }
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
            if (kind != 5 && kind < 15 && pick(5) == 0) listed = false;
        }
        if (listed) List(i);
        // A listed wall whose collision was switched off afterwards.
        if (kind == 0 && pick(10) == 0) o.worldFTileCollision = 0;

        // The snapshot is taken at creation, before hiding at start.
        ObjectSnapshot& s = World.Snapshots[static_cast<size_t>(i)];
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

// A level load between two frames, as the loader writes the list: as many entries as
// before, but other objects in another order, each switched to collide. Nothing tells
// the broad phase.
void ReloadCollisionList(std::mt19937& rng) {
    std::vector<int32_t> indices(World.Objects.size());
    std::iota(indices.begin(), indices.end(), 0);
    std::shuffle(indices.begin(), indices.end(), rng);
    for (int32_t p = 0; p < Level.CollisionCount; ++p) {
        const int32_t k = indices[static_cast<size_t>(p)];
        World.Objects[static_cast<size_t>(k)].worldFTileCollision = 1;
        World.CollisionList[static_cast<size_t>(p)] = k;
    }
}

// The end of the world frame after drawing, as WorldFrame runs it.
void PresentAll() {
    for (int32_t i = 0; i <= Level.LastObjectIndex; ++i) {
        PresentObject(i);
        if (View.Paused == 0) CountDownLifeTime(i);
    }
}

struct RunResult {
    std::vector<WorldObject> objects;  // after the last frame, or after the pass it stopped at
    std::vector<ObjectFrames> frames;  // the frame table then
    float offsetX = 0, offsetY = 0;
    int32_t nextDraw = 0;
    int64_t contacts = 0, shots = 0, hidden = 0, offScreen = 0;
    int64_t oddHits = 0, grownHits = 0, farHits = 0;
};

// Runs a world, calling afterPass(frame) after every frame's pass (or paused frame);
// the run stops there when it returns false.
RunResult RunWorld(const WorldConfig& config, int8_t broad, const std::function<bool(int32_t)>& afterPass) {
    TempDir dir;
    PfRandomSeed(config.seed);
    BuildWorld(config, dir);
    UseBroadPhase = broad;
    std::mt19937 loader(config.seed + 1);
    float nearX = 0, nearY = 0;
    RunResult result;
    for (int32_t frame = 0; frame < config.frames; ++frame) {
        const int32_t phase = (frame / 40) % 5;
        PfDoubleSetKey(0xCD, phase == 0 || phase == 4);
        PfDoubleSetKey(0xCB, phase == 1 || phase == 4);
        PfDoubleSetKey(0xD0, phase == 2);
        PfDoubleSetKey(0xC8, phase == 3);
        PfKeyboardRead();
        PfDoubleAdvanceClock(16);
        if (config.scrollJump != 0 && frame % 50 == 49)
            Level.MatrixOffsetX += (frame / 50 % 2 == 0 ? -1.0f : 1.0f) * config.scrollJump;
        if (config.farView && frame % 60 == 30) {
            nearX = Level.MatrixOffsetX;
            nearY = Level.MatrixOffsetY;
            Level.MatrixOffsetX = -2.1e9f;
            Level.MatrixOffsetY = 3e9f;
        } else if (config.farView && frame % 60 == 35) {
            Level.MatrixOffsetX = nearX;
            Level.MatrixOffsetY = nearY;
        }
        if (frame == config.frames / 2) ReloadCollisionList(loader);
        View.Paused = frame % 89 == 88 ? 1 : 0;
        if (View.Paused == 0) Pass();
        for (const WorldObject& o : World.Objects) {
            result.contacts += (o.CanMoveH == 0) + (o.CanMoveV == 0);
            result.shots += o.HasLiveShot != 0;
            result.hidden += o.IsActive == -1;
            result.offScreen += o.IsActive != 0 && o.IsInScreen == 0;
            const int32_t touch = o.worldFTileTouchTransparency;
            if (touch == 0 || o.worldFTileTransparency != static_cast<float>(touch)) continue;
            result.oddHits += touch == OddTouch;
            result.grownHits += touch == GrowerTouch && std::max(o.Width, o.Height) >= 1000;
            result.farHits += touch == FarTouch;
        }
        if (!afterPass(frame)) break;
        PresentAll();
    }
    View.Paused = 0;
    result.objects = World.Objects;
    result.frames = World.FrameTables;
    result.offsetX = Level.MatrixOffsetX;
    result.offsetY = Level.MatrixOffsetY;
    result.nextDraw = PfRandom(INT32_MAX);
    UseBroadPhase = 1;
    return result;
}

template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every field of a record: the frame tables, which the simulation only reads, the
// numbers it keeps, compared bit for bit, and the texts.
// Laid out by hand: the formatter would make a staircase of them.
// clang-format off
#define SIM_FRAME_TABLES(X)                                                      \
    X(DefaultImages) X(RightImages) X(LeftImages) X(UpImages) X(DownImages)     \
    X(DefaultSprites) X(RightSprites) X(LeftSprites) X(UpSprites)               \
    X(DownSprites) X(RightWidths) X(RightHeights) X(LeftWidths) X(LeftHeights)  \
    X(UpWidths) X(UpHeights) X(DownWidths) X(DownHeights) X(DefaultHeights)     \
    X(DefaultWidths)
#define SIM_NUMBERS(X)                                                           \
    X(CurrentSprite) X(BoundSprite) X(IsFullyInScreen) X(AnimFrame)             \
    X(AnimFramesDefault) X(AnimFramesRight) X(AnimFramesLeft) X(AnimFramesUp)   \
    X(AnimFramesDown) X(MaxAnimFrames) X(AnimLastStep) X(animTimer)             \
    X(animAutoPlay) X(MapX) X(MapY) X(worldFTileCollision) X(Width) X(Height)   \
    X(worldFTileRotate) X(worldFTileTransparency) X(TransparencyStart)          \
    X(worldFTileTouchTransparency) X(worldFTilePlayerID) X(worldFStretch)       \
    X(Angle) X(worldFTileVELO) X(VeloY) X(VeloX) X(IsActive)                    \
    X(worldFTileFollowObject) X(worldFTileMoveH) X(worldFTileMoveV)             \
    X(worldFTileUseMoveLogic) X(worldFTileUseKeyboard) X(worldFTileUseJoyStick) \
    X(worldFTileTouchRotate) X(worldFTileTransport) X(worldFTileFadeIn)         \
    X(worldFTileFadeInStep) X(worldFTileFlire) X(CanMoveH) X(CanMoveV)          \
    X(worldFTileRandomMove) X(worldFTileLifeTime) X(worldFTileTimerMS)          \
    X(LifeTimeStamp) X(worldFTileHideOnStart) X(HasLiveShot) X(OwnerIndex)      \
    X(AI) X(worldFTileIsMirror) X(SoundIndex) X(worldFTileSoundDuration)        \
    X(SoundStartTime) X(worldFTileSoundVolume) X(IsInScreen) X(FramesSlot)
#define SIM_TEXTS(X)                                                             \
    X(ObjectFile) X(animContainer) X(worldFTileFollow) X(worldFTileIDString)    \
    X(useWeapon) X(postEFFECT) X(worldFTileMirrorAt) X(worldFTileSoundFile)
// clang-format on

// The object's record in a run's frame table; an empty one for an object without frames.
const ObjectFrames& FramesIn(const RunResult& run, const WorldObject& o) {
    static const ObjectFrames none{};
    const size_t slot = static_cast<size_t>(o.FramesSlot);
    return slot > 0 && slot < run.frames.size() ? run.frames[slot] : none;
}

std::string Differences(const RunResult& ra, const RunResult& rb, size_t i) {
    const WorldObject &a = ra.objects[i], &b = rb.objects[i];
    const ObjectFrames &fa = FramesIn(ra, a), &fb = FramesIn(rb, b);
    std::ostringstream out;
#define SIM_FRAME_TABLE(f) \
    if (!SameBits(fa.f, fb.f)) out << " " #f;
#define SIM_NUMBER(f) \
    if (!SameBits(a.f, b.f)) out << " " #f;
#define SIM_TEXT(f) \
    if (a.f != b.f) out << " " #f;
    SIM_FRAME_TABLES(SIM_FRAME_TABLE)
    SIM_NUMBERS(SIM_NUMBER)
    SIM_TEXTS(SIM_TEXT)
#undef SIM_FRAME_TABLE
#undef SIM_NUMBER
#undef SIM_TEXT
    return out.str();
}

// A digest of the fields that a frame can change, so that a run can be checked against
// another after every frame without keeping a thousand tables (the frame tables are
// compared at the end). The numbers are gathered into one block and mixed on four lanes.
class Digest {
public:
    explicit Digest(const WorldObject& o) {
#define SIM_SIZE(f) +sizeof(WorldObject::f)
        unsigned char numbers[0 SIM_NUMBERS(SIM_SIZE)];
#undef SIM_SIZE
        size_t at = 0;
#define SIM_NUMBER(f)                            \
    std::memcpy(numbers + at, &o.f, sizeof o.f); \
    at += sizeof o.f;
        SIM_NUMBERS(SIM_NUMBER)
#undef SIM_NUMBER
        Add(numbers, at);
#define SIM_TEXT(f) Add(o.f.data(), o.f.size());
        SIM_TEXTS(SIM_TEXT)
#undef SIM_TEXT
    }
    Digest(float x, float y) {
        Add(&x, sizeof x);
        Add(&y, sizeof y);
    }
    uint64_t Value() const { return Mix(lanes_[0] ^ Mix(lanes_[1] ^ Mix(lanes_[2] ^ Mix(lanes_[3])))); }

private:
    static uint64_t Mix(uint64_t h) {
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 31);
    }
    void Add(const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        // The length goes in too, so that texts next to each other cannot trade characters.
        lanes_[3] = Mix(lanes_[3] ^ size);
        size_t at = 0;
        for (; at + 32 <= size; at += 32) {
            uint64_t w[4];
            std::memcpy(w, p + at, sizeof w);
            for (size_t l = 0; l < 4; ++l) lanes_[l] = Mix(lanes_[l] ^ w[l]);
        }
        for (; at < size; ++at) lanes_[at % 4] = Mix(lanes_[at % 4] ^ p[at]);
    }
    uint64_t lanes_[4] = {1, 2, 3, 4};
};

// Runs a world with the plain scan, then with the broad phase, checking the table and
// the view after every frame's pass against the plain run's (the end of a frame shows
// in the next pass and in the final table), and reports the first frame that differs.
// Returns the plain run.
RunResult RunBothAndCompare(const WorldConfig& config) {
    const size_t n = static_cast<size_t>(config.objects) + 1;  // the objects and the view
    auto digests = [](uint64_t* out) {
        for (const WorldObject& o : World.Objects) *out++ = Digest(o).Value();
        *out = Digest(Level.MatrixOffsetX, Level.MatrixOffsetY).Value();
    };
    std::vector<uint64_t> plainDigests(n * static_cast<size_t>(config.frames));
    const RunResult plain = RunWorld(config, 0, [&](int32_t frame) {
        digests(&plainDigests[n * static_cast<size_t>(frame)]);
        return true;
    });
    int32_t parted = -1;
    std::vector<uint64_t> now(n);
    const RunResult broad = RunWorld(config, 1, [&](int32_t frame) {
        digests(now.data());
        if (std::equal(now.begin(), now.end(), plainDigests.begin() + static_cast<ptrdiff_t>(n * frame))) return true;
        parted = frame;
        return false;
    });
    if (parted >= 0) {
        const RunResult plainThen = RunWorld(config, 0, [&](int32_t frame) { return frame < parted; });
        std::ostringstream out;
        out << "seed " << config.seed << ": the runs part in frame " << parted;
        if (!SameBits(plainThen.offsetX, broad.offsetX) || !SameBits(plainThen.offsetY, broad.offsetY))
            out << "\n  the view differs";
        int shown = 0;
        for (size_t i = 0; i < plainThen.objects.size() && shown < 5; ++i) {
            const std::string diff = Differences(plainThen, broad, i);
            if (!diff.empty()) {
                out << "\n  object " << i << " (" << plainThen.objects[i].worldFTileIDString << ") differs in" << diff;
                ++shown;
            }
        }
        ADD_FAILURE() << out.str();
        return plain;
    }

    EXPECT_EQ(plain.contacts, broad.contacts) << "seed " << config.seed;
    EXPECT_EQ(plain.nextDraw, broad.nextDraw) << "seed " << config.seed << ": the random draws differ";
    EXPECT_TRUE(SameBits(plain.offsetX, broad.offsetX) && SameBits(plain.offsetY, broad.offsetY));
    int differing = 0;
    for (size_t i = 0; i < plain.objects.size(); ++i) {
        const std::string diff = Differences(plain, broad, i);
        if (!diff.empty() && ++differing <= 5)
            ADD_FAILURE() << "seed " << config.seed << ": object " << i << " differs at the end in" << diff;
    }
    EXPECT_EQ(differing, 0);
    return plain;
}

struct SimBroadPhaseDifferential : ::testing::TestWithParam<WorldConfig> {};

TEST_P(SimBroadPhaseDifferential, SameTableAfterEveryFrameOfAThousand) {
    const RunResult plain = RunBothAndCompare(GetParam());
    // The world must really exercise the pass: contacts, shots, flicker, leaving the screen.
    EXPECT_GT(plain.contacts, 1000);
    EXPECT_GT(plain.shots, 100);
    EXPECT_GT(plain.hidden, 100);
    EXPECT_GT(plain.offScreen, 100);
    EXPECT_GT(plain.oddHits, 10);
    EXPECT_GT(plain.grownHits, 10);
    if (GetParam().farView) {
        EXPECT_GT(plain.farHits, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Worlds, SimBroadPhaseDifferential,
                         ::testing::Values(WorldConfig{11, 320, 1400, "Spread"}, WorldConfig{2024, 300, 1000, "Medium"},
                                           WorldConfig{7, 250, 500, "Crowded"},
                                           WorldConfig{100, 400, 2400, "Scrolled", 1000, 900, true, true}),
                         [](const ::testing::TestParamInfo<WorldConfig>& world) {
                             return std::string(world.param.what);
                         });

// Many small worlds of every make-up, a couple of hundred frames each: more layouts,
// more level loads and more first frames than the large worlds give.
TEST(SimBroadPhase, SeededSmallWorldsAgreeAfterEveryFrame) {
    RunResult total;
    for (uint32_t s = 1; s <= 30; ++s) {
        WorldConfig config{1000 + s, 60 + static_cast<int32_t>(s * 37 % 100), 300 + static_cast<float>(s * 53 % 1300),
                           "Seeded", 200};
        config.scrollJump = s % 3 == 0 ? 700 : 0;
        config.farSeers = s % 2 == 0;
        config.farView = s % 4 == 1;
        config.tiny = s % 3 == 2;
        if (config.tiny) config.extent /= 6;
        const RunResult plain = RunBothAndCompare(config);
        total.contacts += plain.contacts;
        total.shots += plain.shots;
        total.hidden += plain.hidden;
        total.offScreen += plain.offScreen;
        total.oddHits += plain.oddHits;
        total.grownHits += plain.grownHits;
        total.farHits += plain.farHits;
    }
    EXPECT_GT(total.contacts, 10000);
    EXPECT_GT(total.shots, 1000);
    EXPECT_GT(total.hidden, 1000);
    EXPECT_GT(total.offScreen, 1000);
    EXPECT_GT(total.oddHits, 100);
    EXPECT_GT(total.grownHits, 100);
    EXPECT_GT(total.farHits, 10);
}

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
    World.Objects[2].MapX = 130;  // moved by something outside the simulation
    World.Objects[2].MapY = 100;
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
    World.Objects[2].IsInScreen = 1;
    List(2);
    UpdateObject(0);
    World.Objects[2].MapX = 130;
    World.Objects[2].MapY = 100;
    BroadPhaseInvalidate();
    UpdateObject(1);
    EXPECT_EQ(n.CanMoveH, 0);
}

// During a pass a box that moves stays filed in its cell while it stays within a margin
// around it. A box that has just strayed over the cell's edge, one way or the other, must
// still be found by a mover next to it: 16-pixel boxes give 32-pixel cells (a quarter
// cell of margin), and a 32-pixel box steps across a cell boundary, on either axis,
// before a later mover reaches it. Strays to the very end of the margin, met by a single
// pixel of overlap, pin both ends of the range a query reads.
TEST(SimBroadPhase, BoxesThatStrayOverTheirCellsEdgeAreStillFound) {
    struct Case {
        const char* what;
        float strayFrom, step;  // the stray's place on the axis and its step
        float moverAt;          // the mover's place on the axis: just past the stray's new edge
    };
    const Case cases[] = {
        {"to the right", 56, 4, 95},                             // filed at 60 in the cell [32, 64), moves on to 64
        {"to the left", 102, -4, 80},                            // filed at 98 in the cell [96, 128), moves on to 94
        {"to the right, to the end of the margin", 55, 8, 102},  // filed at 63, on to 71
        {"to the left, to the end of the margin", 104, -8, 73},  // filed at 96, on to 88
    };
    for (const Case& c : cases) {
        for (bool vertical : {false, true}) {
            for (int8_t broad : {int8_t{0}, int8_t{1}}) {
                // Places an object by its coordinates along and across the axis.
                auto put = [&](int32_t i, const char* id, float along, float across, float size) -> WorldObject& {
                    return vertical ? Place(i, id, across, along, size, size) : Place(i, id, along, across, size, size);
                };
                FreshWorld(4);
                put(0, "WALL", 0, 100, 16).worldFTileVELO = 0;
                WorldObject& stray = put(1, "BUG", c.strayFrom, 100, 32);
                (vertical ? stray.worldFTileMoveV : stray.worldFTileMoveH) = 1;
                (vertical ? stray.VeloY : stray.VeloX) = c.step;
                stray.worldFTileRandomMove = -1;
                WorldObject& mover = put(2, "BUG", c.moverAt, 100, 16);
                (vertical ? mover.worldFTileMoveH : mover.worldFTileMoveV) = 1;
                mover.worldFTileRandomMove = -1;
                put(3, "WALL", 300, 300, 16).worldFTileVELO = 0;
                for (int32_t k = 0; k < 4; ++k) {
                    World.Objects[static_cast<size_t>(k)].IsInScreen = 1;
                    List(k);
                }
                UseBroadPhase = broad;
                Pass();
                const std::string what = std::string(c.what) + (vertical ? ", vertically" : ", horizontally") +
                                         (broad ? ", broad phase" : ", plain scan");
                EXPECT_FLOAT_EQ(vertical ? stray.MapY : stray.MapX, c.strayFrom + c.step) << what;
                EXPECT_EQ(vertical ? mover.CanMoveH : mover.CanMoveV, 0) << what;
            }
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
            World.Objects[static_cast<size_t>(k)].IsInScreen = 1;
            World.Objects[static_cast<size_t>(k)].worldFTileVELO = 0;
            List(k);
        }
        List(5);
        PfRandomSeed(3);
    };
    std::vector<int32_t> draws;
    for (int8_t broad : {int8_t{0}, int8_t{1}}) {
        build();
        UseBroadPhase = broad;
        for (int f = 0; f < 3; ++f) {
            // Later indices keep the on-screen flag set above for the mover's pass.
            UpdateObject(0);
            EndFrame();
        }
        draws.push_back(PfRandom(INT32_MAX));
        draws.push_back(static_cast<int32_t>(World.Objects[0].MapX * 4));
    }
    UseBroadPhase = 1;
    EXPECT_EQ(draws[0], draws[2]);
    EXPECT_EQ(draws[1], draws[3]);
}

}  // namespace
