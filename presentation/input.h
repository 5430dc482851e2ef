// The user's input: keyboard, mouse and joystick read once per pass and turned into
// scrolling, view switches, level steps and the diagnostics switch.
#pragma once
#include <cstdint>

int32_t ReadInput();
int32_t HandleKeys();
int32_t HandleMouse();
// Verbs of the view for the floors above: the pause on or off; the scroll offsets set.
void SetPaused(bool paused);
void SetViewOffset(float x, float y);
int32_t UpdateCursorArea();
