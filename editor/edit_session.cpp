#define FAULT_MODULE "EDITOR"
// The editing session: its changes to the level, each kept for undo; the save; the play
// of the level as edited; the messages.
#include "edit_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "descriptor_file.h"
#include "halt.h"
#include "input.h"
#include "level_file.h"
#include "level_load.h"
#include "numbers.h"
#include "overview.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"

// Written by the session's changes here, the input (edit_input.cpp) and, for the chosen
// type's half-seen picture only, the screen (edit_screen.cpp).
Session g_Session;

void Say(const std::string& text, bool error) {
    g_Session.message = text;
    g_Session.messageIsError = error;
    g_Session.messageShownAt = PfClock();
    if (error) std::fprintf(stderr, "tessara --edit: %s\n", text.c_str());
}

bool Guarded(const std::function<std::string()>& step) {
    std::string why;
    if (!RunHalting([&] { why = step(); })) {
        Say(HaltMessage(), true);
        return false;
    }
    if (!why.empty()) {
        Say(why, true);
        return false;
    }
    return true;
}

std::string HaltMessage() {
    std::string text;
    for (const std::string& paragraph : HaltText()) text += (text.empty() ? "" : " ") + paragraph;
    return text;
}

bool Dirty() { return g_Session.dirty; }

std::string ProblemLine(const ContentProblem& p) {
    return p.path + (p.line > 0 ? ":" + std::to_string(p.line) : "") + ": " + p.message;
}

// Shows the level as the text now holds it; every change of the text ends here.
namespace {

bool SameLine(const LevelLine& a, const LevelLine& b) { return a.text == b.text && a.end == b.end; }

bool SameRecord(const LevelRecord& a, const LevelRecord& b) {
    return std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(), b.lines.end(), SameLine);
}

bool DiffersFromSaved(size_t index, const LevelRecord& record) {
    return index >= g_Session.saved.records.size() || !SameRecord(record, g_Session.saved.records[index]);
}

// Counts afresh what a change of a few records then keeps up to date.
void CountDiffering() {
    const LevelText& t = g_Session.text;
    const LevelText& s = g_Session.saved;
    g_Session.savedShape = t.records.size() == s.records.size() && t.ended == s.ended &&
                           SameLine(t.endLine, s.endLine) && t.rest == s.rest &&
                           std::equal(t.header.begin(), t.header.end(), s.header.begin(), s.header.end(), SameLine);
    g_Session.differing = 0;
    g_Session.differs.assign(g_Session.savedShape ? t.records.size() : 0, 0);
    for (size_t i = 0; i < g_Session.differs.size(); ++i) {
        g_Session.differs[i] = DiffersFromSaved(i, t.records[i]) ? 1 : 0;
        g_Session.differing += g_Session.differs[i];
    }
}

}  // namespace

void TakeAsSaved() {
    g_Session.savedBytes = LevelTextBytes(g_Session.text);
    g_Session.saved = g_Session.text;
    g_Session.dirty = false;
    CountDiffering();
}

void Show(bool duringDrag, const std::vector<int32_t>& placed) {
    // A change made while a drag is on (a key, an undo) ends the drag: its record may be
    // gone or another.
    if (!duringDrag) g_Session.drag = Drag::None;
    // A level of a hundred thousand objects takes half a second to read; a move or a new
    // size is shown in the next frame.
    if (!placed.empty() && ShowPlaced(g_Session.text, placed)) return;
    g_Session.dirty = LevelTextBytes(g_Session.text) != g_Session.savedBytes;
    CountDiffering();
    Guarded([] {
        ShowLevel(g_Session.text, g_Session.levelPath);
        return std::string();
    });
    std::erase_if(g_Session.selection,
                  [](int32_t record) { return record >= static_cast<int32_t>(g_Session.text.records.size()); });
    // A folded problem list comes back once the problems are others: the author folded
    // away what was known then.
    std::string problems;
    for (const ContentProblem& p : LevelProblems()) problems += ProblemLine(p) + "\n";
    if (problems != g_Session.problemsShown) g_Session.problemsFolded = false;
    g_Session.problemsShown = problems;
}

// Every change goes through here: what was before is kept for undo, with what the change
// did, in the words undo and redo say it with.
void Changed(const LevelText& before, const std::string& description) {
    RememberBefore(g_Session.history, before, description);
    Show();
}

namespace {

// Whether the records differ from the saved ones, counted again for these records only,
// from each as it is now, whatever changed it since it was last counted (a drag moves it
// before the change that ends the drag is made).
void CountDiffering(const std::vector<KeptRecord>& changed) {
    for (const KeptRecord& kept : changed) {
        if (!g_Session.savedShape || kept.index >= g_Session.differs.size()) continue;
        const uint8_t now = DiffersFromSaved(kept.index, g_Session.text.records[kept.index]) ? 1 : 0;
        g_Session.differing += now - g_Session.differs[kept.index];
        g_Session.differs[kept.index] = now;
    }
    g_Session.dirty = !g_Session.savedShape || g_Session.differing > 0;
}

std::vector<int32_t> IndicesOf(const std::vector<KeptRecord>& kept) {
    std::vector<int32_t> records;
    records.reserve(kept.size());
    for (const KeptRecord& k : kept) records.push_back(static_cast<int32_t>(k.index));
    return records;
}

// Whether the kept records and the text's differ only in their place and size lines.
bool OnlyPlacesDiffer(const std::vector<KeptRecord>& kept) {
    for (const KeptRecord& k : kept) {
        if (k.index >= g_Session.text.records.size()) return false;
        const LevelRecord& now = g_Session.text.records[k.index];
        if (now.lines.size() != k.record.lines.size()) return false;
        for (size_t line = 0; line < now.lines.size(); ++line)
            if ((line < FieldX || line > FieldHeight) && !SameLine(now.lines[line], k.record.lines[line])) return false;
    }
    return true;
}

}  // namespace

void ChangedRecords(std::vector<KeptRecord> before, const std::string& description, bool placed) {
    const std::vector<int32_t> records = IndicesOf(before);
    CountDiffering(before);
    RememberRecordsBefore(g_Session.history, std::move(before), description);
    Show(false, placed ? records : std::vector<int32_t>{});
}

void ChangedDescriptor(const std::string& type, const std::string& before, const std::string& description) {
    RememberDescriptorBefore(g_Session.history, type, before, description);
    Show();
}

std::vector<KeptRecord> SelectedRecords() {
    std::vector<KeptRecord> kept;
    for (const int32_t record : g_Session.selection)
        kept.push_back({static_cast<size_t>(record), g_Session.text.records[static_cast<size_t>(record)]});
    return kept;
}

float FieldNumber(size_t record, RecordField field) {
    return ReadDecimal(FieldText(g_Session.text.records[record], field));
}

std::string FileName() {
    const size_t slash = g_Session.levelPath.find_last_of("\\/");
    return slash == std::string::npos ? g_Session.levelPath : g_Session.levelPath.substr(slash + 1);
}

float Snapped(float v) {
    const float step = GridStep();
    return g_Session.snap && step > 0.0f ? std::round(v / step) * step : std::round(v);
}

// Where a click at the mouse puts a type: centred on it, or snapped with its corner on
// the grid, at the size of its picture.
Placement PlacementAt(int32_t type, int32_t mouseX, int32_t mouseY) {
    const int32_t image = World.TypeSprites[static_cast<size_t>(type)];
    const float w = static_cast<float>(PfImageWidth(image)), h = static_cast<float>(PfImageHeight(image));
    const DesignPoint at = ScreenToDesign(mouseX, mouseY);
    return {Snapped(at.x - w / 2), Snapped(at.y - h / 2), w, h};
}

std::string TypeOf(size_t record) { return FieldText(g_Session.text.records[record], FieldType); }

// Where a record is, as its file says it.
std::string PositionOf(size_t record) {
    const LevelRecord& r = g_Session.text.records[record];
    return FieldText(r, FieldX) + ", " + FieldText(r, FieldY);
}

int32_t SelectedOne() { return g_Session.selection.size() == 1 ? g_Session.selection.front() : -1; }

bool IsSelected(int32_t record) {
    return std::binary_search(g_Session.selection.begin(), g_Session.selection.end(), record);
}

void Select(std::vector<int32_t> records) {
    std::erase_if(records, [](int32_t record) { return record < 0; });
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    g_Session.selection = std::move(records);
}

void ToggleSelected(int32_t record) {
    std::vector<int32_t> records = g_Session.selection;
    if (IsSelected(record)) {
        std::erase(records, record);
    } else {
        records.push_back(record);
    }
    Select(records);
}

std::string SelectionRefusal() {
    for (const int32_t record : g_Session.selection) {
        std::string why = RecordEditRefusal(g_Session.text, static_cast<size_t>(record));
        if (!why.empty()) return why;
    }
    return "";
}

std::string SelectionName() {
    const int32_t one = SelectedOne();
    return one >= 0 ? TypeOf(static_cast<size_t>(one)) : std::to_string(g_Session.selection.size()) + " objects";
}

void Place(int32_t type, int32_t mouseX, int32_t mouseY) {
    const Placement p = PlacementAt(type, mouseX, mouseY);
    const LevelText before = g_Session.text;
    const std::string& name = World.TypeNames[static_cast<size_t>(type)];
    const size_t record = AddLevelRecord(g_Session.text, name, p.x, p.y, p.width, p.height, g_Session.newLayer);
    Select({static_cast<int32_t>(record)});
    Changed(before, "place " + name + " at " + PositionOf(record));
    Say("placed " + name + " on layer " + std::to_string(g_Session.newLayer));
}

void DeleteSelected() {
    if (g_Session.selection.empty()) return;
    if (const std::string why = SelectionRefusal(); !why.empty()) {
        Say(why, true);
        return;
    }
    const LevelText before = g_Session.text;
    const std::string name = SelectionName();
    // From the last, so that the records still to remove keep their indices.
    for (auto record = g_Session.selection.rbegin(); record != g_Session.selection.rend(); ++record)
        RemoveLevelRecord(g_Session.text, static_cast<size_t>(*record));
    g_Session.selection.clear();
    Changed(before, "delete " + name);
    Say("deleted " + name);
}

// The layer keys act on the selected objects; without any, on the objects placed next.
void SetLayer(int32_t layer) {
    if (g_Session.selection.empty()) {
        g_Session.newLayer = layer;
        Say("new objects go on layer " + std::to_string(layer));
        return;
    }
    const std::string text = std::to_string(layer);
    bool differs = false;
    for (const int32_t record : g_Session.selection)
        differs = differs || FieldText(g_Session.text.records[static_cast<size_t>(record)], FieldLayer) != text;
    if (!differs) return;
    if (const std::string why = SelectionRefusal(); !why.empty()) {
        Say(why, true);
        return;
    }
    std::vector<KeptRecord> before = SelectedRecords();
    for (const int32_t record : g_Session.selection)
        SetFieldText(g_Session.text, static_cast<size_t>(record), FieldLayer, text);
    const std::string name = SelectionName();
    ChangedRecords(std::move(before), "layer of " + name + " to " + text, false);
    Say(name + " on layer " + text);
}

void NudgeSelected(float dx, float dy) {
    if (g_Session.selection.empty()) return;
    if (const std::string why = SelectionRefusal(); !why.empty()) {
        Say(why, true);
        return;
    }
    std::vector<KeptRecord> before = SelectedRecords();
    for (const int32_t record : g_Session.selection) {
        const size_t r = static_cast<size_t>(record);
        SetFieldText(g_Session.text, r, FieldX, LevelNumberText(FieldNumber(r, FieldX) + dx));
        SetFieldText(g_Session.text, r, FieldY, LevelNumberText(FieldNumber(r, FieldY) + dy));
    }
    const int32_t one = SelectedOne();
    const std::string what =
        one >= 0 ? "move " + TypeOf(static_cast<size_t>(one)) + " to " + PositionOf(static_cast<size_t>(one))
                 : "move " + SelectionName() + " by " + LevelNumberText(dx) + ", " + LevelNumberText(dy);
    ChangedRecords(std::move(before), what, true);
    Say(what);
}

namespace {

std::vector<CopiedRecord> CopiesOfSelection() {
    std::vector<CopiedRecord> copies;
    for (const int32_t record : g_Session.selection) {
        const size_t r = static_cast<size_t>(record);
        const LevelRecord& level = g_Session.text.records[r];
        copies.push_back({FieldText(level, FieldType), FieldText(level, FieldUnused), FieldText(level, FieldWidth),
                          FieldText(level, FieldHeight), FieldText(level, FieldLayer), FieldNumber(r, FieldX),
                          FieldNumber(r, FieldY)});
    }
    return copies;
}

// New records made from copies, each moved by (dx, dy), as one change; they are selected.
void AddCopies(const std::vector<CopiedRecord>& copies, float dx, float dy, const std::string& verb) {
    const LevelText before = g_Session.text;
    std::vector<int32_t> made;
    for (const CopiedRecord& c : copies) {
        const size_t record =
            AddLevelRecord(g_Session.text, c.type, c.x + dx, c.y + dy, ReadDecimal(c.width), ReadDecimal(c.height), 0);
        // The size, the layer and the unused line as the copied record's file said them.
        SetFieldText(g_Session.text, record, FieldWidth, c.width);
        SetFieldText(g_Session.text, record, FieldHeight, c.height);
        SetFieldText(g_Session.text, record, FieldLayer, c.layer);
        SetFieldText(g_Session.text, record, FieldUnused, c.unused);
        made.push_back(static_cast<int32_t>(record));
    }
    Select(made);
    const std::string name = copies.size() == 1 ? copies.front().type : std::to_string(copies.size()) + " objects";
    Changed(before, verb + " " + name);
    Say(verb == "paste" ? "pasted " + name : "duplicated " + name + ": the copies are selected");
}

}  // namespace

void CopySelected() {
    if (g_Session.selection.empty()) {
        Say("nothing selected to copy");
        return;
    }
    g_Session.copied = CopiesOfSelection();
    Say("copied " + SelectionName() + ": Ctrl+V pastes at the mouse");
}

void PasteAt(int32_t mouseX, int32_t mouseY) {
    if (g_Session.copied.empty()) {
        Say("nothing copied: Ctrl+C copies the selected objects");
        return;
    }
    float left = g_Session.copied.front().x, top = g_Session.copied.front().y;
    float right = left, bottom = top;
    for (const CopiedRecord& c : g_Session.copied) {
        left = std::min(left, c.x);
        top = std::min(top, c.y);
        right = std::max(right, c.x + ReadDecimal(c.width));
        bottom = std::max(bottom, c.y + ReadDecimal(c.height));
    }
    // As a placed object, centred on the mouse and with its corner on the grid while snapping.
    const DesignPoint at = ScreenToDesign(mouseX, mouseY);
    AddCopies(g_Session.copied, Snapped(at.x - (right - left) / 2) - left, Snapped(at.y - (bottom - top) / 2) - top,
              "paste");
}

void DuplicateSelected() {
    if (g_Session.selection.empty()) {
        Say("nothing selected to duplicate");
        return;
    }
    const float step = GridStep() > 0.0f ? GridStep() : 8.0f;
    AddCopies(CopiesOfSelection(), step, step, "duplicate");
}

bool HandleRect(size_t record, Handle handle, ScreenRect& rect) {
    ScreenRect r;
    if (handle == HandleNone || !RecordRect(record, r)) return false;
    // Outside the outline, at the corners and the middles of the edges: a press on the
    // object itself, however small, moves it.
    const int32_t xs[3] = {r.x - 2 - kHandle, r.x + r.width / 2 - kHandle / 2, r.x + r.width + 2};
    const int32_t ys[3] = {r.y - 2 - kHandle, r.y + r.height / 2 - kHandle / 2, r.y + r.height + 2};
    static constexpr int32_t column[8] = {0, 1, 2, 2, 2, 1, 0, 0};
    static constexpr int32_t row[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    rect = {xs[column[handle]], ys[row[handle]], kHandle, kHandle};
    return true;
}

Placement Resized(const float start[4], Handle handle, float dx, float dy, bool keepShape) {
    const bool left = handle == TopLeft || handle == BottomLeft || handle == Left;
    const bool right = handle == TopRight || handle == BottomRight || handle == Right;
    const bool top = handle == TopLeft || handle == TopRight || handle == Top;
    const bool bottom = handle == BottomLeft || handle == BottomRight || handle == Bottom;
    float x0 = start[0], y0 = start[1], x1 = start[0] + start[2], y1 = start[1] + start[3];
    // The edge dragged lands on the grid (or a whole pixel); the other stays, at least a
    // pixel away.
    if (left) x0 = std::min(Snapped(x0 + dx), x1 - 1.0f);
    if (right) x1 = std::max(Snapped(x1 + dx), x0 + 1.0f);
    if (top) y0 = std::min(Snapped(y0 + dy), y1 - 1.0f);
    if (bottom) y1 = std::max(Snapped(y1 + dy), y0 + 1.0f);
    float width = x1 - x0, height = y1 - y0;
    if (keepShape && start[2] > 0.0f && start[3] > 0.0f) {
        const float shape = start[2] / start[3];
        // A corner follows the edge moved farther; an edge's middle takes the other along.
        const bool byWidth = (left || right) && (!(top || bottom) || width / start[2] >= height / start[3]);
        if (byWidth) {
            height = std::max(std::round(width / shape), 1.0f);
            if (top) y0 = y1 - height;
        } else {
            width = std::max(std::round(height * shape), 1.0f);
            if (left) x0 = x1 - width;
        }
    }
    return {x0, y0, width, height};
}

void Save() {
    const std::string why = SaveLevelText(g_Session.levelPath, g_Session.text);
    if (!why.empty()) {
        Say("could not save: " + why, true);
        return;
    }
    TakeAsSaved();
    // The backup is named as the author knows the level, not by its path on disk.
    Say("saved " + g_Session.levelPath +
        (g_Session.onDisk ? "; the old file is kept as " + g_Session.levelPath + ".bak" : ""));
    g_Session.onDisk = true;
}

void UndoOrRedo(bool undo) {
    // A change of a type's file is undone by writing the file as it was, and kept to be
    // redone with the file as it is.
    std::vector<EditStep>& from = undo ? g_Session.history.undo : g_Session.history.redo;
    std::vector<EditStep>& to = undo ? g_Session.history.redo : g_Session.history.undo;
    if (!from.empty() && !from.back().descriptor.empty()) {
        EditStep step = from.back();
        const std::string now = DescriptorBytes(step.descriptor);
        if (const std::string why = WriteDescriptor(step.descriptor, step.bytes); !why.empty()) {
            Say("could not " + std::string(undo ? "undo" : "redo") + ": " + why, true);
            return;
        }
        from.pop_back();
        step.bytes = now;
        to.push_back(std::move(step));
        Show();
        Say((undo ? "undone: " : "redone: ") + to.back().description);
        return;
    }
    // A move undone on a large level is shown as the move was, without a reading.
    std::vector<int32_t> placed;
    if (!from.empty() && !from.back().whole && OnlyPlacesDiffer(from.back().records))
        placed = IndicesOf(from.back().records);
    std::string description;
    const bool done = undo ? UndoChange(g_Session.history, g_Session.text, description)
                           : RedoChange(g_Session.history, g_Session.text, description);
    if (!done) {
        Say(undo ? "nothing to undo" : "nothing to redo");
        return;
    }
    if (!placed.empty()) CountDiffering(to.back().records);
    Show(false, placed);
    Say((undo ? "undone: " : "redone: ") + description);
}

void FoldProblems() {
    if (LevelProblems().empty()) {
        Say("no problems are listed");
        return;
    }
    g_Session.problemsFolded = !g_Session.problemsFolded;
    Say(g_Session.problemsFolded ? "problem list folded: H shows it, and it comes back when the problems change"
                                 : "problem list shown: H folds it");
}

void StopSounds() {
    for (const int32_t sound : {World.LevelSound, World.LoadSoundId})
        if (PfSoundValid(sound)) PfSoundStop(sound);
    for (int32_t i = 0; LiveObjectIndex(i); ++i) {
        const int32_t sound = World.Objects[static_cast<size_t>(i)].SoundIndex;
        if (PfSoundValid(sound)) PfSoundStop(sound);
    }
}

void StartPlay() {
    if (View.OverviewMode == 1) ToggleOverview();
    g_Session.drag = Drag::None;
    RequestLevel(g_Session.level);
    SetPaused(false);
    if (!Guarded([] {
            PlayLevel(g_Session.text, g_Session.levelPath);
            return std::string();
        })) {
        SetPaused(true);
        Show();
        return;
    }
    g_Session.playing = true;
}

void StopPlay() {
    g_Session.playing = false;
    StopSounds();
    if (View.OverviewMode == 1) ToggleOverview();
    SetPaused(true);
    // The edited state comes back as it was: the play changed only the engine's tables.
    Show();
    Say("back to editing");
}

// The type a new level's map start is made of: the first with the identity the engine
// takes the map start by, and a picture; -1 when the world has none.
int32_t MapStartType() {
    for (int32_t t = 0; t <= World.TypeCount && static_cast<size_t>(t) < World.Descriptors.size(); ++t) {
        const size_t i = static_cast<size_t>(t);
        if (World.Descriptors[i].worldFTileIDString == "MAPSTART" && i < World.TypeNames.size() &&
            i < World.TypeSprites.size() && PfImageValid(World.TypeSprites[i]))
            return t;
    }
    return -1;
}
