// Undo and redo for the editor: every change keeps the whole level as it was before, so
// undoing is putting it back. Levels are small text; a copy per change costs little.
#pragma once
#include <vector>

#include "level_text.h"

struct EditHistory {
    std::vector<LevelText> undo;  // the oldest first
    std::vector<LevelText> redo;  // the next to redo last
};

// The level as it was before a change; a new change drops what could be redone.
void RememberBefore(EditHistory& history, const LevelText& before);
// Puts the level back as it was before the last change; false when there is none.
bool UndoChange(EditHistory& history, LevelText& level);
// Makes the last undone change again; false when there is none.
bool RedoChange(EditHistory& history, LevelText& level);
