// Level files and level loading.
#pragma once
#include <cstdint>
#include <string>

void LoadLevel();
void ParseLevelFile(const std::string& path);
// The level file's name for a level number: SIMCORE + "LVL" + n + ".dll".
std::string LevelFileName(int32_t level);
void TakeSnapshot(int32_t object);
