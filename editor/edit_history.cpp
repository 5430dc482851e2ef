#include "edit_history.h"

namespace {
// An author works for hours; the oldest changes go once this many are kept, or once
// they take this much memory (a level of a hundred thousand objects is megabytes).
constexpr size_t kChangesKept = 1000;
constexpr size_t kBytesKept = size_t{64} << 20;

// Moves the level to `to` and takes the last state of `from` in its place; the change
// keeps its description on both sides.
bool Step(std::vector<EditStep>& from, std::vector<EditStep>& to, LevelText& level, std::string& description) {
    if (from.empty()) return false;
    description = from.back().description;
    to.push_back(EditStep{LevelTextBytes(level), description});
    level = ParseLevelText(from.back().bytes);
    from.pop_back();
    return true;
}
}  // namespace

void RememberBefore(EditHistory& history, const LevelText& before, const std::string& description) {
    history.undo.push_back(EditStep{LevelTextBytes(before), description});
    history.redo.clear();
    size_t bytes = 0;
    for (const EditStep& step : history.undo) bytes += step.bytes.size();
    size_t drop = 0;
    // The change just made can always be undone.
    while (history.undo.size() - drop > 1 && (history.undo.size() - drop > kChangesKept || bytes > kBytesKept)) {
        bytes -= history.undo[drop].bytes.size();
        ++drop;
    }
    history.undo.erase(history.undo.begin(), history.undo.begin() + static_cast<std::ptrdiff_t>(drop));
}

bool UndoChange(EditHistory& history, LevelText& level, std::string& description) {
    return Step(history.undo, history.redo, level, description);
}

bool RedoChange(EditHistory& history, LevelText& level, std::string& description) {
    return Step(history.redo, history.undo, level, description);
}
