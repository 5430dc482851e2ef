#define FAULT_MODULE "gui"
#include "input.h"

#include "numbers.h"
#include "overview.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_keycodes.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "screenshot.h"
#include "state.h"
#include "steering.h"

constexpr int32_t JoyButtonOverview = 9;
constexpr int32_t JoyButtonPause = 10;

// 32-bit arithmetic that wraps instead of overflowing: switches and the level number
// hold whatever the configuration or many key presses put there.
static int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
static int32_t Toggled(int32_t value) { return Wrap(1 - static_cast<int64_t>(value)); }
static int8_t Toggled8(int8_t value) { return static_cast<int8_t>(Toggled(value)); }

int32_t ReadInput() {
    FAULT_MARK();
    PfKeyboardRead();
    PfMouseRead();
    if (Program.JoystickPresent == 1) PfJoystickRead();
    HandleKeys();
    HandleMouse();
    return 0;
}

static bool ModifiersHeld() { return PfKeyHeld(KeyLeftAlt) && PfKeyHeld(KeyLeftCtrl); }

// Every test is made in a fixed order and stops at the first condition that fails, so
// the release test of a combination's letter runs only while its modifiers are held.
// A release taken by one row is gone for a later row of the same key: the release
// mark is cleared by the test that reports it.
int32_t HandleKeys() {
    FAULT_MARK();
    if (Program.JoystickPresent == 1) {
        View.JoyAxisX = static_cast<int8_t>(PfJoyAxisX());
        View.JoyAxisY = static_cast<int8_t>(PfJoyAxisY());
    }

    if (World.USRSCROLL != 0) {
        if (PfKeyHeld(KeyLeft) || View.JoyAxisX == -1) Level.MatrixOffsetX += -1.0f;
        if (PfKeyHeld(KeyRight) || View.JoyAxisX == 1) Level.MatrixOffsetX += 1.0f;
        // Pulling the stick towards the player acts as Up, pushing it away as Down.
        if (PfKeyHeld(KeyUp) || View.JoyAxisY == 1) Level.MatrixOffsetY += 1.0f;
        if (PfKeyHeld(KeyDown) || View.JoyAxisY == -1) Level.MatrixOffsetY += -1.0f;
    }

    if (ModifiersHeld() && PfKeyReleased(KeyD)) View.AppMode = Toggled(View.AppMode);
    if (ModifiersHeld() && PfKeyReleased(KeyPageUp)) RequestLevel(Wrap(static_cast<int64_t>(World.RequestedLevel) + 1));
    if (ModifiersHeld() && PfKeyReleased(KeyPageDown))
        RequestLevel(Wrap(static_cast<int64_t>(World.RequestedLevel) - 1));
    if (ModifiersHeld() && PfKeyReleased(KeyS)) {
        View.MusicOn = Toggled8(View.MusicOn);
        if (World.LevelSound != -1 && PfSoundValid(World.LevelSound)) {
            if (View.MusicOn == 0) {
                PfSoundStop(World.LevelSound);
            } else {
                PfSoundPlay(World.LevelSound, 1);
            }
        }
    }
    if (PfKeyReleased(KeyF10)) View.MirrorsOff = Toggled8(View.MirrorsOff);
    if (PfKeyHeld(KeyLeftAlt) && PfKeyReleased(KeyM) && PfKeyHeld(KeyLeftCtrl)) World.MultitaskDelay = 0;
    if (PfKeyReleased(KeyM) && View.Paused == 0) ToggleOverview();
    // Buttons are held tests: while held they toggle in every pass.
    if (Program.JoystickPresent == 1 && PfJoyButton(JoyButtonOverview) && View.Paused == 0) ToggleOverview();
    if (PfKeyReleased(KeyP) && View.OverviewMode == 0) View.Paused = Toggled(View.Paused);
    if (Program.JoystickPresent == 1 && PfJoyButton(JoyButtonPause) && View.OverviewMode == 0)
        View.Paused = Toggled(View.Paused);
    if (ModifiersHeld() && PfKeyReleased(KeyK)) DeactivatePlayers();
    if (PfKeyReleased(KeyF12)) RequestScreenshot();
    return 0;
}

int32_t HandleMouse() {
    FAULT_MARK();
    View.MouseX = static_cast<float>(PfMouseX());
    View.MouseY = static_cast<float>(PfMouseY());
    View.MouseWorldX = View.MouseX + Level.MatrixOffsetX;
    View.MouseWorldY = View.MouseY + Level.MatrixOffsetY;
    UpdateCursorArea();
    return 0;
}

int32_t UpdateCursorArea() {
    FAULT_MARK();
    // Rounded up: the pixel at 0 is in area 0, anything beyond it up to one area
    // width in area 1. An area size of 0 gives a saturated or zero area number.
    View.AreaX = CeilToInt32(View.MouseWorldX / World.AreaWidth);
    View.AreaY = CeilToInt32(View.MouseWorldY / World.AreaHeight);
    return 0;
}

void SetPaused(bool paused) { View.Paused = paused ? 1 : 0; }

void SetViewOffset(float x, float y) {
    Level.MatrixOffsetX = x;
    Level.MatrixOffsetY = y;
}
