#define FAULT_MODULE "EDITOR"
// The author's input in the editor: keys and the mouse turned into the session's changes,
// scrolling, the palette and the play.
#include "edit_input.h"

#include <cmath>
#include <cstdlib>

#include "edit_palette.h"
#include "edit_session.h"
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
