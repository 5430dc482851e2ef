#define FAULT_MODULE "EDITOR"
// The author's input in the editor: keys and the mouse turned into the session's changes,
// scrolling, the palette and the play.
#include "edit_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "edit_fields.h"
#include "edit_palette.h"
#include "edit_session.h"
#include "edit_types.h"
#include "frame.h"
#include "input.h"
#include "overview.h"
#include "pf_input.h"
#include "pf_keycodes.h"
#include "screenshot.h"
#include "state.h"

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

bool ShiftHeld() { return PfKeyHeld(KeyLeftShift) != 0 || PfKeyHeld(KeyRightShift) != 0; }

namespace {

bool Far(int32_t x, int32_t y) {
    return std::abs(x - g_Session.pressX) >= kDragStart || std::abs(y - g_Session.pressY) >= kDragStart;
}

// Whether a drag changed the records it drags.
bool DraggedChanged() {
    for (const KeptRecord& kept : g_Session.dragged) {
        const LevelRecord& now = g_Session.text.records[kept.index];
        if (now.lines.size() != kept.record.lines.size()) return true;
        for (size_t k = 0; k < now.lines.size(); ++k)
            if (now.lines[k].text != kept.record.lines[k].text || now.lines[k].end != kept.record.lines[k].end)
                return true;
    }
    return false;
}

// Where the record pressed on was when the move started.
DesignPoint PressedStart() {
    const auto at = std::lower_bound(g_Session.selection.begin(), g_Session.selection.end(), g_Session.pressed);
    return g_Session.startPositions[static_cast<size_t>(at - g_Session.selection.begin())];
}

// The selected objects follow the mouse: the one pressed on snapped, the others kept where
// they are from it.
void DragMove(int32_t x, int32_t y, bool letGo) {
    const size_t pressed = static_cast<size_t>(g_Session.pressed);
    const DesignPoint start = PressedStart();
    if (g_Session.moved || Far(x, y)) {
        const DesignPoint per = DesignPerScreen();
        const float dx = Snapped(start.x + static_cast<float>(x - g_Session.pressX) * per.x) - start.x;
        const float dy = Snapped(start.y + static_cast<float>(y - g_Session.pressY) * per.y) - start.y;
        for (size_t i = 0; i < g_Session.selection.size(); ++i) {
            const size_t record = static_cast<size_t>(g_Session.selection[i]);
            const float nx = g_Session.startPositions[i].x + dx, ny = g_Session.startPositions[i].y + dy;
            if (nx == FieldNumber(record, FieldX) && ny == FieldNumber(record, FieldY)) continue;
            SetFieldText(g_Session.text, record, FieldX, LevelNumberText(nx));
            SetFieldText(g_Session.text, record, FieldY, LevelNumberText(ny));
            MoveShownObject(record, nx, ny);
        }
        g_Session.moved = true;
    }
    if (!letGo) return;
    g_Session.drag = Drag::None;
    // A click without a drag on one of several selected selects that one.
    if (!g_Session.moved) Select({g_Session.pressed});
    if (!DraggedChanged()) return;
    const std::string where = SelectedOne() >= 0
                                  ? TypeOf(pressed) + " to " + PositionOf(pressed)
                                  : SelectionName() + " by " + LevelNumberText(FieldNumber(pressed, FieldX) - start.x) +
                                        ", " + LevelNumberText(FieldNumber(pressed, FieldY) - start.y);
    ChangedRecords(std::move(g_Session.dragged), "move " + where, true);
    Say("moved " + where);
}

// The one selected object takes the size the handle's drag gives it, shown as the engine
// scales it while the drag goes on.
void DragResize(int32_t x, int32_t y, bool letGo) {
    const size_t record = static_cast<size_t>(SelectedOne());
    if (SelectedOne() >= 0 && (g_Session.moved || Far(x, y))) {
        const DesignPoint per = DesignPerScreen();
        const Placement p =
            Resized(g_Session.startRect, g_Session.handle, static_cast<float>(x - g_Session.pressX) * per.x,
                    static_cast<float>(y - g_Session.pressY) * per.y, ShiftHeld());
        const float now[4] = {FieldNumber(record, FieldX), FieldNumber(record, FieldY), FieldNumber(record, FieldWidth),
                              FieldNumber(record, FieldHeight)};
        if (p.x != now[0] || p.y != now[1] || p.width != now[2] || p.height != now[3]) {
            // A field that does not change keeps its text: "8.0" stays as the author wrote it.
            if (p.x != now[0]) SetFieldText(g_Session.text, record, FieldX, LevelNumberText(p.x));
            if (p.y != now[1]) SetFieldText(g_Session.text, record, FieldY, LevelNumberText(p.y));
            if (p.width != now[2]) SetFieldText(g_Session.text, record, FieldWidth, LevelNumberText(p.width));
            if (p.height != now[3]) SetFieldText(g_Session.text, record, FieldHeight, LevelNumberText(p.height));
            Show(true, {static_cast<int32_t>(record)});
        }
        g_Session.moved = true;
    }
    if (!letGo) return;
    g_Session.drag = Drag::None;
    if (SelectedOne() < 0 || !DraggedChanged()) return;
    const LevelRecord& r = g_Session.text.records[record];
    const std::string what = TypeOf(record) + " to " + FieldText(r, FieldWidth) + " x " + FieldText(r, FieldHeight);
    ChangedRecords(std::move(g_Session.dragged), "resize " + what, true);
    Say("resized " + what);
}

// What a band from the press to (x, y) encloses wholly.
std::vector<int32_t> InBand(int32_t x, int32_t y) {
    const int32_t left = std::min(x, g_Session.pressX), right = std::max(x, g_Session.pressX);
    const int32_t top = std::min(y, g_Session.pressY), bottom = std::max(y, g_Session.pressY);
    std::vector<int32_t> inside;
    ScreenRect r;
    for (size_t record = 0; record < g_Session.text.records.size(); ++record)
        if (RecordRect(record, r) && r.x >= left && r.y >= top && r.x + r.width <= right && r.y + r.height <= bottom)
            inside.push_back(static_cast<int32_t>(record));
    return inside;
}

void DragBand(int32_t x, int32_t y, bool letGo) {
    if (!letGo) return;
    g_Session.drag = Drag::None;
    std::vector<int32_t> records = g_Session.bandAdds ? g_Session.selection : std::vector<int32_t>{};
    // A click without a drag lets the selection go (with Shift, keeps it).
    if (Far(x, y)) {
        const std::vector<int32_t> inside = InBand(x, y);
        records.insert(records.end(), inside.begin(), inside.end());
    }
    Select(records);
    if (!g_Session.selection.empty()) Say(SelectionName() + " selected");
}

// The handle of the one selected object under the point, or none.
Handle HandleAt(int32_t x, int32_t y) {
    if (SelectedOne() < 0) return HandleNone;
    for (int32_t h = TopLeft; h <= Left; ++h) {
        ScreenRect r;
        if (HandleRect(static_cast<size_t>(SelectedOne()), static_cast<Handle>(h), r) && x >= r.x - 1 && y >= r.y - 1 &&
            x <= r.x + r.width && y <= r.y + r.height)
            return static_cast<Handle>(h);
    }
    return HandleNone;
}

// A press on the world with no type chosen: a handle resizes (with Shift too, which then
// keeps the shape), an object is selected (with Shift added or taken out) and moved with
// the others selected, and anywhere else a band starts.
void PressOnWorld(int32_t x, int32_t y) {
    g_Session.pressX = x;
    g_Session.pressY = y;
    g_Session.moved = false;
    if (const Handle handle = HandleAt(x, y); handle != HandleNone) {
        const size_t record = static_cast<size_t>(SelectedOne());
        if (const std::string why = RecordEditRefusal(g_Session.text, record); !why.empty()) {
            Say(why, true);
            return;
        }
        g_Session.drag = Drag::Resize;
        g_Session.dragged = SelectedRecords();
        g_Session.handle = handle;
        g_Session.startRect[0] = FieldNumber(record, FieldX);
        g_Session.startRect[1] = FieldNumber(record, FieldY);
        g_Session.startRect[2] = FieldNumber(record, FieldWidth);
        g_Session.startRect[3] = FieldNumber(record, FieldHeight);
        return;
    }
    const int32_t record = RecordAt(x, y);
    if (record < 0) {
        g_Session.drag = Drag::Band;
        g_Session.bandAdds = ShiftHeld();
        return;
    }
    if (ShiftHeld()) {
        ToggleSelected(record);
        return;
    }
    // A press on one of several selected moves them all; elsewhere it selects that one.
    if (!IsSelected(record)) Select({record});
    if (const std::string why = SelectionRefusal(); !why.empty()) {
        // What cannot be edited stays where it is.
        Say(why, true);
        return;
    }
    g_Session.drag = Drag::Move;
    g_Session.dragged = SelectedRecords();
    g_Session.pressed = record;
    g_Session.startPositions.clear();
    for (const int32_t r : g_Session.selection)
        g_Session.startPositions.push_back(
            {FieldNumber(static_cast<size_t>(r), FieldX), FieldNumber(static_cast<size_t>(r), FieldY)});
}

}  // namespace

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
        } else if (TypeRowAt(x, y) >= 0) {
            ScrollTypePanel(-wheel * 3);
        } else {
            ScrollView(0.0f, static_cast<float>(wheel) * kWheelStep);
        }
    }

    switch (g_Session.drag) {
    case Drag::Scroll:
        ScrollView(static_cast<float>(x - g_Session.pressX), static_cast<float>(y - g_Session.pressY));
        g_Session.pressX = x;
        g_Session.pressY = y;
        if (!right) g_Session.drag = Drag::None;
        return;
    case Drag::Move: DragMove(x, y, leftLetGo); return;
    case Drag::Resize: DragResize(x, y, leftLetGo); return;
    case Drag::Band: DragBand(x, y, leftLetGo); return;
    case Drag::Palette:
        SetPaletteWidth(g_Session.paletteStartWidth + g_Session.pressX - x);
        if (leftLetGo) g_Session.drag = Drag::None;
        return;
    case Drag::None: break;
    }

    if (rightPressed && !InPalette(x, y)) {
        g_Session.drag = Drag::Scroll;
        g_Session.pressX = x;
        g_Session.pressY = y;
        return;
    }
    if (!leftPressed) return;
    // A click elsewhere writes what was typed into a field, as Enter does.
    if (Typing()) TypeIntoField("", TypedKey::Enter);
    if (TypingValue()) TypeIntoValue("", TypedKey::Enter);
    if (const int32_t row = TypeRowAt(x, y); row >= 0) {
        StartTypingValue(row);
        return;
    }
    if (const int32_t row = FieldRowAt(x, y); row >= 0) {
        StartTyping(row);
        return;
    }
    if (OnPaletteEdge(x, y)) {
        g_Session.drag = Drag::Palette;
        g_Session.pressX = x;
        g_Session.paletteStartWidth = PaletteWidth();
        return;
    }
    if (InPalette(x, y)) {
        const int32_t type = PaletteTypeAt(x, y);
        if (type < 0) return;
        // The chosen type clicked again is let go, so that clicks select again. A type
        // chosen lets the selection go: the keys then act on the objects to be placed.
        g_Session.chosenType = type == g_Session.chosenType ? -1 : type;
        if (g_Session.chosenType >= 0) g_Session.selection.clear();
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
    PressOnWorld(x, y);
}

namespace {

// The characters whose keys went down in this pass: letters (capitals with Shift), digits,
// '-' ('_' with Shift), '.', ',' and the space.
std::string TypedCharacters() {
    static constexpr const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int32_t firsts[] = {KeyQ, KeyA, KeyZ};
    const bool shift = ShiftHeld();
    std::string typed;
    for (size_t row = 0; row < 3; ++row)
        for (int32_t i = 0; rows[row][i] != '\0'; ++i)
            if (WentDown(firsts[row] + i)) typed += static_cast<char>(rows[row][i] - (shift ? 'a' - 'A' : 0));
    for (int32_t digit = 1; digit <= 10; ++digit)
        if (WentDown(Key1 + digit - 1)) typed += static_cast<char>('0' + digit % 10);
    if (WentDown(KeyMinus)) typed += shift ? '_' : '-';
    if (WentDown(KeyPeriod)) typed += '.';
    if (WentDown(KeyComma)) typed += ',';
    if (WentDown(KeySpace)) typed += ' ';
    return typed;
}

TypedKey KeyTyped() {
    if (WentDown(KeyBackspace)) return TypedKey::Backspace;
    if (WentDown(KeyReturn)) return TypedKey::Enter;
    if (WentDown(KeyEscape)) return TypedKey::Escape;
    if (WentDown(KeyUp)) return TypedKey::Up;
    if (WentDown(KeyDown)) return TypedKey::Down;
    return TypedKey::None;
}

// After Ctrl+F, what is typed cuts the palette's list to the types whose names start so;
// Enter keeps the list so cut, Escape shows every type again. Either ends the typing.
void TypeIntoPalette() {
    std::string filter = PaletteFilter();
    const size_t before = filter.size();
    // Names are matched without case; the list's heading shows capitals, as names mostly are.
    for (const char c : TypedCharacters())
        if (c != '.' && c != ',' && c != ' ') filter += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    bool typed = filter.size() != before;
    if (WentDown(KeyBackspace) && !filter.empty()) {
        filter.pop_back();
        typed = true;
    }
    if (WentDown(KeyEscape)) {
        g_Session.typingFilter = false;
        filter.clear();
        typed = true;
    }
    if (WentDown(KeyReturn)) {
        g_Session.typingFilter = false;
        Say(filter.empty() ? "every type shown" : "types starting " + filter + ": Ctrl+F, then Escape shows all");
    }
    if (!typed) return;
    SetPaletteFilter(filter);
    Say(filter.empty() ? "every type shown" : "types starting " + filter + ": Backspace shows more, Enter keeps them");
}

}  // namespace

void EditWithKeys() {
    if (CtrlHeld()) {
        if (WentDown(KeyZ)) UndoOrRedo(true);
        if (WentDown(KeyY)) UndoOrRedo(false);
        if (WentDown(KeyS)) Save();
        if (WentDown(KeyC)) CopySelected();
        if (WentDown(KeyV)) PasteAt(PfMouseX(), PfMouseY());
        if (WentDown(KeyD)) DuplicateSelected();
        if (WentDown(KeyF)) {
            g_Session.typingFilter = true;
            Say("type the start of a type's name: the palette lists those types; Enter keeps them, Escape shows all");
        }
        return;
    }
    // While a filter or a field is typed, the letters and digits are theirs, not commands.
    if (g_Session.typingFilter) {
        TypeIntoPalette();
        return;
    }
    if (Typing()) {
        const std::string typed = TypedCharacters();
        TypeIntoField(typed, KeyTyped());
        return;
    }
    if (TypingValue()) {
        const std::string typed = TypedCharacters();
        TypeIntoValue(typed, KeyTyped());
        return;
    }
    if (WentDown(KeyTab)) {
        StartPlay();
        return;
    }
    if (WentDown(KeyDelete)) DeleteSelected();
    // Enter types into the field panel from its first field, as a click on it would.
    if (WentDown(KeyReturn) && SelectedOne() >= 0) {
        StartTyping(0);
        return;
    }
    if (WentDown(KeyF12)) RequestScreenshot();
    if (WentDown(KeyPageDown)) ScrollPalette(8);
    if (WentDown(KeyPageUp)) ScrollPalette(-8);
    if (!PfKeyHeld(KeyLeftAlt) && WentDown(KeyEscape)) {
        if (g_Session.chosenType >= 0) Say("no type chosen: a click selects an object");
        g_Session.chosenType = -1;
        g_Session.selection.clear();
        CloseTypePanel();
    }
    if (WentDown(KeyG)) {
        g_Session.snap = !g_Session.snap;
        Say(g_Session.snap ? "snap to the grid on" : "snap to the grid off");
    }
    if (WentDown(KeyP)) Say(TogglePalette() ? "palette shown: P hides it" : "palette hidden: P shows it");
    if (WentDown(KeyT) && ToggleTypePanel())
        Say("the type's values: a click on one types it; T or Escape closes the panel");
    if (WentDown(KeyM)) ToggleOverview();
    if (WentDown(KeyH)) FoldProblems();
    if (WentDown(Key0)) SetLayer(0);
    for (int32_t layer = 1; layer <= 8; ++layer)
        if (WentDown(Key1 + layer - 1)) SetLayer(layer);
    // With objects selected the arrows nudge them, a design pixel or a grid step; without,
    // a held arrow moves the view the way it points.
    if (!g_Session.selection.empty()) {
        const float step = g_Session.snap && GridStep() > 0.0f ? GridStep() : 1.0f;
        const float dx = (WentDown(KeyRight) ? step : 0.0f) - (WentDown(KeyLeft) ? step : 0.0f);
        const float dy = (WentDown(KeyDown) ? step : 0.0f) - (WentDown(KeyUp) ? step : 0.0f);
        if (dx != 0.0f || dy != 0.0f) NudgeSelected(dx, dy);
        return;
    }
    const float dx = (PfKeyHeld(KeyLeft) ? kArrowStep : 0.0f) - (PfKeyHeld(KeyRight) ? kArrowStep : 0.0f);
    const float dy = (PfKeyHeld(KeyUp) ? kArrowStep : 0.0f) - (PfKeyHeld(KeyDown) ? kArrowStep : 0.0f);
    if (dx != 0.0f || dy != 0.0f) ScrollView(dx, dy);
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
