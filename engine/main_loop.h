// Program entry and main loop, split so that a headless driver (the capture tool, the
// tests) can run the same start-up and passes.
#pragma once
#include <cstdint>

// The level the run starts on instead of the world's APPENTRY (--level), for every way of
// starting; call before StartUp or TessaraMain.
void StartAtLevel(int32_t level);
// Start-up steps 1 to 12; ends the program through the error path on a fatal error.
// While a watch runs (LiveReloadStart), the screen opens first and an error in the world's
// files halts the world instead, with its message on the screen.
void StartUp();
// One pass of the main loop. Returns false when the quit test ended the loop (nothing
// else was done in that pass).
bool MainLoopPass();
// Closes the screen and ends the program with exit code 0, a normal end.
[[noreturn]] void ShutDown();
// The whole program: start-up, passes until the quit keys, shut-down.
int TessaraMain();
