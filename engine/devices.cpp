// Starts the input, sprite and sound devices, then opens the screen at the desktop's size, leaving
// what it found in Program for the rest of the engine.
#define FAULT_MODULE "basevars"
#include "devices.h"

#include "errors.h"
#include "numbers.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"

void InitDevices() {
    FAULT_MARK();
    // Only the joystick's result matters: without one, it is simply never read.
    PfSpritesStart();
    PfSprites3DStart();
    PfKeyboardStart();
    PfMouseStart();
    Program.JoystickPresent = PfJoystickStart() ? 1 : 0;
    PfSoundStart();
}

void OpenWorldScreen() {
    FAULT_MARK();
    int32_t w = 0, h = 0, depth = 0;
    PfDesktopQuery(&w, &h, &depth);
    Program.DesktopWidth = static_cast<float>(w);
    Program.DesktopHeight = static_cast<float>(h);
    Program.ScreenOpened = PfOpenScreen(RoundToInt32(Program.DesktopWidth), RoundToInt32(Program.DesktopHeight),
                                        Program.DesktopDepth, "TESSARA GAME ENGINE BY MERIDIUS QUENDRA");
    // ScreenOpened is 0 here, so even with halting on the error takes its usual path: there is no
    // screen to show it on.
    if (Program.ScreenOpened == 0) SystemError(ErrorCodeOpenWorldScreen);
    Program.ScreenWidth = Program.DesktopWidth;
    Program.ScreenHeight = Program.DesktopHeight;
}
