// Keyboard, mouse and joystick, sampled once per pass. Keys are named by their
// DirectInput scan codes (Escape 0x01, Left Alt 0x38, Left arrow 0xCB, ...).
#pragma once
#include <cstdint>

int32_t PfKeyboardStart();
int32_t PfMouseStart();
// Nonzero when a joystick was found; only the first one is used.
int32_t PfJoystickStart();
// Each device on its own, so the engine can end them in its fixed order.
void PfMouseShutdown();
void PfKeyboardShutdown();
void PfJoystickShutdown();
// All three at once, and the event queue with them.
void PfInputShutdown();

// Takes the pending events and samples the state that the tests below read.
void PfKeyboardRead();
void PfMouseRead();
void PfJoystickRead();

// Held in the state sampled last.
int32_t PfKeyHeld(int32_t scanCode);
// True in the pass in which the key is up after an earlier release test for the same
// key found it down; clears that mark. A release test that finds the key down sets the
// mark. Only release tests read or set the mark.
int32_t PfKeyReleased(int32_t scanCode);
// Mouse position in screen pixels, kept inside the screen.
int32_t PfMouseX();
int32_t PfMouseY();
// Mouse buttons (1 left, 2 middle, 3 right) held in the last sample; a click shorter than
// one pass still counts as held in the next sample.
int32_t PfMouseButton(int32_t button);
// Wheel steps taken since the sample before the last, away from the user positive.
int32_t PfMouseWheel();
// Axes as -1, 0, +1 (beyond half deflection); y is -1 pushed away, +1 pulled towards.
int32_t PfJoyAxisX();
int32_t PfJoyAxisY();
// Buttons numbered from 1.
int32_t PfJoyButton(int32_t button);
// The user asked the window system to end the program (window closed, interrupt).
int32_t PfQuitRequested();
// Forgets a request to end, once it has been answered otherwise (the editor asks first
// when there are unsaved changes); the next request is reported again.
void PfForgetQuitRequest();
