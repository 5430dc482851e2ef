// Polls keyboard, mouse and, if present, joystick, then copies the mouse position into MouseX and
// MouseY; the remaining handlers do nothing and return 0.
#define FAULT_MODULE "gui"
#include "gui.h"

#include "ENV.h"
#include "pf_input.h"

int32_t ReadInput() {
    PfKeyboardRead();
    PfMouseRead();
    if (JoystickPresent == 1) PfJoystickRead();
    HandleKeys();
    HandleMouse();
    return 0;
}
int32_t HandleKeys() { return 0; }
int32_t HandleMouse() {
    MouseX = static_cast<float>(PfMouseX());
    MouseY = static_cast<float>(PfMouseY());
    return 0;
}
int32_t EnterOverview() { return 0; }
int32_t LeaveOverview() { return 0; }
int32_t DeactivatePlayers() { return 0; }
int32_t UpdateCursorArea() { return 0; }
