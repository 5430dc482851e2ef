#define FAULT_MODULE "Main Module"
// What the author saved, and how far it reaches. The watch is asked once per pass and
// never blocks: a file still being written is held back by the platform until it has been
// quiet for a moment, and a level file that does not read whole is held back here.
#include "live_reload.h"

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue.h"
#include "content_report.h"
#include "errors.h"
#include "halt.h"
#include "level_load.h"
#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "pf_watch.h"
#include "problem_list.h"
#include "state.h"

namespace {

constexpr int32_t kQuietMs = 250;  // an editor's save is done well within this

bool g_Watching = false;  // written here only

// The path as the watch reports it: relative to the world folder, '/' separators.
std::string WatchedName(const std::string& path) {
    std::string p = PfPathInWorkingFolder(path);
    // The watch names files with "/", whatever the system's separator.
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

bool Under(const std::string& name, const std::string& folder) {
    return !folder.empty() && name.compare(0, folder.size(), folder) == 0;
}

}  // namespace

bool LiveReloadStart() {
    g_Watching = PfWatchStart(PfWorkingFolder());
    if (g_Watching) {
        StartHalting();
        StartCollectingProblems();
    }
    return g_Watching;
}

void LiveReloadStop() {
    if (g_Watching) {
        PfWatchStop();
        StopHalting();
        StopCollectingProblems();
    }
    g_Watching = false;
}

bool LiveReloadWatching() { return g_Watching; }

WorldEdit TakeWorldEdits() {
    FAULT_MARK();
    if (!g_Watching) return WorldEdit::None;
    const std::vector<std::string> changed = PfWatchSettled(kQuietMs);
    if (changed.empty()) return WorldEdit::None;
    // Halted, the tables are only partly set: any saved file may be the fix, so the world
    // starts again from its configuration.
    if (Halted()) return WorldEdit::Configuration;
    const std::string configuration[] = {WatchedName(Program.CorePath + "ini.crc"), WatchedName(World.CODECS),
                                         WatchedName(World.SYSTEMTEXT)};
    // The engine's own logs are written while it runs; whatever they are called, they are
    // not the author's edits.
    const std::string logs[] = {WatchedName(World.WARNINGS), WatchedName(World.ERRORPATH)};
    const std::string level = WatchedName(LevelFileName(World.CurrentLevel));
    const std::string folders[] = {WatchedName(World.GFX), WatchedName(World.ANIMSYSTEM), WatchedName(World.SOUNDPATH)};
    WorldEdit edit = WorldEdit::None;
    for (const std::string& name : changed) {
        bool log = false;
        for (const std::string& l : logs) log = log || (!l.empty() && name == l);
        if (log) continue;
        for (const std::string& c : configuration)
            if (!c.empty() && name == c) edit = WorldEdit::Configuration;
        if (edit == WorldEdit::Configuration) break;
        for (const std::string& folder : folders)
            if (Under(name, folder)) edit = WorldEdit::Content;
        if (edit == WorldEdit::None && name == level) edit = WorldEdit::Level;
    }
    return edit;
}

void RereadCatalogues() {
    FAULT_MARK();
    // The catalogue's images are let go first, so the edited pictures are read from disk
    // and not taken from the images still held.
    for (int32_t& image : World.TypeSprites) {
        if (PfImageValid(image)) PfImageFree(image);
        image = 0;
    }
    BuildTypeCatalogue();
    BuildSoundCatalogue();
}

bool SavedLevelReadsWhole() {
    FAULT_MARK();
    const std::string path = LevelFileName(World.CurrentLevel);
    const std::vector<ContentProblem> shape = LevelFileStructure(path);
    if (shape.empty()) return true;
    StartProblemList(ProblemList::Level);
    ContentProblem held;
    held.path = path;
    held.severity = Severity::Warning;
    held.message =
        "not loaded, as it does not read whole: the level shown is the file as last read whole. It "
        "loads once the problems below are fixed (a file still being saved is waited for)";
    CollectProblem(held);
    for (const ContentProblem& p : shape) CollectProblem(p);
    return false;
}

std::vector<std::string> WatchMessageLines(size_t columns) {
    std::vector<std::string> lines;
    if (!g_Watching) return lines;
    if (Halted()) {
        for (const std::string& paragraph : HaltText())
            for (const std::string& l : WrappedLines(paragraph, columns)) lines.push_back(l);
        lines.emplace_back("THE WORLD WAITS: SAVE THE FIXED FILE AND IT STARTS AGAIN.");
    }
    for (const std::string& l : ProblemLines(columns)) lines.push_back(l);
    return lines;
}

void DrawWatchMessages() {
    FAULT_MARK();
    const int32_t width = RoundToInt32(Program.DesktopWidth);
    DrawProblemPanel(WatchMessageLines(PanelColumns(width)), width, Halted());
}
