// Undo and redo for the editor: every change keeps the level's bytes as they were before,
// so undoing is reading them back. The text reads back exactly, and bytes are the
// smallest form of it.
#pragma once
#include <string>
#include <vector>

#include "level_text.h"

struct EditHistory {
    std::vector<std::string> undo;  // the oldest first
    std::vector<std::string> redo;  // the next to redo last
};

// The level as it was before a change; a new change drops what could be redone.
void RememberBefore(EditHistory& history, const LevelText& before);
// Puts the level back as it was before the last change; false when there is none.
bool UndoChange(EditHistory& history, LevelText& level);
// Makes the last undone change again; false when there is none.
bool RedoChange(EditHistory& history, LevelText& level);
