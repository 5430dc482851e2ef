#define FAULT_MODULE "Main Module"
// The watch is asked once per pass and never blocks: a file still being written is held
// back by the platform until it has been quiet for a moment, so a half-saved file is
// never read.
#include "live_reload.h"

#include <string>
#include <vector>

#include "catalogue.h"
#include "content_report.h"
#include "errors.h"
#include "level_load.h"
#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "pf_watch.h"
#include "state.h"

namespace {

constexpr int32_t kQuietMs = 250;  // an editor's save is done well within this
constexpr size_t kProblemsKept = 200;

// Everything below is written here only.
bool g_Watching = false;
int32_t g_StepDepth = 0;  // how many RunUntilHalt calls are running
bool g_Halted = false;
std::vector<std::string> g_HaltText;  // paragraphs
struct Problems {
    std::vector<ContentProblem> kept;
    size_t dropped = 0;
};
Problems g_Problems[2];  // by ProblemList
ProblemList g_ProblemTarget = ProblemList::World;

// What SystemError throws while a step runs under RunUntilHalt.
struct WorldHalt {
    std::vector<std::string> text;  // paragraphs
};

// The path as the watch reports it: relative to the world folder, '/' separators.
std::string WatchedName(const std::string& path);

std::string ProblemText(const ContentProblem& p) {
    std::string where = WatchedName(p.path);
    if (p.line > 0) where += ":" + std::to_string(p.line);
    return where + ": " + p.message;
}

void HaltInsteadOfEnding(int32_t code, const std::string& text) {
    // Outside a step, or with no screen to show it on, the error takes its usual path.
    if (g_StepDepth == 0 || Program.ScreenOpened == 0) return;
    const std::string error =
        text.empty() ? "ERROR " + std::to_string(code) + " (THE SYSTEM TEXTS GIVE NO TEXT FOR IT)" : text;
    // The error is often only where a mistake ends up (a line missing at the top of
    // CORE/ini.crc leaves every setting empty), so the first error the readers met in
    // this start comes first: that is the line to fix.
    for (const ContentProblem& p : g_Problems[static_cast<size_t>(ProblemList::World)].kept) {
        if (p.severity == Severity::Error) throw WorldHalt{{"FIRST PROBLEM: " + ProblemText(p), error}};
    }
    throw WorldHalt{{error}};
}

void CollectProblem(const ContentProblem& problem) {
    if (problem.severity == Severity::Note) return;
    Problems& list = g_Problems[static_cast<size_t>(g_ProblemTarget)];
    if (list.kept.size() < kProblemsKept) {
        list.kept.push_back(problem);
    } else {
        ++list.dropped;
    }
}

// The path as the watch reports it: relative to the world folder, '/' separators.
std::string WatchedName(const std::string& path) {
    std::string p = PfResolvePath(path);
    const std::string folder = PfWorkingFolder();
    if (p.compare(0, folder.size(), folder) == 0) p = p.substr(folder.size());
    while (p.compare(0, 2, "./") == 0) p = p.substr(2);
    return p;
}

bool Under(const std::string& name, const std::string& folder) {
    return !folder.empty() && name.compare(0, folder.size(), folder) == 0;
}

// Lines of at most `columns` characters, broken at blanks where there is one.
std::vector<std::string> Wrapped(const std::string& text, size_t columns) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > columns) {
        size_t cut = rest.rfind(' ', columns);
        if (cut == std::string::npos || cut == 0) cut = columns;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    if (!rest.empty()) lines.push_back(rest);
    return lines;
}

}  // namespace

bool LiveReloadStart() {
    g_Watching = PfWatchStart(PfWorkingFolder());
    if (g_Watching) {
        SystemErrorOverride = HaltInsteadOfEnding;
        ContentCollector collector;
        collector.problem = CollectProblem;
        InstallContentCollector(collector);
    }
    return g_Watching;
}

void LiveReloadStop() {
    if (g_Watching) {
        PfWatchStop();
        SystemErrorOverride = nullptr;
        InstallContentCollector(ContentCollector{});
    }
    g_Watching = false;
    g_Halted = false;
    g_HaltText.clear();
    for (Problems& list : g_Problems) list = Problems{};
    g_ProblemTarget = ProblemList::World;
}

bool LiveReloadWatching() { return g_Watching; }

WorldEdit TakeWorldEdits() {
    FAULT_MARK();
    if (!g_Watching) return WorldEdit::None;
    const std::vector<std::string> changed = PfWatchSettled(kQuietMs);
    if (changed.empty()) return WorldEdit::None;
    // Halted, the tables are only partly set: any saved file may be the fix, so the world
    // starts again from its configuration.
    if (g_Halted) return WorldEdit::Configuration;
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

bool RunUntilHalt(void (*step)()) {
    FAULT_MARK();
    if (!g_Watching) {
        step();
        return true;
    }
    ++g_StepDepth;
    try {
        step();
    } catch (const WorldHalt& halt) {
        --g_StepDepth;
        g_Halted = true;
        g_HaltText = halt.text;
        return false;
    }
    --g_StepDepth;
    g_Halted = false;
    g_HaltText.clear();
    return true;
}

bool WorldHalted() { return g_Halted; }

void StartProblemList(ProblemList list) {
    g_ProblemTarget = list;
    g_Problems[static_cast<size_t>(list)] = Problems{};
}

std::vector<std::string> WatchMessageLines(size_t columns) {
    size_t problems = 0;
    for (const Problems& list : g_Problems) problems += list.kept.size() + list.dropped;
    std::vector<std::string> lines;
    if (!g_Watching) return lines;
    if (g_Halted) {
        for (const std::string& paragraph : g_HaltText)
            for (const std::string& l : Wrapped(paragraph, columns)) lines.push_back(l);
        lines.emplace_back("THE WORLD WAITS: SAVE THE FIXED FILE AND IT STARTS AGAIN.");
    }
    if (problems > 0) {
        lines.push_back(std::to_string(problems) + (problems == 1 ? " problem" : " problems") +
                        " in the files just read:");
        for (const Problems& list : g_Problems) {
            for (const ContentProblem& p : list.kept) {
                for (const std::string& l : Wrapped(ProblemText(p), columns)) lines.push_back(l);
            }
        }
    }
    return lines;
}

void DrawWatchMessages() {
    FAULT_MARK();
    const int32_t lineHeight = PfTextLineHeight() > 0 ? PfTextLineHeight() : 16;
    const int32_t width = RoundToInt32(Program.DesktopWidth);
    const int32_t height = RoundToInt32(Program.DesktopHeight);
    const int32_t margin = lineHeight / 2;
    // The font is monospaced, its advance a little over half its line height.
    const int32_t charWidth = lineHeight * 5 / 8 > 0 ? lineHeight * 5 / 8 : 1;
    const int32_t columnsLeft = (width - 4 * margin) / charWidth;
    const size_t columns = columnsLeft > 20 ? static_cast<size_t>(columnsLeft) : 20;

    std::vector<std::string> lines = WatchMessageLines(columns);
    if (lines.empty()) return;
    // As many lines as the screen holds; the rest are counted.
    const size_t fit =
        static_cast<size_t>((height - 4 * margin) / lineHeight > 2 ? (height - 4 * margin) / lineHeight : 2);
    if (lines.size() > fit) {
        const size_t more = lines.size() - (fit - 1);
        lines.resize(fit - 1);
        lines.push_back("... " + std::to_string(more) + " more lines; tessara-check lists every problem");
    }

    const int32_t boxHeight = static_cast<int32_t>(lines.size()) * lineHeight + 2 * margin;
    const int32_t r = g_Halted ? 120 : 70, g = g_Halted ? 0 : 50, b = 0;
    PfDrawBox(margin, margin, width - 2 * margin, boxHeight, r, g, b, 1);
    PfDrawBox(margin, margin, width - 2 * margin, boxHeight, 255, 255, 255, 0);
    PfTextTransparent(1);
    int32_t y = 2 * margin;
    for (const std::string& l : lines) {
        PfDrawText(2 * margin, y, l, 255, 255, 255);
        y += lineHeight;
    }
}
