// Level files and level loading.
#pragma once
#include <cstdint>
#include <string>

void LoadLevel();
// Loads level RequestedLevel as LoadLevel does, its objects read from `path`: the editor
// plays a level as edited, before it is saved.
void LoadLevelFrom(const std::string& path);
void ParseLevelFile(const std::string& path);
// The level file's name for a level number: SIMCORE + "LVL" + n + ".dll".
std::string LevelFileName(int32_t level);
void TakeSnapshot(int32_t object);
