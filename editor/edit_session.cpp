#define FAULT_MODULE "EDITOR"
// The editing session: its changes to the level, each kept for undo; the save; the play
// of the level as edited; the messages.
#include "edit_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
void Show() {
    // A change made while a drag is on (a key, an undo) ends the drag: its record may be
    // gone or another.
    g_Session.drag = Drag::None;
    g_Session.dirty = LevelTextBytes(g_Session.text) != g_Session.savedBytes;
    Guarded([] {
        ShowLevel(g_Session.text, g_Session.levelPath);
        return std::string();
    });
    if (g_Session.selected >= static_cast<int32_t>(g_Session.text.records.size())) g_Session.selected = -1;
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

void Place(int32_t type, int32_t mouseX, int32_t mouseY) {
    const Placement p = PlacementAt(type, mouseX, mouseY);
    const LevelText before = g_Session.text;
    const std::string& name = World.TypeNames[static_cast<size_t>(type)];
    const size_t record = AddLevelRecord(g_Session.text, name, p.x, p.y, p.width, p.height, g_Session.newLayer);
    g_Session.selected = static_cast<int32_t>(record);
    Changed(before, "place " + name + " at " + PositionOf(record));
    Say("placed " + name + " on layer " + std::to_string(g_Session.newLayer));
}

void DeleteSelected() {
    if (g_Session.selected < 0) return;
    const LevelText before = g_Session.text;
    const std::string type = TypeOf(static_cast<size_t>(g_Session.selected));
    const std::string why = RemoveLevelRecord(g_Session.text, static_cast<size_t>(g_Session.selected));
    if (!why.empty()) {
        Say(why, true);
        return;
    }
    g_Session.selected = -1;
    Changed(before, "delete " + type);
    Say("deleted " + type);
}

// The layer keys act on the selected object; without one, on the objects placed next.
void SetLayer(int32_t layer) {
    if (g_Session.selected < 0) {
        g_Session.newLayer = layer;
        Say("new objects go on layer " + std::to_string(layer));
        return;
    }
    const size_t record = static_cast<size_t>(g_Session.selected);
    if (FieldText(g_Session.text.records[record], FieldLayer) == std::to_string(layer)) return;
    const LevelText before = g_Session.text;
    const std::string why = SetFieldText(g_Session.text, record, FieldLayer, std::to_string(layer));
    if (!why.empty()) {
        Say(why, true);
        return;
    }
    Changed(before, "layer of " + TypeOf(record) + " to " + std::to_string(layer));
    Say(TypeOf(record) + " on layer " + std::to_string(layer));
}

void Save() {
    const std::string why = SaveLevelText(g_Session.levelPath, g_Session.text);
    if (!why.empty()) {
        Say("could not save: " + why, true);
        return;
    }
    g_Session.savedBytes = LevelTextBytes(g_Session.text);
    g_Session.dirty = false;
    // The backup is named as the author knows the level, not by its path on disk.
    Say("saved " + g_Session.levelPath +
        (g_Session.onDisk ? "; the old file is kept as " + g_Session.levelPath + ".bak" : ""));
    g_Session.onDisk = true;
}

void UndoOrRedo(bool undo) {
    std::string description;
    const bool done = undo ? UndoChange(g_Session.history, g_Session.text, description)
                           : RedoChange(g_Session.history, g_Session.text, description);
    if (!done) {
        Say(undo ? "nothing to undo" : "nothing to redo");
        return;
    }
    Show();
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
