// The grid of cells over the world and the map-start shift.
#pragma once
#include <cstdint>

void GridReset();
void CellOfPoint(float x, float y, int32_t& column, int32_t& row);
void MarkGrid();
void MapStartShift();
