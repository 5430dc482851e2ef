#include "edit_history.h"

#include <utility>

namespace {
// An author works for hours; the oldest changes go once this many are kept.
constexpr size_t kChangesKept = 1000;
}  // namespace

void RememberBefore(EditHistory& history, const LevelText& before) {
    history.undo.push_back(before);
    if (history.undo.size() > kChangesKept) history.undo.erase(history.undo.begin());
    history.redo.clear();
}

bool UndoChange(EditHistory& history, LevelText& level) {
    if (history.undo.empty()) return false;
    history.redo.push_back(std::move(level));
    level = std::move(history.undo.back());
    history.undo.pop_back();
    return true;
}

bool RedoChange(EditHistory& history, LevelText& level) {
    if (history.redo.empty()) return false;
    history.undo.push_back(std::move(level));
    level = std::move(history.redo.back());
    history.redo.pop_back();
    return true;
}
