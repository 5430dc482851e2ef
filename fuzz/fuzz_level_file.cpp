// A level file loaded into the demo world: its types, descriptors, animation frames and
// sounds are bound by the names the file gives, as LoadLevel does in a run.
#include "catalogue.h"
#include "content_report.h"
#include "fuzz_support.h"
#include "level_load.h"
#include "loading_screen.h"

namespace {

const std::string DemoWorld = TESSARA_WORLD_DIR;

// The demo world's CORE/ini.crc and CORE/codecs.crc, except for smaller tables, so that
// a run stays quick enough to fuzz: the largest demo level fills the object table and
// the rest of its file is skipped, and three frames a direction still leave gaps where
// a direction has two.
void SetUpDemoWorld() {
    World.GFX = DemoWorld + "GFX/";
    World.ANIMSYSTEM = DemoWorld + "ANIM/";
    World.SOUNDPATH = DemoWorld + "SOUND/";
    World.SIMCORE = fuzz::Folder();
    World.WARNINGS = fuzz::Folder() + "warnings.log";
    World.GFXCODEC = ".png";
    World.SOUNDCODEC = ".ogg";
    World.MUSICCODEC = ".ogg";
    World.FILELOADMUSIC = "LOADMUSIC";
    World.SOURCEWIDTH = 640.0f;
    World.SOURCEHEIGHT = 400.0f;
    World.MATRIXSIZE = 40;
    World.AreaWidth = World.AreaHeight = 32.0f;
    World.MAXANIMFRAMES = 3;
    World.MAXOBJECTS = 64;
    // The screen opens at the desktop's size; the double's desktop is 1024 x 768, a
    // shape other than the source's, so the band rule of the scaling is in play.
    Program.ScreenWidth = Program.DesktopWidth;
    Program.ScreenHeight = Program.DesktopHeight;

    BuildTypeCatalogue();
    BuildSoundCatalogue();
    // Sized as SizeWorldArrays does at start-up (it lives a floor above).
    const size_t tableSize = static_cast<size_t>(World.MAXOBJECTS) + 1;
    World.Objects.resize(tableSize);
    World.CollisionList.resize(tableSize);
    World.Snapshots.resize(tableSize);
    Level.LastCollisionIndex = World.MAXOBJECTS;
    PrepareLoadingScreen();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartRun();
    SetUpDemoWorld();
    World.RequestedLevel = 0;
    fuzz::WriteFile(LevelFileName(World.RequestedLevel), data, size);
    // Half the inputs are read as the checker and --watch read them, with a collector
    // listening, so the reader's checks are fuzzed as well as the plain load.
    if (size % 2 == 1) {
        ContentCollector listening;
        listening.problem = [](const ContentProblem&) {};
        InstallContentCollector(listening);
    }
    fuzz::Read(LoadLevel);
    InstallContentCollector(ContentCollector{});
    // The missing level sound's warning is appended at every load; keep the log small.
    std::remove(World.WARNINGS.c_str());
    return 0;
}
