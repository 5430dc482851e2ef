#define FAULT_MODULE "thegame"
#include "game_hook.h"

#include "pf_input.h"
#include "pf_keycodes.h"
#include "pf_system.h"
#include "state.h"

namespace {
constexpr int32_t StartScreenLevel = 1000;
constexpr int32_t LeaveButton = 10;
}  // namespace

void GameHook(int32_t) {
    FAULT_MARK();
    LevelHook(World.CurrentLevel);
}

void LevelHook(int32_t level) {
    FAULT_MARK();
    // Level 1000 is the start screen: Space (or joystick button 10 when a joystick is
    // attached, which then replaces the key) goes on to level 0.
    if (level != StartScreenLevel) return;
    if (Program.JoystickPresent == 1) {
        if (PfJoyButton(LeaveButton)) RequestLevel(0);
    } else if (PfKeyHeld(KeySpace)) {
        RequestLevel(0);
    }
}
