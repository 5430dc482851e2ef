#define FAULT_MODULE "gui"
#include "input.h"

#include "numbers.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_keycodes.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "screenshot.h"
#include "state.h"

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
    if (JoystickPresent == 1) PfJoystickRead();
    HandleKeys();
    HandleMouse();
    return 0;
}

static bool ModifiersHeld() { return PfKeyHeld(KeyLeftAlt) && PfKeyHeld(KeyLeftCtrl); }

void ToggleOverview() {
    FAULT_MARK();
    OverviewMode = Toggled8(OverviewMode);
    if (OverviewMode == 1) {
        EnterOverview();
    } else {
        LeaveOverview();
    }
}

// Every test is made in a fixed order and stops at the first condition that fails, so
// the release test of a combination's letter runs only while its modifiers are held.
// A release taken by one row is gone for a later row of the same key: the release
// mark is cleared by the test that reports it.
int32_t HandleKeys() {
    FAULT_MARK();
    if (JoystickPresent == 1) {
        JoyAxisX = static_cast<int8_t>(PfJoyAxisX());
        JoyAxisY = static_cast<int8_t>(PfJoyAxisY());
    }

    if (USRSCROLL != 0) {
        if (PfKeyHeld(KeyLeft) || JoyAxisX == -1) MatrixOffsetX += -1.0f;
        if (PfKeyHeld(KeyRight) || JoyAxisX == 1) MatrixOffsetX += 1.0f;
        // Pulling the stick towards the player acts as Up, pushing it away as Down.
        if (PfKeyHeld(KeyUp) || JoyAxisY == 1) MatrixOffsetY += 1.0f;
        if (PfKeyHeld(KeyDown) || JoyAxisY == -1) MatrixOffsetY += -1.0f;
    }

    if (ModifiersHeld() && PfKeyReleased(KeyD)) AppMode = Toggled(AppMode);
    if (ModifiersHeld() && PfKeyReleased(KeyPageUp)) RequestedLevel = Wrap(static_cast<int64_t>(RequestedLevel) + 1);
    if (ModifiersHeld() && PfKeyReleased(KeyPageDown)) RequestedLevel = Wrap(static_cast<int64_t>(RequestedLevel) - 1);
    if (ModifiersHeld() && PfKeyReleased(KeyS)) {
        MusicOn = Toggled8(MusicOn);
        if (LevelSound != -1 && PfSoundValid(LevelSound)) {
            if (MusicOn == 0) {
                PfSoundStop(LevelSound);
            } else {
                PfSoundPlay(LevelSound, 1);
            }
        }
    }
    if (PfKeyReleased(KeyF10)) MirrorsOff = Toggled8(MirrorsOff);
    if (PfKeyHeld(KeyLeftAlt) && PfKeyReleased(KeyM) && PfKeyHeld(KeyLeftCtrl)) MultitaskDelay = 0;
    if (PfKeyReleased(KeyM) && Paused == 0) ToggleOverview();
    // Buttons are held tests: while held they toggle in every pass.
    if (JoystickPresent == 1 && PfJoyButton(JoyButtonOverview) && Paused == 0) ToggleOverview();
    if (PfKeyReleased(KeyP) && OverviewMode == 0) Paused = Toggled(Paused);
    if (JoystickPresent == 1 && PfJoyButton(JoyButtonPause) && OverviewMode == 0) Paused = Toggled(Paused);
    if (ModifiersHeld() && PfKeyReleased(KeyK)) DeactivatePlayers();
    if (PfKeyReleased(KeyF12)) RequestScreenshot();
    return 0;
}

int32_t HandleMouse() {
    FAULT_MARK();
    MouseX = static_cast<float>(PfMouseX());
    MouseY = static_cast<float>(PfMouseY());
    MouseWorldX = MouseX + MatrixOffsetX;
    MouseWorldY = MouseY + MatrixOffsetY;
    UpdateCursorArea();
    return 0;
}

int32_t EnterOverview() {
    FAULT_MARK();
    OverviewZoomX = 0.2f;
    OverviewZoomY = 0.2f;
    for (int32_t i = 0; LiveObjectIndex(i); ++i) {
        const WorldObject& o = Objects[static_cast<size_t>(i)];
        if (o.worldFStretch != 0) continue;
        PfSpriteZoom(o.CurrentSprite, CeilToInt32(o.Width * OverviewZoomX), CeilToInt32(o.Height * OverviewZoomY));
    }
    return 0;
}

int32_t LeaveOverview() {
    FAULT_MARK();
    OverviewZoomX = 1.0f;
    OverviewZoomY = 1.0f;
    // Stretched objects included: they get their level size back, not the full screen.
    for (int32_t i = 0; LiveObjectIndex(i); ++i) {
        const WorldObject& o = Objects[static_cast<size_t>(i)];
        PfSpriteZoom(o.CurrentSprite, RoundToInt32(o.Width), RoundToInt32(o.Height));
    }
    return 0;
}

int32_t DeactivatePlayers() {
    FAULT_MARK();
    for (int32_t i = 0; LiveObjectIndex(i); ++i) {
        WorldObject& o = Objects[static_cast<size_t>(i)];
        if (o.worldFTilePlayerID != 0) o.IsActive = 0;
    }
    return 0;
}

int32_t UpdateCursorArea() {
    FAULT_MARK();
    // Rounded up: the pixel at 0 is in area 0, anything beyond it up to one area
    // width in area 1. An area size of 0 gives a saturated or zero area number.
    AreaX = CeilToInt32(MouseWorldX / AreaWidth);
    AreaY = CeilToInt32(MouseWorldY / AreaHeight);
    return 0;
}
