/*
 * Answers the held and release tests from one shared state, which a backend's PfKeyboardRead has
 * to fill first.
 */
#include "pf_input.h"
#include "pf_keystate.h"

#include <cstring>

PfKeyboardState g_PfKeyboard = {{0}, {0}, true};

void PfKeyboardReset() {
    std::memset(g_PfKeyboard.sampled, 0, sizeof g_PfKeyboard.sampled);
    std::memset(g_PfKeyboard.releaseMark, 0, sizeof g_PfKeyboard.releaseMark);
    g_PfKeyboard.focused = true;
}

int32_t PfKeyHeld(int32_t scanCode) {
    if (scanCode < 0 || scanCode > 255 || !g_PfKeyboard.focused) return 0;
    return g_PfKeyboard.sampled[scanCode] ? 1 : 0;
}

int32_t PfKeyReleased(int32_t scanCode) {
    // Returning before the mark is touched keeps it through a loss of focus, so the release can
    // still be reported afterwards.
    if (scanCode < 0 || scanCode > 255 || !g_PfKeyboard.focused) return 0;
    if (g_PfKeyboard.sampled[scanCode]) {
        g_PfKeyboard.releaseMark[scanCode] = 1;
        return 0;
    }
    if (g_PfKeyboard.releaseMark[scanCode]) {
        g_PfKeyboard.releaseMark[scanCode] = 0;
        return 1;
    }
    return 0;
}
