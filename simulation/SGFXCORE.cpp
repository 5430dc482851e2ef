#define FAULT_MODULE "SGFXCORE"
#include "SGFXCORE.h"

#include "ACTIONS.h"
#include "AI.h"
#include "ENV.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "systemcore.h"
#include "thegame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

int8_t UseBroadPhase = 1;

using namespace std::string_view_literals;

namespace {

// Scan codes of the steering keys.
constexpr int32_t KeyLeft = 0xCB;
constexpr int32_t KeyRight = 0xCD;
constexpr int32_t KeyUp = 0xC8;
constexpr int32_t KeyDown = 0xD0;

constexpr float Pi = 3.1415927f;

bool ValidIndex(int32_t i) { return i >= 0 && static_cast<size_t>(i) < Objects.size(); }

// The last index of the live objects that the table really holds.
int32_t LastIndex() {
    const int64_t top = static_cast<int64_t>(Objects.size()) - 1;
    return static_cast<int32_t>(std::min<int64_t>(LastObjectIndex, top));
}

bool HasAnimation(const WorldObject& o) { return !o.animContainer.empty() && o.animContainer != "NOPE"sv; }

// The position the object reaches with its next step on each axis; StepX/StepY use the
// same expression, so a prediction is exactly where the move ends up.
float PredictX(const WorldObject& o) {
    return o.MapX + o.worldFTileMoveH * o.VeloX * static_cast<float>(o.CanMoveH);
}
float PredictY(const WorldObject& o) {
    return o.MapY + o.worldFTileMoveV * o.VeloY * static_cast<float>(o.CanMoveV);
}

// Nearest whole pixel, ties to even, exactly as RoundToInt32; values in range take a
// single conversion (it rounds by the current mode, which is nearest-even like
// nearbyint's), the rest - far out, NaN - go the saturating way.
int32_t RoundPixel(float v) {
#if defined(__SSE2__)
    if (v > -2147483648.0f && v < 2147483648.0f) return _mm_cvtss_si32(_mm_set_ss(v));
#endif
    return RoundToInt32(v);
}

// Whole-pixel box as the contact test takes it.
struct Box {
    int32_t x, y, w, h;
    bool operator==(const Box&) const = default;
};

// The contact rule: overlap with positive area, in 64 bits so that boxes at the edge of
// the integer range cannot overflow.
bool Overlap(const Box& a, const Box& b) {
    const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
    return ax < bx + b.w && ax + a.w > bx && ay < by + b.h && ay + a.h > by;
}

Box MoverBox(const WorldObject& o) {
    return {RoundPixel(PredictX(o)), RoundPixel(PredictY(o)), RoundPixel(o.Width), RoundPixel(o.Height)};
}

// A candidate of the collision pass. An AI object predicts one axis only: x while it may
// move horizontally, else y while it may move vertically; the other coordinate is where
// it stands now.
Box CandidateBox(const WorldObject& o) {
    float qx = o.MapX, qy = o.MapY;
    if (o.AI == 0) {
        qx = PredictX(o);
        qy = PredictY(o);
    } else if (o.CanMoveH != 0) {
        qx = PredictX(o);
    } else if (o.CanMoveV != 0) {
        qy = PredictY(o);
    }
    return {RoundPixel(qx), RoundPixel(qy), RoundPixel(o.Width), RoundPixel(o.Height)};
}

// Others can hit this object (the mover itself is excluded separately).
bool IsCandidate(const WorldObject& o) {
    return o.IsInScreen == 1 && o.IsActive == 1 && o.worldFTileCollision != 0;
}

// Entries of CollisionList stored by the last level load.
int32_t ListedCount() {
    const int64_t stored = static_cast<int64_t>(CollisionList.size());
    return static_cast<int32_t>(std::clamp<int64_t>(CollisionCount, 0, stored));
}

// One entry of the collision pass, exactly as the plain scan takes it.
void TestEntry(int32_t mover, const Box& m, int32_t position) {
    FAULT_MARK();
    const int32_t k = CollisionList[static_cast<size_t>(position)];
    if (k == mover || !ValidIndex(k)) return;
    const WorldObject& c = Objects[static_cast<size_t>(k)];
    if (!IsCandidate(c)) return;
    const Box b = CandidateBox(c);
    TestContact(m.x, m.y, m.w, m.h, b.x, b.y, b.w, b.h, mover, k);
}

// Moves to the next frame of one direction's list. A direction without frames changes
// nothing; a frame number outside the table, a frame that was never loaded or one whose
// sprite has been released keeps the sprite and size shown now, so a missing or freed
// handle is never drawn.
void StepFrame(WorldObject& o, int32_t count, const int32_t* sprites, const int32_t* widths,
               const int32_t* heights) {
    if (count <= 0) return;
    if (o.AnimFrame < count) {
        ++o.AnimFrame;
    } else {
        o.AnimFrame = 1;
    }
    if (o.AnimFrame < 1 || o.AnimFrame >= FrameSlots) return;
    const size_t f = static_cast<size_t>(o.AnimFrame);
    if (sprites[f] == 0 || !PfSpriteValid(sprites[f])) return;
    o.CurrentSprite = sprites[f];
    o.Width = static_cast<float>(widths[f]);
    o.Height = static_cast<float>(heights[f]);
}

// The timing rule shared by every animation: due when the clock has passed the last step
// by more than the timer; a due step restarts the timer.
bool AnimationDue(WorldObject& o) {
    const int32_t now = PfClock();
    if (o.animTimer == 0 || !ClockLater(now, ClockAdd(o.AnimLastStep, o.animTimer))) return false;
    o.AnimLastStep = PfClock();
    return true;
}

// ---------------------------------------------------------------------------
// Broad phase: a spatial hash over whole-pixel cells of 2^cellShift pixels. Every list
// position whose object can be hit is filed under each cell its candidate box touches
// (closed extents, so an empty or inverted box is still filed somewhere). Two boxes in
// contact share a pixel of their closed extents, hence a cell, so the cells around a
// mover hold every entry it can touch. A bucket is one cache line (a count, a link to an
// overflow bucket and up to BucketSlots positions); the boxes the positions are filed
// with sit in one compact table, so a query reads no object record of an entry that
// cannot touch the mover. A box over too many cells goes to a spill list that every
// query reads.

constexpr int32_t CellLimit = 1 << 24;    // cell coordinates are clamped to this
constexpr int64_t MaxCellsPerEntry = 16;  // larger boxes are spilled
constexpr int64_t MaxQueryCells = 256;    // larger movers scan the whole list
constexpr int32_t BucketSlots = 14;

enum class Slot : uint8_t { None, Cells, Spilled };

struct CellRange {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const CellRange&) const = default;
};

// What a query reads of an entry: the box it is filed with and its object.
struct Filed {
    Box box{};
    int32_t object = -1;
};

struct BroadEntry {
    Slot slot = Slot::None;
    CellRange cells;
};

struct alignas(64) Bucket {
    int32_t count = 0;
    int32_t next = -1;  // overflow bucket, -1 when none
    int32_t positions[BucketSlots] = {};
};

struct BroadPhase {
    bool synced = false;
    int32_t lastUpdated = -1;  // index of the last finished UpdateObject
    int32_t updating = -1;     // index whose UpdateObject is running, -1 outside a pass
    int32_t cellShift = 6;
    size_t bucketMask = 0;
    size_t tableSize = 0;
    std::vector<Bucket> buckets;         // the hash table, then overflow buckets
    std::vector<int32_t> spill;
    std::vector<Filed> filed;            // per list position
    std::vector<BroadEntry> entries;     // per list position
    std::vector<int32_t> listCopy;       // the list the entries were made from
    size_t objectCount = 0;              // Objects.size() when they were made
    std::vector<int32_t> firstPosition;  // per object: its first list position, -1 if none
    std::vector<int32_t> nextPosition;   // per position: the next position of its object
    std::vector<int32_t> found;
};

BroadPhase g_Broad;

// Asks for the lines of a record that the candidate test reads, ahead of their use.
void PrefetchCandidate(int32_t k) {
    if (!ValidIndex(k)) return;
    const WorldObject& o = Objects[static_cast<size_t>(k)];
    __builtin_prefetch(&o.MapX);
    __builtin_prefetch(&o.IsActive);
    __builtin_prefetch(&o.CanMoveH);
    __builtin_prefetch(&o.IsInScreen);
}

int32_t ClampCell(int64_t c) { return static_cast<int32_t>(std::clamp<int64_t>(c, -CellLimit, CellLimit)); }

CellRange CellsOf(const Box& b, int32_t shift) {
    const int64_t xa = b.x, xb = static_cast<int64_t>(b.x) + b.w;
    const int64_t ya = b.y, yb = static_cast<int64_t>(b.y) + b.h;
    CellRange r;
    r.x0 = ClampCell(std::min(xa, xb) >> shift);
    r.x1 = ClampCell(std::max(xa, xb) >> shift);
    r.y0 = ClampCell(std::min(ya, yb) >> shift);
    r.y1 = ClampCell(std::max(ya, yb) >> shift);
    return r;
}

int64_t CellCount(const CellRange& r) {
    return (static_cast<int64_t>(r.x1) - r.x0 + 1) * (static_cast<int64_t>(r.y1) - r.y0 + 1);
}

size_t BucketOf(int32_t cx, int32_t cy) {
    uint32_t h = static_cast<uint32_t>(cx) * 0x9E3779B1u + static_cast<uint32_t>(cy) * 0x85EBCA77u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return static_cast<size_t>(h) & g_Broad.bucketMask;
}

void RemoveOne(std::vector<int32_t>& list, int32_t position) {
    auto it = std::find(list.begin(), list.end(), position);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

// One copy of the position per cell in the cell's bucket chain; removal takes one copy
// out again. Overflow buckets stay linked until the next rebuild.
void FileCell(int32_t position, int32_t cx, int32_t cy) {
    std::vector<Bucket>& all = g_Broad.buckets;
    size_t at = BucketOf(cx, cy);
    while (all[at].count == BucketSlots) {
        if (all[at].next < 0) {
            all[at].next = static_cast<int32_t>(all.size());
            all.emplace_back();
        }
        at = static_cast<size_t>(all[at].next);
    }
    Bucket& b = all[at];
    b.positions[b.count++] = position;
}

void UnfileCell(int32_t position, int32_t cx, int32_t cy) {
    std::vector<Bucket>& all = g_Broad.buckets;
    for (int32_t at = static_cast<int32_t>(BucketOf(cx, cy)); at >= 0; at = all[static_cast<size_t>(at)].next) {
        Bucket& b = all[static_cast<size_t>(at)];
        for (int32_t j = 0; j < b.count; ++j) {
            if (b.positions[j] == position) {
                b.positions[j] = b.positions[--b.count];
                return;
            }
        }
    }
}

void Unfile(int32_t position) {
    BroadEntry& e = g_Broad.entries[static_cast<size_t>(position)];
    if (e.slot == Slot::Cells) {
        for (int32_t cy = e.cells.y0; cy <= e.cells.y1; ++cy)
            for (int32_t cx = e.cells.x0; cx <= e.cells.x1; ++cx) UnfileCell(position, cx, cy);
    } else if (e.slot == Slot::Spilled) {
        RemoveOne(g_Broad.spill, position);
    }
    e.slot = Slot::None;
}

void File(int32_t position, Slot slot, const CellRange& cells) {
    BroadEntry& e = g_Broad.entries[static_cast<size_t>(position)];
    e.slot = slot;
    e.cells = cells;
    if (slot == Slot::Cells) {
        for (int32_t cy = cells.y0; cy <= cells.y1; ++cy)
            for (int32_t cx = cells.x0; cx <= cells.x1; ++cx) FileCell(position, cx, cy);
    } else if (slot == Slot::Spilled) {
        g_Broad.spill.push_back(position);
    }
}

// Files one list position where its object's current state says it belongs.
void RefreshPosition(int32_t position) {
    Filed& f = g_Broad.filed[static_cast<size_t>(position)];
    BroadEntry& e = g_Broad.entries[static_cast<size_t>(position)];
    if (!ValidIndex(f.object) || !IsCandidate(Objects[static_cast<size_t>(f.object)])) {
        if (e.slot != Slot::None) Unfile(position);
        return;
    }
    const Box box = CandidateBox(Objects[static_cast<size_t>(f.object)]);
    if (e.slot != Slot::None && box == f.box) return;
    f.box = box;
    const CellRange cells = CellsOf(box, g_Broad.cellShift);
    const Slot slot = CellCount(cells) > MaxCellsPerEntry ? Slot::Spilled : Slot::Cells;
    if (slot == e.slot && (slot == Slot::Spilled || cells == e.cells)) return;
    Unfile(position);
    File(position, slot, cells);
}

void RefreshObject(int32_t k) {
    if (k < 0 || static_cast<size_t>(k) >= g_Broad.firstPosition.size()) return;
    for (int32_t p = g_Broad.firstPosition[static_cast<size_t>(k)]; p >= 0;
         p = g_Broad.nextPosition[static_cast<size_t>(p)])
        RefreshPosition(p);
}

// Cells about four times the size of a typical candidate keep most boxes within one or
// two cells.
int32_t ChooseCellShift(int32_t count) {
    int64_t total = 0, n = 0;
    for (int32_t p = 0; p < count; ++p) {
        const int32_t k = CollisionList[static_cast<size_t>(p)];
        if (!ValidIndex(k) || !IsCandidate(Objects[static_cast<size_t>(k)])) continue;
        const Box b = CandidateBox(Objects[static_cast<size_t>(k)]);
        const int64_t extent = std::max(std::llabs(static_cast<long long>(b.w)), std::llabs(static_cast<long long>(b.h)));
        total += std::min<int64_t>(extent, 1 << 20);
        ++n;
    }
    const int64_t target = n > 0 ? 4 * total / n : 64;
    int32_t shift = 4;
    while (shift < 12 && (int64_t{1} << shift) < target) ++shift;
    return shift;
}

void Rebuild() {
    FAULT_MARK();
    const int32_t count = ListedCount();
    BroadPhase& b = g_Broad;
    b.listCopy.assign(CollisionList.begin(), CollisionList.begin() + count);
    b.objectCount = Objects.size();
    b.cellShift = ChooseCellShift(count);

    size_t bucketCount = 256;
    while (bucketCount < static_cast<size_t>(count)) bucketCount *= 2;
    b.bucketMask = bucketCount - 1;
    b.tableSize = bucketCount;
    b.buckets.assign(bucketCount, Bucket{});
    b.spill.clear();

    b.filed.assign(static_cast<size_t>(count), Filed{});
    b.entries.assign(static_cast<size_t>(count), BroadEntry{});
    b.nextPosition.assign(static_cast<size_t>(count), -1);
    b.firstPosition.assign(Objects.size(), -1);
    // Chains are built from the back so each object's positions run in list order.
    for (int32_t p = count - 1; p >= 0; --p) {
        const int32_t k = CollisionList[static_cast<size_t>(p)];
        b.filed[static_cast<size_t>(p)].object = k;
        if (!ValidIndex(k)) continue;
        b.nextPosition[static_cast<size_t>(p)] = b.firstPosition[static_cast<size_t>(k)];
        b.firstPosition[static_cast<size_t>(k)] = p;
    }
    for (int32_t p = 0; p < count; ++p) RefreshPosition(p);
    b.synced = true;
}

// Brings the hash up to the object table as it is now.
void SyncAll() {
    FAULT_MARK();
    const int32_t count = ListedCount();
    const bool sameList = g_Broad.synced && g_Broad.objectCount == Objects.size() &&
                          g_Broad.listCopy.size() == static_cast<size_t>(count) &&
                          std::equal(g_Broad.listCopy.begin(), g_Broad.listCopy.end(), CollisionList.begin());
    // Overflow buckets pile up while crowds move about; a rebuild sizes the table afresh.
    if (!sameList || g_Broad.buckets.size() > 2 * g_Broad.tableSize) {
        Rebuild();
        return;
    }
    // Every record is read once; asking for them a few entries ahead hides the wait.
    constexpr int32_t Ahead = 8;
    for (int32_t p = 0; p < count; ++p) {
        if (p + Ahead < count) PrefetchCandidate(g_Broad.filed[static_cast<size_t>(p + Ahead)].object);
        RefreshPosition(p);
    }
}

// Asks for the part of a record that an update reads (all that follows the frame tables).
void PrefetchRecord(int32_t k) {
    if (!ValidIndex(k)) return;
    const WorldObject& o = Objects[static_cast<size_t>(k)];
    const char* from = reinterpret_cast<const char*>(&o.IsFullyInScreen);
    const char* to = reinterpret_cast<const char*>(&o.IsInScreen);
    for (const char* a = from; a < to; a += 64) __builtin_prefetch(a);
    __builtin_prefetch(to);
}

// The collision pass through the hash: every list position near the mover whose box can
// touch the mover's, in list order.
void BroadCollide(int32_t mover, const Box& m) {
    FAULT_MARK();
    BroadPhase& b = g_Broad;
    const CellRange r = CellsOf(m, b.cellShift);
    if (CellCount(r) > MaxQueryCells) {
        const int32_t count = ListedCount();
        for (int32_t p = 0; p < count; ++p) TestEntry(mover, m, p);
        return;
    }
    // Filed boxes are kept equal to the objects' own, so an entry whose box misses the
    // mover's is dropped without reading its object record; so is the mover's own.
    b.found.clear();
    const Filed* filed = b.filed.data();
    auto collect = [&](int32_t p) {
        const Filed& f = filed[static_cast<size_t>(p)];
        if (f.object != mover && Overlap(m, f.box)) b.found.push_back(p);
    };
    for (int32_t cy = r.y0; cy <= r.y1; ++cy) {
        for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
            for (int32_t at = static_cast<int32_t>(BucketOf(cx, cy)); at >= 0;
                 at = b.buckets[static_cast<size_t>(at)].next) {
                const Bucket& bucket = b.buckets[static_cast<size_t>(at)];
                for (int32_t j = 0; j < bucket.count; ++j) collect(bucket.positions[j]);
            }
        }
    }
    for (int32_t p : b.spill) collect(p);
    if (b.found.empty()) return;
    if (b.found.size() > 1) {
        // An entry over several cells is collected once per cell.
        std::sort(b.found.begin(), b.found.end());
        b.found.erase(std::unique(b.found.begin(), b.found.end()), b.found.end());
    }
    // Reactions change only the mover (and the look of the other), never what makes a
    // candidate, so the collected set stays right while the contacts are handled.
    const size_t n = b.found.size();
    for (size_t j = 0; j < n; ++j) TestEntry(mover, m, b.found[j]);
}

}  // namespace

void BroadPhaseInvalidate() { g_Broad.synced = false; }

// During an update the hash follows at once (the updating object itself is brought up to
// date when its update ends); a change made from outside an update is taken up by a full
// refresh at the next update.
void BroadPhaseNoteChange(int32_t k) {
    if (g_Broad.updating < 0) {
        g_Broad.synced = false;
    } else if (k != g_Broad.updating && g_Broad.synced) {
        RefreshObject(k);
    }
}

// ---------------------------------------------------------------------------
// Per-object update

void UpdateObject(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    const bool broad = UseBroadPhase != 0;
    if (broad) {
        // A pass runs through consecutive indices; anything else starts a new pass, and
        // the world may have changed in between (end of frame, level load, user keys).
        if (!g_Broad.synced || static_cast<int64_t>(i) != static_cast<int64_t>(g_Broad.lastUpdated) + 1 ||
            g_Broad.objectCount != Objects.size() || g_Broad.listCopy.size() != static_cast<size_t>(ListedCount()))
            SyncAll();
        g_Broad.updating = i;
    } else {
        g_Broad.synced = false;
    }
    // A pass goes through the records in index order: ask for the next one early.
    PrefetchRecord(i + 2);

    RetireFirefly(i);

    WorldObject& o = Objects[static_cast<size_t>(i)];
    const float sx = MatrixOffsetX, sy = MatrixOffsetY;
    const float w = ScreenWidth, h = ScreenHeight;
    o.IsInScreen = (o.MapX + o.Width + sx >= 0.0f && o.MapX + sx <= w && o.MapY + o.Height + sy >= 0.0f &&
                    o.MapY + sy <= h)
                       ? 1
                       : 0;
    o.IsFullyInScreen =
        (o.MapX + sx > 0.0f && o.MapX + sx + o.Width < w && o.MapY + sy > 0.0f && o.MapY + sy + o.Height < h) ? 1 : 0;

    if (HasAnimation(o) && o.animAutoPlay != 0) StepDefaultAnimation(i);

    if (o.IsActive != 0 && o.IsInScreen == 1) {
        RunBehaviours(i);
        GameHook(i);
    } else if (o.IsInScreen == 0 && PfSoundValid(o.SoundIndex)) {
        PfSoundStop(o.SoundIndex);
    }

    if (broad) {
        g_Broad.updating = -1;
        g_Broad.lastUpdated = i;
        if (g_Broad.synced) RefreshObject(i);
    }
}

void RunBehaviours(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    if (!o.useWeapon.empty()) FireWeapon(i, o.MapX, o.MapY);
    if (o.worldFTileFadeIn != 0.0f) StepFadeIn(i);
    if (o.worldFTileFollowObject != 0) FollowTarget(o.worldFTileFollow, i);
    if (o.worldFTileRotate != 0.0f) ApplyRotation(i, o.Width, o.Height, o.Angle);
    if (o.worldFTilePlayerID != 0) SteerObject(i);
    RandomStep(i);
    if (o.worldFTileCollision != 0 && o.worldFTileVELO != 0.0f) CollideObject(i);
    MoveObject(i);
    if (o.worldFTilePlayerID != 0 && DYNAMICSCROLL != 0) ScrollWithPlayer(i);
    RandomStep(i);
}

void StepDefaultAnimation(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    if (!AnimationDue(o)) return;
    StepFrame(o, o.AnimFramesDefault, o.DefaultSprites, o.DefaultWidths, o.DefaultHeights);
    BroadPhaseNoteChange(i);
}

void RetireFirefly(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    if (o.IsInScreen != 0 || o.IsActive == 0 || o.worldFTileIDString != "GREENFIREFLY"sv) return;
    o.IsActive = 0;
    if (ValidIndex(o.OwnerIndex)) Objects[static_cast<size_t>(o.OwnerIndex)].HasLiveShot = 0;
    o.OwnerIndex = 0;
    if (o.SoundIndex != 0) PfSoundStop(o.SoundIndex);
    BroadPhaseNoteChange(i);
}

void StepFadeIn(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    if (o.worldFTileFadeIn > 0.0f) {
        o.worldFTileFadeIn -= o.worldFTileFadeInStep;
    } else {
        o.worldFTileFadeIn = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// Movement and collision

void MoveObject(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];

    if (o.worldFTilePlayerID == 0) {
        const int32_t r = PfRandom(o.worldFTileRandomMove != 0 ? o.worldFTileRandomMove : 5);
        switch (r) {
            case 1:
                if (o.worldFTileMoveH > 0.0f) o.worldFTileMoveH = -o.worldFTileMoveH;
                break;
            case 2:
                if (o.worldFTileMoveH < 0.0f) o.worldFTileMoveH = -o.worldFTileMoveH;
                break;
            case 3:
                if (o.worldFTileMoveV < 0.0f) o.worldFTileMoveV = -o.worldFTileMoveV;
                break;
            case 4:
                if (o.worldFTileMoveV > 0.0f) o.worldFTileMoveV = -o.worldFTileMoveV;
                break;
            default:
                break;
        }
    }

    if (o.worldFTilePlayerID != 0) {
        StepX(i);
        StepY(i);
        return;
    }

    if (o.worldFTileUseMoveLogic != 0) {
        const int32_t r = PfRandom(100);
        if (r == 1) {
            o.worldFTileUseMoveLogic = 23;
        } else if (r == 2) {
            o.worldFTileUseMoveLogic = 24;
        }
        if (o.worldFTileUseMoveLogic == 23) {
            StepX(i);
            if (HasAnimation(o)) StepHorizontalAnimation(i);
        } else if (o.worldFTileUseMoveLogic == 24) {
            StepY(i);
            if (HasAnimation(o)) StepVerticalAnimation(i);
        }
        return;
    }

    StepX(i);
    StepY(i);
}

void StepX(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    o.MapX = PredictX(o);
    BroadPhaseNoteChange(i);
}

void StepY(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    o.MapY = PredictY(o);
    BroadPhaseNoteChange(i);
}

void StepHorizontalAnimation(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    if (!AnimationDue(o)) return;
    const int32_t d = RoundToInt32(o.worldFTileMoveH);
    if (d == 1) {
        StepFrame(o, o.AnimFramesRight, o.RightSprites, o.RightWidths, o.RightHeights);
    } else if (d == -1) {
        StepFrame(o, o.AnimFramesLeft, o.LeftSprites, o.LeftWidths, o.LeftHeights);
    }
    BroadPhaseNoteChange(i);
}

void StepVerticalAnimation(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    if (!AnimationDue(o)) return;
    const int32_t d = RoundToInt32(o.worldFTileMoveV);
    if (d == 1) {
        StepFrame(o, o.AnimFramesDown, o.DownSprites, o.DownWidths, o.DownHeights);
    } else if (d == -1) {
        StepFrame(o, o.AnimFramesUp, o.UpSprites, o.UpWidths, o.UpHeights);
    }
    BroadPhaseNoteChange(i);
}

void CollideObject(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    // The mover's box is predicted once; a contact that freezes an axis does not move it.
    const Box m = MoverBox(Objects[static_cast<size_t>(i)]);
    if (UseBroadPhase != 0 && g_Broad.synced && g_Broad.updating == i) {
        BroadCollide(i, m);
        return;
    }
    const int32_t count = ListedCount();
    for (int32_t p = 0; p < count; ++p) TestEntry(i, m, p);
}

void TestContact(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2, int32_t h2,
                 int32_t mover, int32_t other) {
    FAULT_MARK();
    if (!Overlap({x1, y1, w1, h1}, {x2, y2, w2, h2}) || !ValidIndex(mover)) return;
    WorldObject& m = Objects[static_cast<size_t>(mover)];
    if (m.worldFTileMoveH != 0.0f) m.CanMoveH = 0;
    if (m.worldFTileMoveV != 0.0f) m.CanMoveV = 0;
    BroadPhaseNoteChange(mover);
    ReactToContact(mover, other);
}

// ---------------------------------------------------------------------------
// Firing

void FireWeapon(int32_t shooter, float x, float y) {
    FAULT_MARK();
    if (!ValidIndex(shooter)) return;
    const WorldObject& s = Objects[static_cast<size_t>(shooter)];
    const int32_t last = LastIndex();
    for (int32_t k = 0; k <= last; ++k) {
        const WorldObject& c = Objects[static_cast<size_t>(k)];
        if (c.IsActive != 0 || c.worldFTileIDString != s.useWeapon) continue;
        // The flag read is the one of the object that fired the shooter; for an object
        // never fired that is object 0. An owner outside the table has no flag set.
        const int32_t owner = s.OwnerIndex;
        if (!ValidIndex(owner) || Objects[static_cast<size_t>(owner)].HasLiveShot == 0) PlaceShot(k, x, y, shooter);
        return;
    }
}

void PlaceShot(int32_t shot, float x, float y, int32_t shooter) {
    FAULT_MARK();
    if (!ValidIndex(shot)) return;
    WorldObject& t = Objects[static_cast<size_t>(shot)];
    if (t.worldFTileIDString == "GREENFIREFLY"sv) {
        if (!ValidIndex(shooter)) return;
        WorldObject& s = Objects[static_cast<size_t>(shooter)];
        RestoreFromSnapshot(shot);
        t.MapX = x + s.Width / 2.0f;
        t.MapY = y + s.Height / 2.0f;
        t.OwnerIndex = shooter;
        s.HasLiveShot = 1;
    } else if (t.worldFTileIDString == "WATERPIXEL"sv) {
        RestoreFromSnapshot(shot);
        t.MapX = x + t.Width / 2.0f;
        t.MapY = y + t.Height / 2.0f;
    } else {
        return;
    }
    BroadPhaseNoteChange(shot);
}

void RestoreFromSnapshot(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    const int64_t top = std::min<int64_t>(LastObjectIndex, static_cast<int64_t>(Snapshots.size()) - 1);
    for (int64_t m = 0; m <= top; ++m) {
        const ObjectSnapshot& s = Snapshots[static_cast<size_t>(m)];
        if (s.worldFTileIDString != o.worldFTileIDString) continue;
        o.IsActive = s.IsActive;
        o.worldFTileCollision = s.worldFTileCollision;
        o.worldFTileTransparency = static_cast<float>(s.Transparency);
        o.worldFTileMoveV = s.worldFTileMoveV;
        o.worldFTileMoveH = s.worldFTileMoveH;
        o.VeloY = s.VeloY;
        o.VeloX = s.VeloX;
        o.worldFTileVELO = s.worldFTileVELO;
        o.worldFTileRotate = s.worldFTileRotate;
        o.useWeapon = s.useWeapon;
        o.worldFTileLifeTime = s.worldFTileLifeTime;
        o.LifeTimeStamp = s.LifeTimeStamp;
        o.worldFTileTimerMS = s.worldFTileTimerMS;
        o.worldFTileSoundFile = s.worldFTileSoundFile;
        o.worldFTileSoundDuration = s.worldFTileSoundDuration;
        BroadPhaseNoteChange(i);
        return;
    }
}

// ---------------------------------------------------------------------------
// Random spin, flicker and direction jumps

void RandomStep(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];

    if (o.worldFTileIDString == "DEFAULTROTOR"sv) {
        if (PfRandom(100) == 5) o.worldFTileRotate = static_cast<float>(PfRandom(10)) / 100.0f;
    }

    if (o.worldFTileFlire != 0.0f) {
        const int32_t r = PfRandom(RoundToInt32(o.worldFTileFlire));
        o.IsActive = r == 0 ? -1 : 1;
    }

    if (o.worldFTileRandomMove != 0) {
        const int32_t r = PfRandom(o.worldFTileRandomMove);
        const bool h = o.worldFTileMoveH != 0.0f, v = o.worldFTileMoveV != 0.0f;
        switch (r) {
            case 1:
                if (h) o.worldFTileMoveH = 1.0f;
                if (v) o.worldFTileMoveV = 1.0f;
                break;
            case 2:
                if (h) o.worldFTileMoveH = -1.0f;
                if (v) o.worldFTileMoveV = -1.0f;
                break;
            case 3:
                if (v) o.worldFTileMoveV = -1.0f;
                break;
            case 4:
                if (h) o.worldFTileMoveH = -1.0f;
                break;
            case 5:
                if (h) o.worldFTileMoveH = 1.0f;
                break;
            case 6:
                if (v) o.worldFTileMoveV = 1.0f;
                break;
            default:
                break;
        }
    }
    BroadPhaseNoteChange(i);
}

// ---------------------------------------------------------------------------
// Following and rotation

void FollowTarget(const std::string& name, int32_t follower) {
    FAULT_MARK();
    const int32_t last = LastIndex();
    for (int32_t k = 0; k <= last; ++k) {
        const WorldObject& c = Objects[static_cast<size_t>(k)];
        if (c.IsActive != 0 && c.worldFTileIDString == name) {
            SteerTowards(k, follower);
            return;
        }
    }
}

void SteerTowards(int32_t target, int32_t follower) {
    FAULT_MARK();
    if (!ValidIndex(target) || !ValidIndex(follower)) return;
    WorldObject& f = Objects[static_cast<size_t>(follower)];
    if (f.AI != 0) {
        AiDecide(target, follower, 15);
        return;
    }
    const WorldObject& t = Objects[static_cast<size_t>(target)];
    if (f.worldFTileMoveH != 0.0f) {
        if (t.MapX > f.MapX) {
            f.worldFTileMoveH = 1.0f;
        } else if (t.MapX < f.MapX) {
            f.worldFTileMoveH = -1.0f;
        }
    }
    if (f.worldFTileMoveV != 0.0f) {
        if (t.MapY > f.MapY) {
            f.worldFTileMoveV = 1.0f;
        } else if (t.MapY < f.MapY) {
            f.worldFTileMoveV = -1.0f;
        }
    }
    BroadPhaseNoteChange(follower);
}

void ApplyRotation(int32_t i, float width, float height, float angle) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    o.Angle = o.Angle + o.worldFTileRotate;
    // An empty box has no diagonal to turn about: the corners stay as they are.
    if (width == 0.0f || height == 0.0f) return;

    const float r = std::sqrt(width * width + height * height) / 2.0f;
    const float alpha = std::atan(width / height);
    const float cx = width / 2.0f, cy = height / 2.0f;
    const float a1 = angle - alpha, a2 = angle + alpha;
    const float a3 = angle - alpha + Pi, a4 = angle + alpha + Pi;
    const float c[8] = {cx + r * std::cos(a1), cy + r * std::sin(a1), cx + r * std::cos(a2), cy + r * std::sin(a2),
                        cx + r * std::cos(a3), cy + r * std::sin(a3), cx + r * std::cos(a4), cy + r * std::sin(a4)};
    // Sizes or angles beyond the float range give no usable corners.
    for (float v : c)
        if (!std::isfinite(v)) return;
    PfSpriteSetCorners(o.CurrentSprite, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
}

// ---------------------------------------------------------------------------
// Steering and scrolling

void SteerObject(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    if (Objects[static_cast<size_t>(i)].worldFTileUseJoyStick != 0 && JoystickPresent == 1) {
        SteerByJoystick(i);
    } else {
        SteerByKeyboard(i);
    }
}

void SteerByKeyboard(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    o.worldFTileMoveH = 0.0f;
    o.worldFTileMoveV = 0.0f;
    // A player hidden by flicker stands still for the frame.
    if (o.IsActive == 1) {
        if (PfKeyHeld(KeyLeft)) o.worldFTileMoveH = -1.0f;
        if (PfKeyHeld(KeyRight)) o.worldFTileMoveH = 1.0f;
        if (PfKeyHeld(KeyUp)) o.worldFTileMoveV = -1.0f;
        if (PfKeyHeld(KeyDown)) o.worldFTileMoveV = 1.0f;
    }
    BroadPhaseNoteChange(i);
}

void SteerByJoystick(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    o.worldFTileMoveH = static_cast<float>(std::clamp(PfJoyAxisX(), -1, 1));
    o.worldFTileMoveV = static_cast<float>(std::clamp(PfJoyAxisY(), -1, 1));
    BroadPhaseNoteChange(i);
}

void ScrollWithPlayer(int32_t i) {
    FAULT_MARK();
    if (!ValidIndex(i)) return;
    const WorldObject& o = Objects[static_cast<size_t>(i)];
    if (o.CanMoveH != 0) MatrixOffsetX = MatrixOffsetX - o.worldFTileMoveH * o.VeloX * static_cast<float>(o.CanMoveH);
    if (o.CanMoveV != 0) MatrixOffsetY = MatrixOffsetY - o.worldFTileMoveV * o.VeloY * static_cast<float>(o.CanMoveV);
}
