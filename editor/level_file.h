// Level files on disk for the editor: read into a LevelText, and saved so that a save
// cut short by a crash or a full disk never costs the level.
#pragma once
#include <string>

#include "level_edits.h"

// Reads the level the engine knows by `levelPath` (e.g. LEVELS\LVL3.dll: relative to the
// working folder, "\" separators, any case). False when there is no such file to read;
// the caller then starts an empty level.
bool ReadLevelText(const std::string& levelPath, LevelText& level);
// Saves the level in place of the file, keeping its old bytes in LevelBackupPath. A file
// that does not exist yet is made in its folder, which must exist. "" on success, else a
// short reason for the author.
std::string SaveLevelText(const std::string& levelPath, const LevelText& level);
// Where a save keeps the file's old bytes: its path on disk with ".bak" added.
std::string LevelBackupPath(const std::string& levelPath);
