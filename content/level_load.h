// Level files and level loading.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "content_report.h"

void LoadLevel();
// Loads level RequestedLevel as LoadLevel does, its objects read from `path`: the editor
// plays a level as edited, before it is saved.
void LoadLevelFrom(const std::string& path);
void ParseLevelFile(const std::string& path);
// Reads the level file once as ParseLevelFile reads it, creating nothing, and returns the
// problems of its shape (no header, a record short or long, no end line, an empty file):
// none when it reads whole or cannot be opened. The collector installed hears nothing.
std::vector<ContentProblem> LevelFileStructure(const std::string& path);
// The level file's name for a level number: SIMCORE + "LVL" + n + ".dll".
std::string LevelFileName(int32_t level);
void TakeSnapshot(int32_t object);
