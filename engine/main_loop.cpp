#define FAULT_MODULE "Main Module"
#include "main_loop.h"

#include <optional>

#include "catalogue.h"
#include "configuration.h"
#include "devices.h"
#include "errors.h"
#include "frame.h"
#include "halt.h"
#include "input.h"
#include "level_load.h"
#include "live_reload.h"
#include "loading_screen.h"
#include "pf_draw2d.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_keycodes.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "screenshot.h"
#include "state.h"
#include "world_frame.h"

// The platform services; the image and sound decoders come with them.
static void StartPlatform() {
    FAULT_MARK();
    PfSystemStart();
    PfFilesStart();
    PfFaultStart();
    PfSetWarningSink(WriteWarning);
}

// What the world's files give once the screen is open: the catalogues, the tables and
// the loading screen.
static void ReadWorld() {
    FAULT_MARK();
    BuildTypeCatalogue();
    BuildSoundCatalogue();
    SizeWorldArrays();
    PfSetFiltering(0);
    PrepareLoadingScreen();
}

// The level named on the command line, which a run starts on instead of APPENTRY.
static std::optional<int32_t> g_StartLevel;

void StartAtLevel(int32_t level) { g_StartLevel = level; }

static void StartUpWatched();

void StartUp() {
    FAULT_MARK();
    if (LiveReloadWatching()) {
        StartUpWatched();
        return;
    }
    StartPlatform();
    StartRun();
    StartWorld();
    ReadConfiguration();
    if (g_StartLevel) RequestLevel(*g_StartLevel);
    ReadSystemTexts();
    InitDevices();
    OpenWorldScreen();
    ReadWorld();
    PfKeyboardRead();
}

// Lets go of every image, sprite and sound the world holds, so that it can be read again
// from its configuration. Handles are never reused, so one held twice is freed once.
static void ReleaseWorld() {
    FAULT_MARK();
    for (const ObjectFrames& f : World.FrameTables) {
        for (const int32_t* images : {f.DefaultImages, f.RightImages, f.LeftImages, f.UpImages, f.DownImages}) {
            for (int32_t n = 0; n < FrameSlots; ++n)
                if (PfImageValid(images[n])) PfImageFree(images[n]);
        }
    }
    for (const WorldObject& o : World.Objects)
        if (PfSoundValid(o.SoundIndex)) PfSoundFree(o.SoundIndex);
    for (const int32_t image : World.TypeSprites)
        if (PfImageValid(image)) PfImageFree(image);
    for (const LoadScreenItem& item : World.LoadScreenItems)
        if (PfImageValid(item.Image)) PfImageFree(item.Image);
    for (const int32_t image : {World.PipImage, World.SmoothImage, World.MirrorImage})
        if (PfImageValid(image)) PfImageFree(image);
    for (const int32_t sound : {World.LevelSound, World.LoadSoundId})
        if (PfSoundValid(sound)) PfSoundFree(sound);
    PfSprites3DShutdown();
    PfSprites3DStart();
}

// The level shown before the world started again, shown again after it. Before the first
// start there is none, and the world starts where the command line or its configuration
// says, which is only known once the configuration has been read.
static std::optional<int32_t> g_LevelToShow;

// The world read again from its configuration (--watch), in the same window: the run's
// record (the screen, the devices) stays as it is.
static void RestartWorld() {
    FAULT_MARK();
    StartProblemList(ProblemList::World);
    ReleaseWorld();
    StartWorld();
    ReadConfiguration();
    if (g_LevelToShow) {
        RequestLevel(*g_LevelToShow);
    } else if (g_StartLevel) {
        RequestLevel(*g_StartLevel);
    }
    ReadSystemTexts();
    ReadWorld();
}

// Start-up with a watch: the screen opens before anything of the world is read, so that
// an error in the configuration is shown in it and the author can fix the file.
static void StartUpWatched() {
    FAULT_MARK();
    StartPlatform();
    StartRun();
    StartWorld();
    InitDevices();
    OpenWorldScreen();
    RunHalting(RestartWorld);
    PfKeyboardRead();
}

// Halted, the world's tables are only partly set, so nothing of it runs or is drawn: the
// last picture stays, with the message over it, until a saved file lets it start again.
static void HaltedPass() {
    FAULT_MARK();
    PfKeyboardRead();
    PfMouseRead();
    Pf2DBegin();
    DrawWatchMessages();
    Pf2DEnd();
    if (PfKeyReleased(KeyF12)) TakeScreenshot();
    PfFlip(Program.FlipSync);
    PfSleep(20);
    if (TakeWorldEdits() != WorldEdit::None) RunHalting(RestartWorld);
}

static void PassBody() {
    FAULT_MARK();
    if (Halted()) {
        HaltedPass();
        return;
    }
    ReadInput();
    RunFrameNode();
    // An author's saved edits (--watch) are shown as a level step shows a level: the
    // world's files read again as far as the edit reaches, then the level loaded again.
    WorldEdit edit = TakeWorldEdits();
    if (edit == WorldEdit::Configuration) {
        if (World.CurrentLevel != NoLevelShown) g_LevelToShow = World.CurrentLevel;
        if (!RunHalting(RestartWorld)) return;
    } else if (edit == WorldEdit::Content) {
        StartProblemList(ProblemList::World);
        RereadCatalogues();
    } else if (edit == WorldEdit::Level && !SavedLevelReadsWhole()) {
        edit = WorldEdit::None;  // the level shown stays until its file reads whole
    }
    if (World.CurrentLevel != World.RequestedLevel || edit != WorldEdit::None) {
        StartProblemList(ProblemList::Level);
        // Watched, the missing-level mark speaks of the level loaded last only: an author
        // who restores a level file wants the banner gone once the level shows. A plain run
        // keeps the mark for good.
        if (LiveReloadWatching()) ForgetMissingLevel();
        LoadLevel();
    }
}

bool MainLoopPass() {
    FAULT_MARK();
    // Escape with Left Alt ends the run; so does the window system's own request to
    // close (the window closed, an interrupt), which users expect to work too.
    if ((PfKeyHeld(KeyEscape) && PfKeyHeld(KeyLeftAlt)) || PfQuitRequested()) {
        Program.QuitRequested = 1;
        return false;
    }
    PfFaultInstall(FaultHandler);
    PfFaultGuard(PassBody);
    return true;
}

void ShutDown() {
    FAULT_MARK();
    PfCloseScreen();
    EndProgram(ExitNormal);
}

int TessaraMain() {
    StartUp();
    if (Program.ScreenOpened != 0) {
        while (MainLoopPass()) {}
    }
    ShutDown();
}
