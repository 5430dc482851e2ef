#define FAULT_MODULE "SGFXCORE"
#include "broad_phase.h"

#include "pf_system.h"
#include "sim_shared.h"
#include "state.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

int8_t UseBroadPhase = 1;
int32_t BroadPhaseUpdating = -1;

using namespace sim;

namespace {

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
    bool following = false;              // the running update is followed (UseBroadPhase at its start)
    int32_t lastUpdated = -1;            // index of the last followed UpdateObject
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
    return s.x1 - s.x0 <= size && s.y1 - s.y0 <= size && s.x0 >= home.x - l.slack && s.x0 < home.x + size + l.slack &&
           s.y0 >= home.y - l.slack && s.y0 < home.y + size + l.slack;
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
    if (!ObjectInTable(k) || !IsCandidate(World.Objects[static_cast<size_t>(k)])) {
        if (was == Filed::Home) node.box = NoBox;
        if (was == Filed::Overflow) DropOverflow(position);
        b.filed[p] = Filed::No;
        return;
    }
    const Box box = CandidateBox(World.Objects[static_cast<size_t>(k)]);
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
    const bool sameList = b.objectCount == World.Objects.size() && b.listCopy.size() == n &&
                          std::equal(b.listCopy.begin(), b.listCopy.end(), World.CollisionList.begin());
    if (!sameList) {
        b.listCopy.assign(World.CollisionList.begin(), World.CollisionList.begin() + count);
        b.objectCount = World.Objects.size();
        b.nextPosition.assign(n, -1);
        b.firstPosition.assign(World.Objects.size(), -1);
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

    // Every box and its size class, and where the low corners of each class lie.
    Bounds perClass[MaxLevels + 1];
    int32_t live = 0;
    for (int32_t p = 0; p < count; ++p) {
        const int32_t k = b.listCopy[static_cast<size_t>(p)];
        int32_t& sizeClass = b.classes[static_cast<size_t>(p)];
        if (!ObjectInTable(k)) {
            sizeClass = -1;
            continue;
        }
        const WorldObject& o = World.Objects[static_cast<size_t>(k)];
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

// Overlap without branches, for scanning runs of nodes.
bool OverlapFlat(Box a, Box b) {
    const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
    return (ax < bx + b.w) & (ax + a.w > bx) & (ay < by + b.h) & (ay + a.h > by);
}

}  // namespace

void BroadPhaseInvalidate() { g_Broad.synced = false; }

// During an update the grids follow at once (the updating object itself is brought up to
// date when its update ends); a change made from outside an update is taken up by a new
// layout at the next update.
void BroadPhaseNoteOtherChange(int32_t k) {
    if (BroadPhaseUpdating < 0) {
        g_Broad.synced = false;
    } else if (k != BroadPhaseUpdating && g_Broad.synced) {
        RefreshObject(k);
    }
}

void BroadPhaseStartUpdate(int32_t i) {
    // With the plain scan the grids are out of date for the whole update, so passing over
    // the updating object's own changes loses nothing there either, and spares the call.
    BroadPhaseUpdating = i;
    g_Broad.following = UseBroadPhase != 0;
    if (!g_Broad.following) {
        g_Broad.synced = false;
        return;
    }
    // A pass runs through consecutive indices; anything else starts a new pass, and the
    // world may have changed in between (end of frame, level load, user keys).
    if (!g_Broad.synced || static_cast<int64_t>(i) != static_cast<int64_t>(g_Broad.lastUpdated) + 1 ||
        g_Broad.objectCount != World.Objects.size() || g_Broad.listCopy.size() != static_cast<size_t>(ListedCount()))
        SyncAll();
}

void BroadPhaseEndUpdate(int32_t i) {
    BroadPhaseUpdating = -1;
    if (!g_Broad.following) return;
    g_Broad.lastUpdated = i;
    if (g_Broad.synced) RefreshObject(i);
}

// The grids' answer to the collision pass: every list position whose filed box touches
// the mover's, in list order.
bool BroadPhaseQuery(int32_t mover, Box m, BroadPhaseFound& answer) {
    if (UseBroadPhase == 0 || !g_Broad.synced || BroadPhaseUpdating != mover) return false;
    FAULT_MARK();
    BroadPhase& b = g_Broad;
    const Span ms = SpanOf(m);
    // The mover's own entry is nearly always in range; its first position is passed over
    // here, a second one by the collision pass.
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
    answer = {found, hits};
    return true;
}

// A filed box is the object's own box while it can be hit.
BroadPhaseEntry BroadPhaseFiled(int32_t position) {
    const BroadPhase& b = g_Broad;
    const int32_t k = b.listCopy[static_cast<size_t>(position)];
    const Filed where = b.filed[static_cast<size_t>(position)];
    Box box = NoBox;
    if (where == Filed::Home) {
        box = b.nodes[static_cast<size_t>(b.nodeOf[static_cast<size_t>(position)])].box;
    } else {
        for (const OverflowEntry& e : b.overflow)
            if (e.position == position) box = e.box;
    }
    return {k, box};
}
