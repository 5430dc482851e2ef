// Animation folders, level files and level loading, grid placement and scale factors.
#pragma once
#include <cstdint>
#include <string>

// Animation folders: frames of one direction of the object's animContainer, numbers 1 to
// the object's MaxAnimFrames (which the level loader caps at 31).
// After a load, the direction's count is the highest frame number that loaded, 0 when
// none did. Every slot 1..31 that holds no frame of this object (a gap in the numbers,
// a number above the limit) holds image 0, sprite 0 and size 0, never a handle of an
// earlier occupant; the frame steppers treat a 0 sprite as "keep the current sprite".
void LoadDirectionLeft(int32_t object);
void LoadDirectionRight(int32_t object);
void LoadDirectionUp(int32_t object);
void LoadDirectionDown(int32_t object);
void LoadDirectionDefault(int32_t object);

// Level loading.
void LoadLevel();
void ParseLevelFile(const std::string& path);
// The level file's name for a level number: SIMCORE + "LVL" + n + ".dll".
std::string LevelFileName(int32_t level);
void TakeSnapshot(int32_t object);

// Grid and map placement.
void GridReset();
void CellOfPoint(float x, float y, int32_t& column, int32_t& row);
void MarkGrid();
void MapStartShift();

// Screen scale factors.
void ScaleObject(int32_t object);
// Computes ScaleX, ScaleY, BottomBarHeight and the aspect values from the screen size
// and the design size (the first steps of ScaleObject).
void ComputeScaleFactors();
