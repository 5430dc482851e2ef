#define FAULT_MODULE "IO"
// The grid of cells over the world, its marks, and the map-start shift.
#include "grid.h"

#include "numbers.h"
#include "pf_system.h"
#include "state.h"

GridCellIndex CellOfPoint(float x, float y) {
    // A cell size of 0 puts every point off the grid except the origin.
    auto cell = [](float v, float size) -> int32_t {
        if (size == 0.0f) return v > 0.0f ? INT32_MAX : (v < 0.0f ? INT32_MIN : 0);
        return CeilToInt32(v / size);
    };
    return {cell(x, World.AreaWidth), cell(y, World.AreaHeight)};
}

void GridReset() {
    FAULT_MARK();
    World.AreaWidth = static_cast<float>(CeilToInt32(World.AreaWidth * World.ScaleX));
    World.AreaHeight = static_cast<float>(CeilToInt32(World.AreaHeight * World.ScaleY));
    int32_t last = World.MATRIXSIZE < MatrixSizeLimit ? World.MATRIXSIZE : MatrixSizeLimit;
    if (last >= static_cast<int32_t>(World.Grid.size())) last = static_cast<int32_t>(World.Grid.size()) - 1;
    for (int32_t i = 0; i <= last; ++i) {
        std::vector<GridCell>& column = World.Grid[static_cast<size_t>(i)];
        for (int32_t j = 0; j <= last && j < static_cast<int32_t>(column.size()); ++j) {
            column[static_cast<size_t>(j)].CellX =
                static_cast<float>(CeilToInt32(static_cast<float>(i) * World.AreaWidth));
            column[static_cast<size_t>(j)].CellY =
                static_cast<float>(CeilToInt32(static_cast<float>(j) * World.AreaHeight));
        }
    }
}

// Marks the three corners of one object with its collision code. Codes of 9 or less
// mark nothing and clear nothing.
static void MarkObject(const WorldObject& o) {
    if (o.worldFTileCollision <= 9) return;
    const float xs[3] = {o.MapX, o.MapX + o.Width, o.MapX};
    const float ys[3] = {o.MapY, o.MapY, o.MapY + o.Height};
    for (int k = 0; k < 3; ++k) {
        const GridCellIndex c = CellOfPoint(xs[k], ys[k]);
        // The cursor's cell doubles as the marking's working storage: after a load the
        // overlay shows the last corner marked until the mouse is read again.
        View.AreaX = c.column;
        View.AreaY = c.row;
        if (c.column < 0 || c.row < 0) continue;
        // Corners beyond the last cell lie outside the grid and mark nothing.
        if (static_cast<size_t>(c.column) >= World.Grid.size()) continue;
        std::vector<GridCell>& column = World.Grid[static_cast<size_t>(c.column)];
        if (static_cast<size_t>(c.row) >= column.size()) continue;
        column[static_cast<size_t>(c.row)].Occupant = o.worldFTileCollision;
    }
}

void MarkGrid() {
    FAULT_MARK();
    const int32_t last = LastLiveIndex();
    for (int32_t i = 0; i <= last; ++i) MarkObject(World.Objects[static_cast<size_t>(i)]);
}

void MapStartShift() {
    FAULT_MARK();
    const int32_t last = LastLiveIndex();
    if (last < 0) return;
    size_t start = 0;
    for (int32_t i = 0; i <= last; ++i) {
        if (World.Objects[static_cast<size_t>(i)].worldFTileIDString == "MAPSTART") {
            start = static_cast<size_t>(i);
            break;
        }
    }
    Level.MatrixOffsetX = World.Objects[start].MapX;
    Level.MatrixOffsetY = World.Objects[start].MapY;

    // Moving object i and then marking the whole grid, for every i in turn, leaves
    // exactly the marks of two passes: first each object k >= 1 at its old place in
    // index order (the last old-place write to a cell comes from the highest such k,
    // in the iteration just before k moves), then every object at its new place in
    // index order (the final iteration, which overwrites every cell it touches).
    // Doing the two passes keeps the result and avoids quadratic time in large levels.
    for (int32_t k = 1; k <= last; ++k) MarkObject(World.Objects[static_cast<size_t>(k)]);
    for (int32_t i = 0; i <= last; ++i) {
        WorldObject& o = World.Objects[static_cast<size_t>(i)];
        o.MapX -= Level.MatrixOffsetX;
        o.MapY -= Level.MatrixOffsetY;
    }
    MarkGrid();
}
