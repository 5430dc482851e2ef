// Keeps the problems the readers report in two lists, one for the world's files and one for the
// level's, and turns them into wrapped lines and a panel on the screen. A report goes to the list
// started last, so a list has to be started before its files are read. Lines are wrapped to a
// column count worked out from the panel's width.
#define FAULT_MODULE "Main Module"
#include "problem_list.h"

#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_files.h"
#include "pf_system.h"
#include "state.h"

namespace {

constexpr size_t kProblemsKept = 200;

// Everything below is written here only.
struct Problems {
    std::vector<ContentProblem> kept;
    size_t dropped = 0;
};
Problems g_Problems[2];  // by ProblemList
ProblemList g_Target = ProblemList::World;

// The fallback keeps the divisions by the line height below from dividing by zero.
int32_t LineHeight() { return PfTextLineHeight() > 0 ? PfTextLineHeight() : 16; }

}  // namespace

void StartCollectingProblems() {
    ContentCollector collector;
    collector.problem = CollectProblem;
    InstallContentCollector(collector);
}

void StopCollectingProblems() {
    InstallContentCollector(ContentCollector{});
    for (Problems& list : g_Problems) list = Problems{};
    g_Target = ProblemList::World;
}

void CollectProblem(const ContentProblem& problem) {
    if (problem.severity == Severity::Note) return;
    Problems& list = g_Problems[static_cast<size_t>(g_Target)];
    // A full list still counts what it drops: of 203 problems 200 are kept, and ProblemCount gives
    // 203.
    if (list.kept.size() < kProblemsKept) {
        list.kept.push_back(problem);
    } else {
        ++list.dropped;
    }
}

void StartProblemList(ProblemList list) {
    g_Target = list;
    // Only the named list is emptied, so loading a level leaves the world's problems listed.
    g_Problems[static_cast<size_t>(list)] = Problems{};
}

const std::vector<ContentProblem>& ProblemsIn(ProblemList list) { return g_Problems[static_cast<size_t>(list)].kept; }

size_t ProblemCount() {
    size_t count = 0;
    for (const Problems& list : g_Problems) count += list.kept.size() + list.dropped;
    return count;
}

// The pointer leads into the kept list, so it holds only until that list is added to or emptied.
const ContentProblem* FirstWorldError() {
    for (const ContentProblem& p : g_Problems[static_cast<size_t>(ProblemList::World)].kept)
        if (p.severity == Severity::Error) return &p;
    return nullptr;
}

std::string ProblemText(const ContentProblem& p) {
    std::string where = PfPathInWorkingFolder(p.path);
    if (p.line > 0) where += ":" + std::to_string(p.line);
    return where + ": " + p.message;
}

std::vector<std::string> WrappedLines(const std::string& text, size_t columns) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > columns) {
        // The search starts at index `columns`, as a space there still leaves a full line before
        // it: "abcd ef" at 4 gives "abcd" and "ef". A word longer than the line is cut at
        // `columns`, which must be above 0 for the loop to end.
        size_t cut = rest.rfind(' ', columns);
        if (cut == std::string::npos || cut == 0) cut = columns;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    if (!rest.empty()) lines.push_back(rest);
    return lines;
}

std::vector<std::string> ProblemLines(size_t columns) {
    std::vector<std::string> lines;
    const size_t count = ProblemCount();
    if (count == 0) return lines;
    lines.push_back(std::to_string(count) + (count == 1 ? " problem" : " problems") + " in the files just read:");
    for (const Problems& list : g_Problems)
        for (const ContentProblem& p : list.kept)
            for (const std::string& l : WrappedLines(ProblemText(p), columns)) lines.push_back(l);
    return lines;
}

size_t PanelColumns(int32_t width) {
    const int32_t margin = LineHeight() / 2;
    // The font is monospaced, its advance a little over half its line height.
    const int32_t charWidth = LineHeight() * 5 / 8 > 0 ? LineHeight() * 5 / 8 : 1;
    // At line height 16 the margin is 8 and a character 10 wide, so a width of 1280 gives (1280 -
    // 32) / 10 = 124 columns.
    const int32_t columns = (width - 4 * margin) / charWidth;
    return columns > 20 ? static_cast<size_t>(columns) : 20;
}

void DrawProblemPanel(std::vector<std::string> lines, int32_t width, bool halted) {
    FAULT_MARK();
    if (lines.empty()) return;
    const int32_t lineHeight = LineHeight();
    const int32_t height = RoundToInt32(Program.DesktopHeight);
    const int32_t margin = lineHeight / 2;
    // As many lines as the screen holds; the rest are counted.
    const size_t fit =
        static_cast<size_t>((height - 4 * margin) / lineHeight > 2 ? (height - 4 * margin) / lineHeight : 2);
    if (lines.size() > fit) {
        // One line is given up for the count: with 60 lines and room for 48, 47 stay and the last
        // says 13 more.
        const size_t more = lines.size() - (fit - 1);
        lines.resize(fit - 1);
        lines.push_back("... " + std::to_string(more) + " more lines; tessara-check lists every problem");
    }
    const int32_t boxHeight = static_cast<int32_t>(lines.size()) * lineHeight + 2 * margin;
    const int32_t r = halted ? 120 : 70, g = halted ? 0 : 50, b = 0;
    PfDrawBox(margin, margin, width - 2 * margin, boxHeight, r, g, b, 1);
    PfDrawBox(margin, margin, width - 2 * margin, boxHeight, 255, 255, 255, 0);
    PfTextTransparent(1);
    int32_t y = 2 * margin;
    for (const std::string& l : lines) {
        PfDrawText(2 * margin, y, l, 255, 255, 255);
        y += lineHeight;
    }
}
