// Level files on disk for the editor.
#include "level_file.h"

#include "pf_files.h"

namespace {

// The file the engine would read for `levelPath`. For a file not made yet the resolver
// still finds its folder in any case and keeps the new name as written.
std::string LevelPathOnDisk(const std::string& levelPath) { return PfResolvePath(levelPath); }

}  // namespace

bool ReadLevelText(const std::string& levelPath, LevelText& level) {
    std::string bytes;
    if (!PfReadWholeFile(LevelPathOnDisk(levelPath), bytes)) return false;
    level = ParseLevelText(bytes);
    return true;
}

std::string SaveLevelText(const std::string& levelPath, const LevelText& level) {
    return PfReplaceFile(LevelPathOnDisk(levelPath), LevelTextBytes(level), LevelBackupPath(levelPath));
}

std::string LevelBackupPath(const std::string& levelPath) { return LevelPathOnDisk(levelPath) + ".bak"; }
