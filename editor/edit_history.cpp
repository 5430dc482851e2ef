#include "edit_history.h"

namespace {
// An author works for hours; the oldest changes go once this many are kept, or once
// they take this much memory (a level of a hundred thousand objects is megabytes).
constexpr size_t kChangesKept = 1000;
constexpr size_t kBytesKept = size_t{64} << 20;

// Moves the level to `to` and takes the last state of `from` in its place.
bool Step(std::vector<std::string>& from, std::vector<std::string>& to, LevelText& level) {
    if (from.empty()) return false;
    to.push_back(LevelTextBytes(level));
    level = ParseLevelText(from.back());
    from.pop_back();
    return true;
}
}  // namespace

void RememberBefore(EditHistory& history, const LevelText& before) {
    history.undo.push_back(LevelTextBytes(before));
    history.redo.clear();
    size_t bytes = 0;
    for (const std::string& level : history.undo) bytes += level.size();
    size_t drop = 0;
    // The change just made can always be undone.
    while (history.undo.size() - drop > 1 && (history.undo.size() - drop > kChangesKept || bytes > kBytesKept)) {
        bytes -= history.undo[drop].size();
        ++drop;
    }
    history.undo.erase(history.undo.begin(), history.undo.begin() + static_cast<std::ptrdiff_t>(drop));
}

bool UndoChange(EditHistory& history, LevelText& level) { return Step(history.undo, history.redo, level); }

bool RedoChange(EditHistory& history, LevelText& level) { return Step(history.redo, history.undo, level); }
