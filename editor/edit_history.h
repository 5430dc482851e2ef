// Undo and redo for the editor: every change keeps the level's bytes as they were before,
// so undoing is reading them back. The text reads back exactly, and bytes are the
// smallest form of it. Each change keeps its own description, made when it was made, so
// that undo and redo can say what they undid or redid.
#pragma once
#include <string>
#include <vector>

#include "level_edits.h"

struct EditStep {
    std::string bytes;        // the level on the other side of the change
    std::string description;  // "move ROCK to 393, 149"
};

struct EditHistory {
    std::vector<EditStep> undo;  // the oldest first
    std::vector<EditStep> redo;  // the next to redo last
};

// The level as it was before a change and what the change did; a new change drops what
// could be redone.
void RememberBefore(EditHistory& history, const LevelText& before, const std::string& description);
// Puts the level back as it was before the last change and gives that change's
// description; false when there is none.
bool UndoChange(EditHistory& history, LevelText& level, std::string& description);
// Makes the last undone change again and gives its description; false when there is none.
bool RedoChange(EditHistory& history, LevelText& level, std::string& description);
