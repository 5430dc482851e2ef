#define FAULT_MODULE "IO"
#include "IO.h"

#include "ENV.h"

void LoadDirectionLeft(int32_t) {}
void LoadDirectionRight(int32_t) {}
void LoadDirectionUp(int32_t) {}
void LoadDirectionDown(int32_t) {}
void LoadDirectionDefault(int32_t) {}
void LoadLevel() { CurrentLevel = RequestedLevel; }
void ParseLevelFile(const std::string&) {}
std::string LevelFileName(int32_t level) { return SIMCORE + "LVL" + std::to_string(level) + ".dll"; }
void TakeSnapshot(int32_t) {}
void GridReset() {}
void CellOfPoint(float, float, int32_t& column, int32_t& row) { column = row = 0; }
void MarkGrid() {}
void MapStartShift() {}
void ScaleObject(int32_t) {}
void ComputeScaleFactors() {}
