#define FAULT_MODULE "SGFXCORE"
#include "SGFXCORE.h"

#include "react.h"
#include "ai_hook.h"
#include "state.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_keycodes.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "numbers.h"
#include "game_hook.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

int8_t UseBroadPhase = 1;

using namespace std::string_view_literals;

namespace {

// Scan codes of the steering keys.

constexpr float Pi = 3.1415927f;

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
    if (k == mover || !ObjectInTable(k)) return;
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
// Broad phase: loose uniform grids over the candidates' boxes, laid out afresh at the
// start of every pass.
//
// Every list position is filed once, in the cell that holds the low corner of its box's
// closed extent (an inverted box spans from x + w to x). Boxes are sorted into levels by
// size: level 0 takes every box up to the base cell size, twice the median size rounded
// up to a power of two, and each further level boxes twice as large, so a few big walls
// do not force big cells on a crowd of small creatures. A box is never larger than a cell
// of its level, so a box that overlaps the mover's has its low corner less than a cell
// before the mover's near edge and before its far edge: the query reads the cells over
// that range on each level.
//
// The start of a pass has to read every record anyway: a counting sort then lays the
// nodes out cell by cell and row by row, so the cells a query reads in one row are one
// run of memory, scanned without following links. During the pass a changed box stays in
// its node while its low corner stays within a slack margin around its cell, which the
// query range includes; one step per frame keeps nearly every mover there. A box that
// leaves it (a shot placed far off, an object that comes into the screen, a box grown past
// its level) goes to a short overflow list that every query reads; when that list grows
// long the grids are laid out again.
//
// A node holds the filed box, kept equal to the object's own (a box that meets nothing
// while its object cannot be hit), so a query reads a few cache lines, no object record
// of an entry that cannot touch the mover, and a hit is a contact.

constexpr int32_t MinShift = 3;
constexpr int32_t MaxShift = 34;  // a box of 32-bit numbers spans less than 2^33 pixels
constexpr int32_t MaxLevels = MaxShift + 1;

// A box that overlaps no box: its right edge, in 64 bits, is left of every 32-bit x.
constexpr Box NoBox{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};

// The closed extent of a box. Boxes are passed by value: they fit in two registers.
struct Span {
    int64_t x0, y0, x1, y1;
};

Span SpanOf(Box b) {
    const int64_t xa = b.x, xb = xa + b.w, ya = b.y, yb = ya + b.h;
    return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

// The smallest L with 2^L at least the larger side of the extent.
int32_t SizeClass(const Span& s) {
    const uint64_t e = static_cast<uint64_t>(std::max(s.x1 - s.x0, s.y1 - s.y0));
    return e <= 1 ? 0 : static_cast<int32_t>(std::bit_width(e - 1));
}

struct GridLevel {
    int32_t shift = MinShift;  // cells of 2^shift pixels
    int64_t slack = 0;         // how far a low corner may stray from its cell
    int64_t x0 = 0, y0 = 0;    // cell coordinates of the first column and row
    int32_t cols = 0, rows = 0;
    int32_t first = 0;  // its first cell in BroadPhase::cellStart
};

struct GridNode {
    Box box = NoBox;
    int32_t position = 0;
};

// The cell a list position's node lies in (its pixel origin) and the cell's level, or
// level -1 when the position has no node in a grid.
struct Home {
    int64_t x = 0, y = 0;
    int32_t level = -1;
};

enum class Filed : int8_t { No, Home, Overflow };

struct OverflowEntry {
    Box box;
    int32_t position;
};

struct BroadPhase {
    bool synced = false;
    int32_t lastUpdated = -1;  // index of the last finished UpdateObject
    int32_t updating = -1;     // index whose UpdateObject is running, -1 outside a pass
    std::vector<int32_t> listCopy;       // the list the grids were made from
    size_t objectCount = 0;              // Objects.size() when they were made
    std::vector<int32_t> firstPosition;  // per object: its first list position, -1 if none
    std::vector<int32_t> nextPosition;   // per position: the next position of its object
    int32_t baseShift = MinShift;
    std::vector<GridLevel> levels;
    std::vector<int32_t> cellStart;  // per cell of every level its first node, and the end
    std::vector<GridNode> nodes;     // in cell order, then the positions without a cell
    std::vector<int32_t> nodeOf;     // per position
    std::vector<Home> homes;         // per position
    std::vector<Filed> filed;        // per position
    std::vector<OverflowEntry> overflow;
    size_t overflowLimit = 0;
    std::vector<int32_t> found;  // room for every position, so a query writes unchecked
    // Scratch space of the layout, kept to spare the allocations.
    std::vector<Box> boxes;
    std::vector<int32_t> classes;  // size class; -1 no valid object; -2 - class: cannot be hit now
    std::vector<int32_t> cells;    // the cell of each position, -1 if none
    std::vector<int64_t> corners;
};

BroadPhase g_Broad;

// Asks for the lines of a record that the candidate test reads, ahead of their use.
void PrefetchCandidate(int32_t k) {
    if (!ObjectInTable(k)) return;
    const WorldObject& o = Objects[static_cast<size_t>(k)];
    __builtin_prefetch(&o.MapX);
    __builtin_prefetch(&o.Height);
    __builtin_prefetch(&o.IsActive);
    __builtin_prefetch(&o.CanMoveH);
    __builtin_prefetch(&o.IsInScreen);
}

// The cell whose node a box of the given size class takes, with that cell's home, or -1.
int32_t CellOf(const Span& s, int32_t sizeClass, Home& home) {
    const BroadPhase& b = g_Broad;
    const size_t level = static_cast<size_t>(std::max(0, sizeClass - b.baseShift));
    if (level >= b.levels.size()) return -1;
    const GridLevel& l = b.levels[level];
    const int64_t cx = (s.x0 >> l.shift) - l.x0, cy = (s.y0 >> l.shift) - l.y0;
    if (cx < 0 || cx >= l.cols || cy < 0 || cy >= l.rows) return -1;
    home = {(l.x0 + cx) << l.shift, (l.y0 + cy) << l.shift, static_cast<int32_t>(level)};
    return l.first + static_cast<int32_t>(cy * l.cols + cx);
}

// A box may stay in its node while it is no larger than the cell and its low corner is
// within the cell's slack.
bool FitsHome(Box box, const Home& home) {
    if (home.level < 0) return false;
    const GridLevel& l = g_Broad.levels[static_cast<size_t>(home.level)];
    const Span s = SpanOf(box);
    const int64_t size = int64_t{1} << l.shift;
    return s.x1 - s.x0 <= size && s.y1 - s.y0 <= size && s.x0 >= home.x - l.slack &&
           s.x0 < home.x + size + l.slack && s.y0 >= home.y - l.slack && s.y0 < home.y + size + l.slack;
}

void DropOverflow(int32_t position) {
    std::vector<OverflowEntry>& list = g_Broad.overflow;
    for (size_t j = 0; j < list.size(); ++j) {
        if (list[j].position != position) continue;
        list[j] = list.back();
        list.pop_back();
        return;
    }
}

// Files one list position where its object's current state says it belongs.
void RefreshPosition(int32_t position) {
    BroadPhase& b = g_Broad;
    const size_t p = static_cast<size_t>(position);
    const int32_t k = b.listCopy[p];
    const Filed was = b.filed[p];
    GridNode& node = b.nodes[static_cast<size_t>(b.nodeOf[p])];
    if (!ObjectInTable(k) || !IsCandidate(Objects[static_cast<size_t>(k)])) {
        if (was == Filed::Home) node.box = NoBox;
        if (was == Filed::Overflow) DropOverflow(position);
        b.filed[p] = Filed::No;
        return;
    }
    const Box box = CandidateBox(Objects[static_cast<size_t>(k)]);
    if (FitsHome(box, b.homes[p])) {
        if (was == Filed::Overflow) DropOverflow(position);
        node.box = box;
        b.filed[p] = Filed::Home;
        return;
    }
    node.box = NoBox;
    b.filed[p] = Filed::Overflow;
    if (was == Filed::Overflow) {
        for (OverflowEntry& e : b.overflow)
            if (e.position == position) e.box = box;
        return;
    }
    b.overflow.push_back({box, position});
    // Every query reads the whole list: past its limit the grids are laid out again
    // before the next update.
    if (b.overflow.size() > b.overflowLimit) b.synced = false;
}

void RefreshObject(int32_t k) {
    if (k < 0 || static_cast<size_t>(k) >= g_Broad.firstPosition.size()) return;
    for (int32_t p = g_Broad.firstPosition[static_cast<size_t>(k)]; p >= 0;
         p = g_Broad.nextPosition[static_cast<size_t>(p)])
        RefreshPosition(p);
}

struct Bounds {
    int32_t count = 0;
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
};

int64_t CellsOver(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t shift) {
    return ((x1 >> shift) - (x0 >> shift) + 1) * ((y1 >> shift) - (y0 >> shift) + 1);
}

// The low and high ends of the low corners of a level's boxes on one axis, leaving out
// the few furthest on either side.
std::pair<int64_t, int64_t> TrimmedRange(int32_t level, bool vertical) {
    BroadPhase& b = g_Broad;
    b.corners.clear();
    for (size_t p = 0; p < b.classes.size(); ++p) {
        if (b.classes[p] < 0 || std::max(0, b.classes[p] - b.baseShift) != level) continue;
        const Span s = SpanOf(b.boxes[p]);
        b.corners.push_back(vertical ? s.y0 : s.x0);
    }
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(b.corners.size());
    const std::ptrdiff_t skip = std::min<std::ptrdiff_t>(std::max<std::ptrdiff_t>(n / 64, 2), n / 4);
    const auto low = b.corners.begin() + skip, high = b.corners.end() - 1 - skip;
    std::nth_element(b.corners.begin(), low, b.corners.end());
    std::nth_element(low, high, b.corners.end());
    return {*low, *high};
}

// Columns and rows over the low corners of a level's boxes, with no more than a few
// cells per box: a sparse world gets larger cells, and when a few far-off boxes stretch
// the grid, they are left to the overflow list instead.
void FitLevel(GridLevel& l, int32_t level, const Bounds& bounds) {
    const int64_t limit = std::max<int64_t>(1024, 4 * static_cast<int64_t>(bounds.count));
    int64_t x0 = bounds.x0, y0 = bounds.y0, x1 = bounds.x1, y1 = bounds.y1;
    const int64_t cells = CellsOver(x0, y0, x1, y1, l.shift);
    if (cells > 4 * limit) {
        const auto [tx0, tx1] = TrimmedRange(level, false);
        const auto [ty0, ty1] = TrimmedRange(level, true);
        if (CellsOver(tx0, ty0, tx1, ty1, l.shift) < cells / 16) {
            x0 = tx0;
            y0 = ty0;
            x1 = tx1;
            y1 = ty1;
        }
    }
    while (l.shift < MaxShift && CellsOver(x0, y0, x1, y1, l.shift) > limit) ++l.shift;
    l.x0 = x0 >> l.shift;
    l.y0 = y0 >> l.shift;
    l.cols = static_cast<int32_t>((x1 >> l.shift) - l.x0 + 1);
    l.rows = static_cast<int32_t>((y1 >> l.shift) - l.y0 + 1);
}

// Lays the grids out afresh from the object table as it is now.
void Rebuild() {
    FAULT_MARK();
    BroadPhase& b = g_Broad;
    const int32_t count = ListedCount();
    const size_t n = static_cast<size_t>(count);
    const bool sameList = b.objectCount == Objects.size() && b.listCopy.size() == n &&
                          std::equal(b.listCopy.begin(), b.listCopy.end(), CollisionList.begin());
    if (!sameList) {
        b.listCopy.assign(CollisionList.begin(), CollisionList.begin() + count);
        b.objectCount = Objects.size();
        b.nextPosition.assign(n, -1);
        b.firstPosition.assign(Objects.size(), -1);
        // Chains are built from the back so each object's positions run in list order.
        for (int32_t p = count - 1; p >= 0; --p) {
            const int32_t k = b.listCopy[static_cast<size_t>(p)];
            if (!ObjectInTable(k)) continue;
            b.nextPosition[static_cast<size_t>(p)] = b.firstPosition[static_cast<size_t>(k)];
            b.firstPosition[static_cast<size_t>(k)] = p;
        }
        b.nodeOf.resize(n);
        b.homes.resize(n);
        b.filed.resize(n);
        b.nodes.resize(n);
        b.boxes.resize(n);
        b.classes.resize(n);
        b.cells.resize(n);
        b.found.resize(n + 1);
    }

    // Every box and its size class, and where the low corners of each class lie. Each
    // record is read once; asking for them a few entries ahead hides the wait.
    constexpr int32_t Ahead = 0;
    Bounds perClass[MaxLevels + 1];
    int32_t live = 0;
    for (int32_t p = 0; p < count; ++p) {
        if (p + Ahead < count) PrefetchCandidate(b.listCopy[static_cast<size_t>(p + Ahead)]);
        const int32_t k = b.listCopy[static_cast<size_t>(p)];
        int32_t& sizeClass = b.classes[static_cast<size_t>(p)];
        if (!ObjectInTable(k)) {
            sizeClass = -1;
            continue;
        }
        const WorldObject& o = Objects[static_cast<size_t>(k)];
        const Box box = CandidateBox(o);
        const Span s = SpanOf(box);
        b.boxes[static_cast<size_t>(p)] = box;
        sizeClass = std::min(SizeClass(s), MaxLevels);
        if (IsCandidate(o)) {
            Bounds& c = perClass[sizeClass];
            ++c.count;
            c.x0 = std::min(c.x0, s.x0);
            c.y0 = std::min(c.y0, s.y0);
            c.x1 = std::max(c.x1, s.x0);
            c.y1 = std::max(c.y1, s.y0);
            ++live;
        } else {
            // It gets a node too, where its box is now, for when it can be hit later in
            // the pass (a flicker that ends, say).
            sizeClass = -2 - sizeClass;
        }
    }

    // Base cells twice the median size: a typical box lies in one cell, and the query
    // around a typical mover reads two or three cells on each axis.
    int32_t median = 0;
    for (int32_t seen = 0; median < MaxLevels; ++median) {
        seen += perClass[median].count;
        if (2 * seen >= live) break;
    }
    b.baseShift = std::clamp(median + 1, MinShift, MaxShift);

    // The grids cover the low corners of the boxes that can be hit now.
    Bounds bounds[MaxLevels + 1];
    int32_t levelCount = 1;
    for (int32_t c = 0; c <= MaxLevels; ++c) {
        const Bounds& from = perClass[c];
        if (from.count == 0) continue;
        const int32_t level = std::max(0, c - b.baseShift);
        Bounds& l = bounds[level];
        levelCount = std::max(levelCount, level + 1);
        l.count += from.count;
        l.x0 = std::min(l.x0, from.x0);
        l.y0 = std::min(l.y0, from.y0);
        l.x1 = std::max(l.x1, from.x1);
        l.y1 = std::max(l.y1, from.y1);
    }
    b.levels.assign(static_cast<size_t>(levelCount), GridLevel{});
    int64_t cellCount = 0;
    for (int32_t j = 0; j < levelCount; ++j) {
        GridLevel& l = b.levels[static_cast<size_t>(j)];
        l.shift = std::min(b.baseShift + j, MaxShift);
        if (bounds[j].count > 0) FitLevel(l, j, bounds[j]);
        // A mover steps a few pixels a frame; a quarter cell of slack keeps it in its node
        // for the whole pass.
        l.slack = (int64_t{1} << l.shift) / 4;
        l.first = static_cast<int32_t>(cellCount);
        cellCount += static_cast<int64_t>(l.cols) * l.rows;
    }

    // A counting sort of the positions by cell, each cell in list order; the positions
    // without a cell come last.
    b.cellStart.assign(static_cast<size_t>(cellCount) + 1, 0);
    b.overflow.clear();
    for (size_t p = 0; p < n; ++p) {
        const int32_t sizeClass = b.classes[p];
        int32_t cell = -1;
        b.homes[p] = Home{};
        if (sizeClass != -1) {
            cell = CellOf(SpanOf(b.boxes[p]), sizeClass >= 0 ? sizeClass : -2 - sizeClass, b.homes[p]);
        }
        b.cells[p] = cell;
        if (cell >= 0) ++b.cellStart[static_cast<size_t>(cell) + 1];
        if (sizeClass < 0) {
            b.filed[p] = Filed::No;
        } else if (cell >= 0) {
            b.filed[p] = Filed::Home;
        } else {
            b.filed[p] = Filed::Overflow;
            b.overflow.push_back({b.boxes[p], static_cast<int32_t>(p)});
        }
    }
    for (size_t c = 1; c < b.cellStart.size(); ++c) b.cellStart[c] += b.cellStart[c - 1];
    int32_t spare = b.cellStart.back();
    for (size_t p = 0; p < n; ++p) {
        const int32_t cell = b.cells[p];
        const int32_t at = cell >= 0 ? b.cellStart[static_cast<size_t>(cell)]++ : spare++;
        b.nodes[static_cast<size_t>(at)] = {b.filed[p] == Filed::Home ? b.boxes[p] : NoBox, static_cast<int32_t>(p)};
        b.nodeOf[p] = at;
    }
    // Filling has moved every start on to the end of its cell, the start of the next.
    for (size_t c = b.cellStart.size() - 1; c > 0; --c) b.cellStart[c] = b.cellStart[c - 1];
    b.cellStart[0] = 0;
    // A world with boxes left over even by a fresh layout gets room for as many again
    // before the next.
    b.overflowLimit = std::max(16 + n / 256, 2 * b.overflow.size());
    b.synced = true;
}

// Brings the grids up to the object table as it is now.
void SyncAll() { Rebuild(); }

// Asks for the part of a record that an update reads (all that follows the frame tables).
void PrefetchRecord(int32_t k) {
    if (!ObjectInTable(k)) return;
    const WorldObject& o = Objects[static_cast<size_t>(k)];
    const char* from = reinterpret_cast<const char*>(&o.IsFullyInScreen);
    const char* to = reinterpret_cast<const char*>(&o.IsInScreen);
    for (const char* a = from; a < to; a += 64) __builtin_prefetch(a);
    __builtin_prefetch(to);
}

// Overlap without branches, for scanning runs of nodes.
bool OverlapFlat(Box a, Box b) {
    const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
    return (ax < bx + b.w) & (ax + a.w > bx) & (ay < by + b.h) & (ay + a.h > by);
}

// The collision pass through the grids: every list position whose filed box touches the
// mover's, in list order.
void BroadCollide(int32_t mover, Box m) {
    FAULT_MARK();
    BroadPhase& b = g_Broad;
    const Span ms = SpanOf(m);
    // The mover's own entry is nearly always in range; its first position is passed over
    // here, a second one below.
    const int32_t self =
        static_cast<size_t>(mover) < b.firstPosition.size() ? b.firstPosition[static_cast<size_t>(mover)] : -1;
    const GridNode* nodes = b.nodes.data();
    int32_t* found = b.found.data();
    size_t hits = 0;
    auto scan = [&](int32_t from, int32_t to) {
        for (int32_t at = from; at < to; ++at) {
            const GridNode& node = nodes[static_cast<size_t>(at)];
            found[hits] = node.position;
            hits += OverlapFlat(m, node.box) & (node.position != self);
        }
    };
    // The cells of each level whose nodes can touch the mover: low corners from a cell
    // and the slack before the mover's near edge to the slack past its far edge.
    struct Rows {
        const int32_t* first;  // the start of the run in the first row
        int64_t stride;        // from one row to the next
        int32_t rows, span;    // rows, and cells per row
    } reach[MaxLevels];
    int64_t cells = 0;
    const size_t levels = b.levels.size();
    for (size_t j = 0; j < levels; ++j) {
        const GridLevel& l = b.levels[j];
        const int64_t size = (int64_t{1} << l.shift) + l.slack;
        const int64_t x0 = std::max<int64_t>(((ms.x0 - size + 1) >> l.shift) - l.x0, 0);
        const int64_t x1 = std::min<int64_t>(((ms.x1 - 1 + l.slack) >> l.shift) - l.x0, l.cols - 1);
        const int64_t y0 = std::max<int64_t>(((ms.y0 - size + 1) >> l.shift) - l.y0, 0);
        const int64_t y1 = std::min<int64_t>(((ms.y1 - 1 + l.slack) >> l.shift) - l.y0, l.rows - 1);
        if (x0 > x1 || y0 > y1) {
            reach[j] = {nullptr, 0, 0, 0};
            continue;
        }
        reach[j] = {b.cellStart.data() + l.first + y0 * l.cols + x0, l.cols, static_cast<int32_t>(y1 - y0 + 1),
                    static_cast<int32_t>(x1 - x0 + 1)};
        cells += static_cast<int64_t>(reach[j].rows) * reach[j].span;
    }
    if (cells > static_cast<int64_t>(b.nodes.size())) {
        // A mover larger than the crowd's cells: one run over every node.
        scan(0, static_cast<int32_t>(b.nodes.size()));
    } else {
        for (size_t j = 0; j < levels; ++j) {
            const Rows& r = reach[j];
            for (int32_t row = 0; row < r.rows; ++row) {
                const int32_t* start = r.first + row * r.stride;
                scan(start[0], start[r.span]);
            }
        }
    }
    for (const OverflowEntry& e : b.overflow)
        if (e.position != self && Overlap(m, e.box)) found[hits++] = e.position;
    if (hits > 1) std::sort(found, found + hits);
    // A filed box is the object's own box while it can be hit. The reactions change only
    // the mover (and the look of the other), never what makes a candidate, so the boxes
    // stay right while the contacts are handled.
    for (size_t j = 0; j < hits; ++j) {
        const int32_t position = found[j];
        const int32_t k = b.listCopy[static_cast<size_t>(position)];
        if (k == mover) continue;  // a second listing of the mover
        const Filed where = b.filed[static_cast<size_t>(position)];
        Box box = NoBox;
        if (where == Filed::Home) {
            box = nodes[static_cast<size_t>(b.nodeOf[static_cast<size_t>(position)])].box;
        } else {
            for (const OverflowEntry& e : b.overflow)
                if (e.position == position) box = e.box;
        }
        TestContact(m.x, m.y, m.w, m.h, box.x, box.y, box.w, box.h, mover, k);
    }
}

}  // namespace

void BroadPhaseInvalidate() { g_Broad.synced = false; }

// During an update the grids follow at once (the updating object itself is brought up to
// date when its update ends); a change made from outside an update is taken up by a new
// layout at the next update.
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
    if (!ObjectInTable(i)) return;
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
    // A pass goes through the records in index order: ask for the next ones early.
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
    if (!ObjectInTable(i)) return;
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
    if (!ObjectInTable(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    if (!AnimationDue(o)) return;
    StepFrame(o, o.AnimFramesDefault, o.DefaultSprites, o.DefaultWidths, o.DefaultHeights);
    BroadPhaseNoteChange(i);
}

void RetireFirefly(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    if (o.IsInScreen != 0 || o.IsActive == 0 || o.worldFTileIDString != "GREENFIREFLY"sv) return;
    o.IsActive = 0;
    if (ObjectInTable(o.OwnerIndex)) Objects[static_cast<size_t>(o.OwnerIndex)].HasLiveShot = 0;
    o.OwnerIndex = 0;
    if (o.SoundIndex != 0) PfSoundStop(o.SoundIndex);
    BroadPhaseNoteChange(i);
}

void StepFadeIn(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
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
    if (!ObjectInTable(i)) return;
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
    if (!ObjectInTable(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    o.MapX = PredictX(o);
    BroadPhaseNoteChange(i);
}

void StepY(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    o.MapY = PredictY(o);
    BroadPhaseNoteChange(i);
}

void StepHorizontalAnimation(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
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
    if (!ObjectInTable(i)) return;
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
    if (!ObjectInTable(i)) return;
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
    if (!Overlap({x1, y1, w1, h1}, {x2, y2, w2, h2}) || !ObjectInTable(mover)) return;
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
    if (!ObjectInTable(shooter)) return;
    const WorldObject& s = Objects[static_cast<size_t>(shooter)];
    const int32_t last = LastIndex();
    for (int32_t k = 0; k <= last; ++k) {
        const WorldObject& c = Objects[static_cast<size_t>(k)];
        if (c.IsActive != 0 || c.worldFTileIDString != s.useWeapon) continue;
        // The flag read is the one of the object that fired the shooter; for an object
        // never fired that is object 0. An owner outside the table has no flag set.
        const int32_t owner = s.OwnerIndex;
        if (!ObjectInTable(owner) || Objects[static_cast<size_t>(owner)].HasLiveShot == 0) PlaceShot(k, x, y, shooter);
        return;
    }
}

void PlaceShot(int32_t shot, float x, float y, int32_t shooter) {
    FAULT_MARK();
    if (!ObjectInTable(shot)) return;
    WorldObject& t = Objects[static_cast<size_t>(shot)];
    if (t.worldFTileIDString == "GREENFIREFLY"sv) {
        if (!ObjectInTable(shooter)) return;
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
    if (!ObjectInTable(i)) return;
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
    if (!ObjectInTable(i)) return;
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
    if (!ObjectInTable(target) || !ObjectInTable(follower)) return;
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
    if (!ObjectInTable(i)) return;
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
    if (!ObjectInTable(i)) return;
    if (Objects[static_cast<size_t>(i)].worldFTileUseJoyStick != 0 && JoystickPresent == 1) {
        SteerByJoystick(i);
    } else {
        SteerByKeyboard(i);
    }
}

void SteerByKeyboard(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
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
    if (!ObjectInTable(i)) return;
    WorldObject& o = Objects[static_cast<size_t>(i)];
    o.worldFTileMoveH = static_cast<float>(std::clamp(PfJoyAxisX(), -1, 1));
    o.worldFTileMoveV = static_cast<float>(std::clamp(PfJoyAxisY(), -1, 1));
    BroadPhaseNoteChange(i);
}

void ScrollWithPlayer(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    const WorldObject& o = Objects[static_cast<size_t>(i)];
    if (o.CanMoveH != 0) MatrixOffsetX = MatrixOffsetX - o.worldFTileMoveH * o.VeloX * static_cast<float>(o.CanMoveH);
    if (o.CanMoveV != 0) MatrixOffsetY = MatrixOffsetY - o.worldFTileMoveV * o.VeloY * static_cast<float>(o.CanMoveV);
}
