#define FAULT_MODULE "EDITOR"
// The editor's run: its start on a level, its passes (input, the change it asks for, one
// frame) until the author ends it, and its end.
#include "editor.h"

#include <algorithm>
#include <cstdio>

#include "edit_input.h"
#include "edit_palette.h"
#include "edit_screen.h"
#include "edit_session.h"
#include "edit_view.h"
#include "errors.h"
#include "halt.h"
#include "input.h"
#include "level_file.h"
#include "level_load.h"
#include "main_loop.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_system.h"
#include "screenshot.h"
#include "state.h"

namespace {

void EditPass() {
    PfKeyboardRead();
    PfMouseRead();
    EditWithKeys();
    if (g_Session.playing) return;
    EditWithMouse();
    PfSetPictureKept(1);
    DrawLevelFrame();
    DrawEditorScreen();
    TakeRequestedScreenshot();
    PfFlip(Program.FlipSync);
    // Without a vertical blank to wait for, a paused editor need not draw as fast as it can.
    PfSleep(5);
}

}  // namespace

std::string EditorMessage() { return g_Session.message; }

std::string EditorStatus() { return StatusLine(); }

void EditorStart(bool levelGiven, int32_t level) {
    FAULT_MARK();
    g_Session = Session{};
    g_Session.level = levelGiven ? level : World.APPENTRY;
    g_Session.levelPath = LevelFileName(g_Session.level);
    StartHalting();
    SetPaused(true);
    TakeConfiguredGrid();
    StartPalette();
    if (ReadLevelText(g_Session.levelPath, g_Session.text)) {
        g_Session.onDisk = true;
        TakeAsSaved();
        Say("editing " + g_Session.levelPath);
    } else {
        g_Session.text = EmptyLevelText();
        const int32_t start = MapStartType();
        if (start >= 0) {
            // The map start is the level's origin and index 0: the first object of layer 0,
            // at the design origin, as large as its picture.
            const int32_t image = World.TypeSprites[static_cast<size_t>(start)];
            AddLevelRecord(g_Session.text, World.TypeNames[static_cast<size_t>(start)], 0.0f, 0.0f,
                           static_cast<float>(std::max(PfImageWidth(image), 1)),
                           static_cast<float>(std::max(PfImageHeight(image), 1)), 0);
            Say(g_Session.levelPath + " does not exist yet: a new level with its map start (" +
                World.TypeNames[static_cast<size_t>(start)] + "); Ctrl+S makes it");
        } else {
            Say(g_Session.levelPath +
                " does not exist yet: a new level, without a map start, since no type has the identity MAPSTART;"
                " Ctrl+S makes it");
        }
    }
    RequestLevel(g_Session.level);
    MarkLevelShown(g_Session.level);
    Show();
}

bool EditorPass() {
    FAULT_MARK();
    // As in the engine's loop, the quit keys are tested in what the last pass read.
    if (QuitAsked()) return false;
    const bool passed = RunHalting([] {
        if (g_Session.playing) {
            PlayPass();
        } else {
            EditPass();
        }
    });
    if (!passed) {
        Say(HaltMessage(), true);
        if (g_Session.playing) StopPlay();
    }
    RememberKeys();
    return true;
}

void EditorStop() {
    StopSounds();
    FreeGhost();
    StopPalette();
    StopLevelView();
    StopHalting();
}

static void GuardedPass() { g_Session.ended = !EditorPass(); }

int EditorMain(bool levelGiven, int32_t level) {
    StartUp();
    if (Program.ScreenOpened != 0) {
        EditorStart(levelGiven, level);
        // A fault in a pass is reported and ends the program, as in the engine.
        PfFaultInstall(FaultHandler);
        while (!g_Session.ended) PfFaultGuard(GuardedPass);
        if (Dirty())
            std::fprintf(stderr, "tessara --edit: ended without saving the changes to %s\n",
                         g_Session.levelPath.c_str());
    }
    EditorStop();
    ShutDown();
}
