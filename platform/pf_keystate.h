// Keyboard state shared by the backends: each backend's PfKeyboardRead fills the
// sampled state; the held and release tests are the same for every backend.
#pragma once
#include <cstdint>

struct PfKeyboardState {
    uint8_t sampled[256];      // 1 = down when the keyboard was last examined
    uint8_t releaseMark[256];  // set by a release test that found the key down
    bool focused;              // false while the window has no input focus
};
extern PfKeyboardState g_PfKeyboard;

// Clears the sampled state and every mark (start and shutdown of the keyboard).
void PfKeyboardReset();
