// Level files and level loading.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "content_report.h"

// Loads level RequestedLevel: its sound, the loading music and screen, its objects from
// its file (BuildLevelFromFile), then its sound plays.
void LoadLevel();
// Loads level RequestedLevel as LoadLevel does, its objects read from `bytes` instead of
// its file (`name` is what reports call it): the editor plays a level as edited, unsaved.
void LoadLevelFromBytes(const std::string& name, const std::string& bytes);
// Builds the level from a level file: the level's counters and offsets start afresh, its
// objects are created layer by layer from the file's records, then the world is shifted to
// the map start and the grid is laid out. A file that cannot be opened builds no object
// and sets LevelFileMissing.
void BuildLevelFromFile(const std::string& path);
// The same, from the bytes of a level file, which `name` stands for in reports.
void BuildLevelFromBytes(const std::string& name, const std::string& bytes);
// Reads the level file once as BuildLevelFromFile reads it, creating nothing, and returns the
// problems of its shape (no header, a record short or long, no end line, an empty file):
// none when it reads whole or cannot be opened. The collector installed hears nothing.
std::vector<ContentProblem> LevelFileStructure(const std::string& path);
// Verbs of the level for the floors above. The level counts as shown without a load, so
// that the main loop loads nothing (the editor shows its own text of it).
void MarkLevelShown(int32_t level);
// The missing-level mark taken back (live reload, when a level file is back).
void ForgetMissingLevel();
// What one load leaves for the next (the grid rescaled, the snapshot slot moved on) set
// as before the first load, the grid at this size: every load is then like the first.
void StartLoadsAfresh(float gridWidth, float gridHeight);
// The level file's name for a level number: SIMCORE + "LVL" + n + ".dll".
std::string LevelFileName(int32_t level);
void TakeSnapshot(int32_t object);
