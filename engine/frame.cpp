#define FAULT_MODULE "DDD_NODE"
#include "frame.h"

#include "diagnostics.h"
#include "live_reload.h"
#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "screenshot.h"
#include "state.h"
#include "world_frame.h"

void RunFrameNode() {
    FAULT_MARK();
    // A world that clears every frame needs nothing of the last picture, so it may be
    // drawn straight into the window. A watched world keeps it: a halt shows its message
    // over the last picture.
    PfSetPictureKept(Level.ClearEachFrame == 0 || LiveReloadWatching() ? 1 : 0);
    PfBeginScene();
    WorldFrame();
    PfEndScene();
    OutputStage();
    TakeRequestedScreenshot();
    PfFlip(Program.FlipSync);
    if (World.MultitaskDelay > 0) PfSleep(World.MultitaskDelay);
}

// Random characters, the version and the name of the entry level's file, shown while there is
// nothing to show: no object types, or a level file that failed to open.
static void DrawNoDataScreen() {
    FAULT_MARK();
    PfTextTransparent(1);
    const int32_t w = RoundToInt32(Program.ScreenWidth);
    const int32_t h = RoundToInt32(Program.ScreenHeight);
    for (int32_t n = 0; n <= 500; ++n) {
        int32_t code = PfRandom(128);
        int32_t x = PfRandom(w);
        int32_t y = PfRandom(h);
        if (code != 0) PfDrawText(x, y, std::string(1, static_cast<char>(code)), 0, 150, 0);
    }
    // The version sits just above the missing file's name, so a report from a user's
    // screenshot says which engine showed it.
    PfDrawText(RoundToInt32(Program.ScreenWidth / 4.0f), RoundToInt32(Program.ScreenHeight / 4.0f), World.VERSION, 0,
               150, 0);
    PfDrawText(RoundToInt32(Program.ScreenWidth / 4.0f), RoundToInt32(Program.ScreenHeight / 4.0f * 1.1f),
               "MISSING CONNECTION TO " + World.SIMCORE + "LVL" + std::to_string(World.APPENTRY) + ".dll", 0, 150, 0);
}

void OutputStage() {
    FAULT_MARK();
    Pf2DBegin();
    if (View.AppMode == 1) {
        DrawGridOverlay();
        DrawDiagnostics();
    }
    DrawMouseDot();
    if (World.LastTypeIndex < 1 || World.LevelFileMissing == 1) DrawNoDataScreen();
    // The strip below the world area that the screen's aspect leaves, drawn last.
    PfDrawBox(0, RoundToInt32(Program.DesktopHeight - World.BottomBarHeight), RoundToInt32(Program.DesktopWidth),
              RoundToInt32(World.BottomBarHeight), 1, 1, 1, 1);
    // An author's watched world lists what its files got wrong over everything else.
    DrawWatchMessages();
    Pf2DEnd();
}
