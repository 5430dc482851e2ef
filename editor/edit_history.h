// Undo and redo for the editor: every change keeps the level's bytes as they were before,
// so undoing is reading them back. The text reads back exactly, and bytes are the
// smallest form of it. Each change keeps its own description, made when it was made, so
// that undo and redo can say what they undid or redid.
#pragma once
#include <string>
#include <vector>

#include "level_edits.h"

// A record by its index, as it was on the other side of a change.
struct KeptRecord {
    size_t index;
    LevelRecord record;
};

struct EditStep {
    // The level on the other side of the change: whole, as its bytes, or, for a change that
    // only rewrote lines of some records (a move of one object on a level of a hundred
    // thousand), just those records.
    bool whole = true;
    std::string bytes;
    std::vector<KeptRecord> records;
    std::string description;  // "move ROCK to 393, 149"
    // Not empty: the change was to this type's descriptor file, and bytes are the file's.
    std::string descriptor;
};

struct EditHistory {
    std::vector<EditStep> undo;  // the oldest first
    std::vector<EditStep> redo;  // the next to redo last
};

// The level as it was before a change and what the change did; a new change drops what
// could be redone.
void RememberBefore(EditHistory& history, const LevelText& before, const std::string& description);
// The same for a change of a type's descriptor file: its bytes before it.
void RememberDescriptorBefore(EditHistory& history, const std::string& type, const std::string& bytes,
                              const std::string& description);
// The same for a change that rewrote only these records' lines (none added or taken away):
// the records as they were before it.
void RememberRecordsBefore(EditHistory& history, std::vector<KeptRecord> before, const std::string& description);
// Puts the level back as it was before the last change and gives that change's
// description; false when there is none.
bool UndoChange(EditHistory& history, LevelText& level, std::string& description);
// Makes the last undone change again and gives its description; false when there is none.
bool RedoChange(EditHistory& history, LevelText& level, std::string& description);
