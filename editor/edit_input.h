// The author's input in the editor: keys and the mouse, read once per pass.
#pragma once
#include <cstdint>

// True once in the pass a key goes down.
bool WentDown(int32_t key);
// The keys held now, for the next pass's WentDown.
void RememberKeys();
bool CtrlHeld();
bool ShiftHeld();
void EditWithMouse();
void EditWithKeys();
// A pass of the play: the engine's own input and frame; Tab goes back to editing.
void PlayPass();
// Escape with Left Alt, or the window's close; with unsaved changes the first only warns.
bool QuitAsked();
