#define FAULT_MODULE "EDITOR"
#include "editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "edit_history.h"
#include "edit_palette.h"
#include "edit_view.h"
#include "errors.h"
#include "frame.h"
#include "input.h"
#include "level_edits.h"
#include "level_file.h"
#include "level_load.h"
#include "main_loop.h"
#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_keycodes.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "screenshot.h"
#include "state.h"

namespace {

constexpr float kArrowStep = 8.0f;   // screen pixels a held arrow scrolls per pass
constexpr float kWheelStep = 48.0f;  // screen pixels one step of the wheel scrolls
constexpr int32_t kDragStart = 3;    // a press moves an object once the mouse went this far
constexpr int32_t kMessageMs = 5000;

enum class Drag : int8_t { None, Move, Scroll };

// The editing session; everything below is written here only.
struct Session {
    int32_t level = 0;
    std::string levelPath;   // as the engine names it
    LevelText text;          // the level as edited
    std::string savedBytes;  // the file as last read or saved
    bool onDisk = false;     // the level's file exists
    bool dirty = false;      // the text differs from savedBytes
    EditHistory history;
    int32_t selected = -1;  // record
    int32_t chosenType = -1;
    int32_t newLayer = 1;
    bool snap = false;
    bool playing = false;
    Drag drag = Drag::None;
    int32_t pressX = 0, pressY = 0;
    DesignPoint startPos{0.0f, 0.0f};
    LevelText beforeDrag;
    bool moved = false;
    bool leftHeld = false, rightHeld = false;
    std::string message;
    bool messageIsError = false;
    int32_t messageShownAt = 0;
    bool wasHeld[256] = {};  // the keys held in the pass before
    int32_t ghost = 0;       // the chosen type's picture, shown where a click puts it
    int32_t ghostType = -1;
    bool problemsFolded = false;
    std::string problemsShown;  // the problem list the fold was made on
    bool quitWarned = false;
    bool quitKeysHeld = false;
    bool ended = false;
};
Session g_Session;

// An error the engine would end the program with ends only the editor's step.
struct EditorHalt {
    std::string text;
};
void HaltStep(int32_t code, const std::string& text) {
    throw EditorHalt{text.empty() ? "error " + std::to_string(code) : text};
}

void Say(const std::string& text, bool error = false) {
    g_Session.message = text;
    g_Session.messageIsError = error;
    g_Session.messageShownAt = PfClock();
    if (error) std::fprintf(stderr, "tessara --edit: %s\n", text.c_str());
}

// Runs an engine step; an error it would end the program with is shown instead.
template <typename Step>
bool Guarded(Step step) {
    try {
        const std::string why = step();
        if (!why.empty()) {
            Say(why, true);
            return false;
        }
        return true;
    } catch (const EditorHalt& halt) {
        Say(halt.text, true);
        return false;
    }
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

// The editor acts when a key goes down: a chord as quick as a tool types it (Ctrl, S, both
// let go within one frame) is still seen whole, since the sample holds both keys down.
bool WentDown(int32_t key) {
    return key >= 0 && key < 256 && PfKeyHeld(key) && !g_Session.wasHeld[static_cast<size_t>(key)];
}
void RememberKeys() {
    for (int32_t key = 0; key < 256; ++key) g_Session.wasHeld[static_cast<size_t>(key)] = PfKeyHeld(key) != 0;
}

// Held now or in the pass before: a quick chord's Ctrl may be let go by the sample in
// which its letter is first seen down.
bool CtrlHeld() {
    for (const int32_t key : {KeyLeftCtrl, KeyRightCtrl})
        if (PfKeyHeld(key) || g_Session.wasHeld[static_cast<size_t>(key)]) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The author's changes

struct Placement {
    float x, y, width, height;  // design pixels
};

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

// ---------------------------------------------------------------------------
// Play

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

void PlayPass() {
    ReadInput();
    if (WentDown(KeyTab)) {
        StopPlay();
        return;
    }
    RunFrameNode();
    // The level steps and the title level's start key would leave the level edited.
    RequestLevel(World.CurrentLevel);
}

// ---------------------------------------------------------------------------
// Editing input

void EditWithMouse() {
    const int32_t x = PfMouseX(), y = PfMouseY();
    const bool left = PfMouseButton(1) != 0, right = PfMouseButton(3) != 0;
    const bool leftPressed = left && !g_Session.leftHeld, leftLetGo = !left && g_Session.leftHeld;
    const bool rightPressed = right && !g_Session.rightHeld;
    g_Session.leftHeld = left;
    g_Session.rightHeld = right;

    // The wheel scrolls the palette over it, and the view elsewhere.
    if (const int32_t wheel = PfMouseWheel(); wheel != 0) {
        if (InPalette(x, y)) {
            ScrollPalette(-wheel * 3);
        } else {
            ScrollView(0.0f, static_cast<float>(wheel) * kWheelStep);
        }
    }

    if (g_Session.drag == Drag::Scroll) {
        ScrollView(static_cast<float>(x - g_Session.pressX), static_cast<float>(y - g_Session.pressY));
        g_Session.pressX = x;
        g_Session.pressY = y;
        if (!right) g_Session.drag = Drag::None;
        return;
    }
    if (g_Session.drag == Drag::Move) {
        const size_t record = static_cast<size_t>(g_Session.selected);
        const bool far = std::abs(x - g_Session.pressX) >= kDragStart || std::abs(y - g_Session.pressY) >= kDragStart;
        if (record < g_Session.text.records.size() && (g_Session.moved || far)) {
            const DesignPoint per = DesignPerScreen();
            const float nx = Snapped(g_Session.startPos.x + static_cast<float>(x - g_Session.pressX) * per.x);
            const float ny = Snapped(g_Session.startPos.y + static_cast<float>(y - g_Session.pressY) * per.y);
            if (nx != FieldNumber(record, FieldX) || ny != FieldNumber(record, FieldY)) {
                const std::string why = SetFieldText(g_Session.text, record, FieldX, LevelNumberText(nx));
                if (!why.empty()) {
                    // The record cannot be edited: it stays where it is.
                    g_Session.drag = Drag::None;
                    Say(why, true);
                    return;
                }
                SetFieldText(g_Session.text, record, FieldY, LevelNumberText(ny));
                MoveShownObject(record, nx, ny);
            }
            g_Session.moved = true;
        }
        if (leftLetGo) {
            g_Session.drag = Drag::None;
            if (record < g_Session.text.records.size() &&
                LevelTextBytes(g_Session.text) != LevelTextBytes(g_Session.beforeDrag)) {
                Changed(g_Session.beforeDrag, "move " + TypeOf(record) + " to " + PositionOf(record));
                Say("moved " + TypeOf(record) + " to " + PositionOf(record));
            }
        }
        return;
    }

    if (rightPressed && !InPalette(x, y)) {
        g_Session.drag = Drag::Scroll;
        g_Session.pressX = x;
        g_Session.pressY = y;
        return;
    }
    if (!leftPressed) return;
    if (InPalette(x, y)) {
        const int32_t type = PaletteTypeAt(x, y);
        if (type < 0) return;
        // The chosen type clicked again is let go, so that clicks select again. A type
        // chosen lets the selection go: the keys then act on the objects to be placed.
        g_Session.chosenType = type == g_Session.chosenType ? -1 : type;
        if (g_Session.chosenType >= 0) g_Session.selected = -1;
        Say(g_Session.chosenType >= 0 ? World.TypeNames[static_cast<size_t>(type)] +
                                            ": click on the world to place it; Escape or a click on it here lets it go"
                                      : "no type chosen: a click selects an object");
        return;
    }
    // With a type chosen a click places it, also over other objects: a level's ground is
    // an object too.
    if (g_Session.chosenType >= 0) {
        Place(g_Session.chosenType, x, y);
        return;
    }
    const int32_t record = RecordAt(x, y);
    g_Session.selected = record;
    if (record < 0) return;
    g_Session.drag = Drag::Move;
    g_Session.pressX = x;
    g_Session.pressY = y;
    g_Session.startPos = {FieldNumber(static_cast<size_t>(record), FieldX),
                          FieldNumber(static_cast<size_t>(record), FieldY)};
    g_Session.beforeDrag = g_Session.text;
    g_Session.moved = false;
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

void EditWithKeys() {
    if (CtrlHeld()) {
        if (WentDown(KeyZ)) UndoOrRedo(true);
        if (WentDown(KeyY)) UndoOrRedo(false);
        if (WentDown(KeyS)) Save();
        return;
    }
    if (WentDown(KeyTab)) {
        StartPlay();
        return;
    }
    if (WentDown(KeyDelete)) DeleteSelected();
    if (!PfKeyHeld(KeyLeftAlt) && WentDown(KeyEscape)) {
        if (g_Session.chosenType >= 0) Say("no type chosen: a click selects an object");
        g_Session.chosenType = -1;
        g_Session.selected = -1;
    }
    if (WentDown(KeyG)) {
        g_Session.snap = !g_Session.snap;
        Say(g_Session.snap ? "snap to the grid on" : "snap to the grid off");
    }
    if (WentDown(KeyM)) ToggleOverview();
    if (WentDown(KeyH)) FoldProblems();
    if (WentDown(KeyF12)) RequestScreenshot();
    if (WentDown(Key0)) SetLayer(0);
    for (int32_t layer = 1; layer <= 8; ++layer)
        if (WentDown(Key1 + layer - 1)) SetLayer(layer);
    if (WentDown(KeyPageDown)) ScrollPalette(8);
    if (WentDown(KeyPageUp)) ScrollPalette(-8);
    // The arrows move the view the way they point.
    const float dx = (PfKeyHeld(KeyLeft) ? kArrowStep : 0.0f) - (PfKeyHeld(KeyRight) ? kArrowStep : 0.0f);
    const float dy = (PfKeyHeld(KeyUp) ? kArrowStep : 0.0f) - (PfKeyHeld(KeyDown) ? kArrowStep : 0.0f);
    if (dx != 0.0f || dy != 0.0f) ScrollView(dx, dy);
}

// ---------------------------------------------------------------------------
// Drawing

int32_t LineHeight() { return PfTextLineHeight() > 0 ? PfTextLineHeight() : 16; }
// The font is monospaced, its advance a little over half its line height.
int32_t CharWidth() { return std::max(LineHeight() * 5 / 8, 1); }

// The file, the type chosen, the layer for new objects, and what the layer keys and
// Delete act on: the selected object, or (without one) the objects placed next.
std::string StatusLine() {
    std::string keys = "new objects";
    if (g_Session.selected >= 0) keys = "the selected " + TypeOf(static_cast<size_t>(g_Session.selected));
    return FileName() + (Dirty() ? "  (unsaved)" : "") + "   type: " +
           (g_Session.chosenType >= 0 ? World.TypeNames[static_cast<size_t>(g_Session.chosenType)]
                                      : std::string("none")) +
           "   new layer: " + std::to_string(g_Session.newLayer) + "   keys act on: " + keys +
           "   grid: " + (g_Session.snap ? "on" : "off") + (View.OverviewMode == 1 ? "   overview" : "");
}

void DrawGrid() {
    const float step = GridStep();
    const DesignPoint per = DesignPerScreen();
    if (!g_Session.snap || step <= 0.0f || step / per.x < 6.0f || step / per.y < 6.0f) return;
    const int32_t right = PaletteLeft(), bottom = RoundToInt32(Program.DesktopHeight);
    const DesignPoint origin = ScreenToDesign(0, 0);
    const float firstX = std::ceil(origin.x / step) * step, firstY = std::ceil(origin.y / step) * step;
    // Counted, not summed: far from the origin a float plus one step can stay where it was,
    // and a level's file may put the map start anywhere. A line is at least 6 pixels from
    // the next, so no more lines than that fit.
    for (int32_t i = 0; i <= right / 6; ++i) {
        const int32_t sx = RoundToInt32((firstX + static_cast<float>(i) * step - origin.x) / per.x);
        if (sx >= right) break;
        PfDrawBox(sx, 0, 1, bottom, 90, 90, 110, 1);
    }
    for (int32_t i = 0; i <= bottom / 6; ++i) {
        const int32_t sy = RoundToInt32((firstY + static_cast<float>(i) * step - origin.y) / per.y);
        if (sy >= bottom) break;
        PfDrawBox(0, sy, right, 1, 90, 90, 110, 1);
    }
}

std::string RecordLine(size_t record) {
    const LevelRecord& r = g_Session.text.records[record];
    return FieldText(r, FieldType) + "  x " + FieldText(r, FieldX) + "  y " + FieldText(r, FieldY) + "  w " +
           FieldText(r, FieldWidth) + "  h " + FieldText(r, FieldHeight) + "  layer " + FieldText(r, FieldLayer);
}

void FreeGhost() {
    if (PfSpriteValid(g_Session.ghost)) PfSpriteFree(g_Session.ghost);
    g_Session.ghost = 0;
    g_Session.ghostType = -1;
}

// The chosen type, half seen, where and as large as a click would place it.
void DrawGhost(int32_t mouseX, int32_t mouseY) {
    const int32_t type = g_Session.chosenType;
    if (type != g_Session.ghostType) {
        FreeGhost();
        g_Session.ghost = PfSpriteCreate(World.TypeSprites[static_cast<size_t>(type)]);
        g_Session.ghostType = type;
    }
    const Placement p = PlacementAt(type, mouseX, mouseY);
    const ScreenRect r = DesignRectOnScreen(p.x, p.y, p.width, p.height);
    PfSpriteZoom(g_Session.ghost, std::max(r.width, 1), std::max(r.height, 1));
    PfSetBlend(5, 6);
    PfSpriteDraw(g_Session.ghost, r.x, r.y, 150);
}

void DrawEditorScreen() {
    FAULT_MARK();
    const int32_t lineHeight = LineHeight();
    const int32_t right = PaletteLeft(), bottom = RoundToInt32(Program.DesktopHeight);
    Pf2DBegin();
    DrawGrid();
    ScreenRect r;
    for (size_t record = 0; record < g_Session.text.records.size(); ++record)
        if (RecordHiddenAtStart(record) && RecordRect(record, r))
            PfDrawBox(r.x, r.y, r.width, r.height, 90, 160, 200, 0);
    if (g_Session.selected >= 0 && RecordRect(static_cast<size_t>(g_Session.selected), r)) {
        PfDrawBox(r.x - 1, r.y - 1, r.width + 2, r.height + 2, 255, 230, 0, 0);
        PfDrawBox(r.x - 2, r.y - 2, r.width + 4, r.height + 4, 0, 0, 0, 0);
    }
    // Without a type chosen, what a click would pick is outlined.
    const int32_t mouseX = PfMouseX(), mouseY = PfMouseY();
    const bool overWorld = !InPalette(mouseX, mouseY);
    if (overWorld && g_Session.chosenType < 0 && g_Session.drag == Drag::None) {
        const int32_t under = RecordAt(mouseX, mouseY);
        if (under >= 0 && under != g_Session.selected && RecordRect(static_cast<size_t>(under), r))
            PfDrawBox(r.x, r.y, r.width, r.height, 255, 255, 255, 0);
    }
    Pf2DEnd();
    if (overWorld && g_Session.chosenType >= 0) DrawGhost(mouseX, mouseY);
    DrawPalette(g_Session.chosenType);

    std::vector<std::string> lines;
    const std::vector<ContentProblem>& problems = LevelProblems();
    if (g_Session.problemsFolded) {
        // Folded, one short line still says they are there.
        lines.push_back(std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems") +
                        " (H shows)");
    } else {
        for (const ContentProblem& p : problems) {
            if (lines.size() >= 6) break;
            lines.push_back(ProblemLine(p));
        }
    }
    Pf2DBegin();
    PfTextTransparent(1);
    if (!lines.empty()) {
        const int32_t folded = CharWidth() * static_cast<int32_t>(lines.front().size()) + 12;
        const int32_t width = g_Session.problemsFolded ? std::min(right, folded) : right;
        PfDrawBox(0, 0, width, static_cast<int32_t>(lines.size()) * lineHeight + 8, 70, 50, 0, 1);
        int32_t y = 4;
        for (const std::string& line : lines) {
            PfDrawText(6, y, line, 255, 255, 255);
            y += lineHeight;
        }
    }
    const std::string status = StatusLine();
    const std::string selected = g_Session.selected >= 0 ? RecordLine(static_cast<size_t>(g_Session.selected))
                                                         : "Tab plays, Ctrl+S saves, tessara --help lists the keys";
    const bool showMessage =
        !g_Session.message.empty() &&
        !ClockLater(PfClock(), ClockAdd(g_Session.messageShownAt, kMessageMs * (g_Session.messageIsError ? 2 : 1)));
    const int32_t rows = showMessage ? 3 : 2;
    const int32_t top = bottom - rows * lineHeight - 8;
    PfDrawBox(0, top, right, bottom - top, 16, 16, 24, 1);
    int32_t y = top + 4;
    if (showMessage) {
        PfDrawText(6, y, g_Session.message, g_Session.messageIsError ? 255 : 140, g_Session.messageIsError ? 120 : 255,
                   g_Session.messageIsError ? 120 : 140);
        y += lineHeight;
    }
    PfDrawText(6, y, status, 255, 255, 255);
    PfDrawText(6, y + lineHeight, selected, 255, 230, 120);
    Pf2DEnd();
}

void EditPass() {
    PfKeyboardRead();
    PfMouseRead();
    EditWithKeys();
    if (g_Session.playing) return;
    EditWithMouse();
    PfSetPictureKept(1);
    DrawLevelFrame();
    DrawEditorScreen();
    TakeRequestedScreenshot();
    PfFlip(Program.FlipSync);
    // Without a vertical blank to wait for, a paused editor need not draw as fast as it can.
    PfSleep(5);
}

// Escape with Left Alt, or the window's close, ends the editor as it ends the engine;
// with unsaved changes the first request only warns.
bool QuitAsked() {
    const bool held = PfKeyHeld(KeyEscape) && PfKeyHeld(KeyLeftAlt);
    const bool pressed = held && !g_Session.quitKeysHeld;
    g_Session.quitKeysHeld = held;
    const bool closed = PfQuitRequested() != 0;
    if (!pressed && !closed) return false;
    if (!Dirty() || g_Session.quitWarned) return true;
    g_Session.quitWarned = true;
    if (closed) PfForgetQuitRequest();
    Say("unsaved changes: Ctrl+S saves them; asked again to end, the editor ends without saving", true);
    return false;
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

}  // namespace

std::string EditorMessage() { return g_Session.message; }

std::string EditorStatus() { return StatusLine(); }

void EditorStart(bool levelGiven, int32_t level) {
    FAULT_MARK();
    g_Session = Session{};
    g_Session.level = levelGiven ? level : World.APPENTRY;
    g_Session.levelPath = LevelFileName(g_Session.level);
    SystemErrorOverride = HaltStep;
    SetPaused(true);
    TakeConfiguredGrid();
    StartPalette();
    if (ReadLevelText(g_Session.levelPath, g_Session.text)) {
        g_Session.onDisk = true;
        g_Session.savedBytes = LevelTextBytes(g_Session.text);
        Say("editing " + g_Session.levelPath);
    } else {
        g_Session.text = EmptyLevelText();
        const int32_t start = MapStartType();
        if (start >= 0) {
            // The map start is the level's origin and index 0: the first object of layer 0,
            // at the design origin, as large as its picture.
            const int32_t image = World.TypeSprites[static_cast<size_t>(start)];
            AddLevelRecord(g_Session.text, World.TypeNames[static_cast<size_t>(start)], 0.0f, 0.0f,
                           static_cast<float>(std::max(PfImageWidth(image), 1)),
                           static_cast<float>(std::max(PfImageHeight(image), 1)), 0);
            Say(g_Session.levelPath + " does not exist yet: a new level with its map start (" +
                World.TypeNames[static_cast<size_t>(start)] + "); Ctrl+S makes it");
        } else {
            Say(g_Session.levelPath +
                " does not exist yet: a new level, without a map start, since no type has the identity MAPSTART;"
                " Ctrl+S makes it");
        }
    }
    RequestLevel(g_Session.level);
    MarkLevelShown(g_Session.level);
    Show();
}

bool EditorPass() {
    FAULT_MARK();
    // As in the engine's loop, the quit keys are tested in what the last pass read.
    if (QuitAsked()) return false;
    try {
        if (g_Session.playing) {
            PlayPass();
        } else {
            EditPass();
        }
    } catch (const EditorHalt& halt) {
        Say(halt.text, true);
        if (g_Session.playing) StopPlay();
    }
    RememberKeys();
    return true;
}

void EditorStop() {
    StopSounds();
    FreeGhost();
    StopPalette();
    StopLevelView();
    SystemErrorOverride = nullptr;
}

static void GuardedPass() { g_Session.ended = !EditorPass(); }

int EditorMain(bool levelGiven, int32_t level) {
    StartUp();
    if (Program.ScreenOpened != 0) {
        EditorStart(levelGiven, level);
        // A fault in a pass is reported and ends the program, as in the engine.
        PfFaultInstall(FaultHandler);
        while (!g_Session.ended) PfFaultGuard(GuardedPass);
        if (Dirty())
            std::fprintf(stderr, "tessara --edit: ended without saving the changes to %s\n",
                         g_Session.levelPath.c_str());
    }
    EditorStop();
    ShutDown();
}
