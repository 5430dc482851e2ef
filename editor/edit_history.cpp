#include "edit_history.h"

namespace {
// An author works for hours; the oldest changes go once this many are kept.
constexpr size_t kChangesKept = 1000;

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
    if (history.undo.size() > kChangesKept) history.undo.erase(history.undo.begin());
    history.redo.clear();
}

bool UndoChange(EditHistory& history, LevelText& level) { return Step(history.undo, history.redo, level); }

bool RedoChange(EditHistory& history, LevelText& level) { return Step(history.redo, history.undo, level); }
