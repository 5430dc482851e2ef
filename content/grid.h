// The grid of cells over the world and the map-start shift.
#pragma once
#include <cstdint>

void GridReset();
struct GridCellIndex {
    int32_t column, row;
};
// The cell a world point lies in: each coordinate over the cell size, rounded up.
GridCellIndex CellOfPoint(float x, float y);
void MarkGrid();
void MapStartShift();
