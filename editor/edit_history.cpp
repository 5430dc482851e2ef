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
    EditStep& step = from.back();
    description = step.description;
    if (step.whole) {
        to.push_back(EditStep{true, LevelTextBytes(level), {}, description, {}});
        level = ParseLevelText(step.bytes);
    } else {
        // The records change places with those kept: the step then holds this side's.
        for (KeptRecord& kept : step.records)
            if (kept.index < level.records.size()) std::swap(kept.record, level.records[kept.index]);
        to.push_back(std::move(step));
    }
    from.pop_back();
    return true;
}

size_t BytesOf(const EditStep& step) {
    size_t bytes = step.bytes.size();
    for (const KeptRecord& kept : step.records)
        for (const LevelLine& line : kept.record.lines) bytes += line.text.size() + line.end.size();
    return bytes;
}

void Keep(EditHistory& history, EditStep step) {
    history.undo.push_back(std::move(step));
    history.redo.clear();
    size_t bytes = 0;
    for (const EditStep& kept : history.undo) bytes += BytesOf(kept);
    size_t drop = 0;
    // The change just made can always be undone.
    while (history.undo.size() - drop > 1 && (history.undo.size() - drop > kChangesKept || bytes > kBytesKept)) {
        bytes -= BytesOf(history.undo[drop]);
        ++drop;
    }
    history.undo.erase(history.undo.begin(), history.undo.begin() + static_cast<std::ptrdiff_t>(drop));
}
}  // namespace

void RememberBefore(EditHistory& history, const LevelText& before, const std::string& description) {
    Keep(history, EditStep{true, LevelTextBytes(before), {}, description, {}});
}

void RememberDescriptorBefore(EditHistory& history, const std::string& type, const std::string& bytes,
                              const std::string& description) {
    Keep(history, EditStep{true, bytes, {}, description, type});
}

void RememberRecordsBefore(EditHistory& history, std::vector<KeptRecord> before, const std::string& description) {
    Keep(history, EditStep{false, {}, std::move(before), description, {}});
}

bool UndoChange(EditHistory& history, LevelText& level, std::string& description) {
    return Step(history.undo, history.redo, level, description);
}

bool RedoChange(EditHistory& history, LevelText& level, std::string& description) {
    return Step(history.redo, history.undo, level, description);
}
