#define FAULT_MODULE "Main Module"
#include "main_loop.h"

#include "catalogue.h"
#include "configuration.h"
#include "devices.h"
#include "errors.h"
#include "frame.h"
#include "input.h"
#include "level_load.h"
#include "live_reload.h"
#include "loading_screen.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_keycodes.h"
#include "pf_system.h"
#include "state.h"
#include "world_frame.h"

void StartUp() {
    FAULT_MARK();
    // Platform services; the image and sound decoders come with them.
    PfSystemStart();
    PfFilesStart();
    PfFaultStart();
    PfSetWarningSink(WriteWarning);

    SetStartValues();
    ReadConfiguration();
    ReadSystemTexts();
    InitDevices();
    OpenWorldScreen();
    BuildTypeCatalogue();
    BuildSoundCatalogue();
    SizeWorldArrays();
    PfSetFiltering(0);
    PrepareLoadingScreen();
    PfKeyboardRead();
}

static void PassBody() {
    FAULT_MARK();
    ReadInput();
    RunFrameNode();
    // An author's saved edit of the level shown (--watch) loads it again, as a level step does.
    if (CurrentLevel != RequestedLevel || ApplyWorldEdits()) LoadLevel();
}

bool MainLoopPass() {
    FAULT_MARK();
    // Escape with Left Alt ends the run; so does the window system's own request to
    // close (the window closed, an interrupt), which users expect to work too.
    if ((PfKeyHeld(KeyEscape) && PfKeyHeld(KeyLeftAlt)) || PfQuitRequested()) {
        QuitRequested = 1;
        return false;
    }
    PfFaultInstall(FaultHandler);
    PfFaultGuard(PassBody);
    return true;
}

void ShutDown() {
    FAULT_MARK();
    PfCloseScreen();
    EndProgram();
}

int TessaraMain() {
    StartUp();
    if (ScreenOpened != 0) {
        while (MainLoopPass()) {}
    }
    ShutDown();
}
