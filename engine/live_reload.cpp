#define FAULT_MODULE "Main Module"
// The watch is asked once per pass and never blocks: a file still being written is held
// back by the platform until it has been quiet for a moment, so a half-saved level is
// never read.
#include "live_reload.h"

#include <string>
#include <vector>

#include "catalogue.h"
#include "level_load.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "pf_watch.h"
#include "state.h"

namespace {

constexpr int32_t kQuietMs = 250;  // an editor's save is done well within this
bool g_Watching = false;           // written here only

// The path as the watch reports it: relative to the world folder, '/' separators.
std::string WatchedName(const std::string& path) {
    std::string p = PfResolvePath(path);
    const std::string folder = PfWorkingFolder();
    if (p.compare(0, folder.size(), folder) == 0) p = p.substr(folder.size());
    while (p.compare(0, 2, "./") == 0) p = p.substr(2);
    return p;
}

}  // namespace

bool LiveReloadStart() {
    g_Watching = PfWatchStart(PfWorkingFolder());
    return g_Watching;
}

void LiveReloadStop() {
    if (g_Watching) PfWatchStop();
    g_Watching = false;
}

bool ApplyWorldEdits() {
    FAULT_MARK();
    if (!g_Watching) return false;
    const std::vector<std::string> changed = PfWatchSettled(kQuietMs);
    if (changed.empty()) return false;
    const std::string level = WatchedName(LevelFileName(CurrentLevel));
    const std::string folders[] = {WatchedName(GFX), WatchedName(ANIMSYSTEM), WatchedName(SOUNDPATH)};
    bool levelChanged = false, contentChanged = false;
    for (const std::string& name : changed) {
        levelChanged = levelChanged || name == level;
        for (const std::string& folder : folders)
            contentChanged = contentChanged || (!folder.empty() && name.compare(0, folder.size(), folder) == 0);
    }
    if (contentChanged) {
        // The catalogue's images are let go first, so the edited pictures are read from disk
        // and not taken from the images still held.
        for (int32_t& image : TypeSprites) {
            if (PfImageValid(image)) PfImageFree(image);
            image = 0;
        }
        BuildTypeCatalogue();
        BuildSoundCatalogue();
    }
    return levelChanged || contentChanged;
}
