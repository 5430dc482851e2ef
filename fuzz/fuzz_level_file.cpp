// A level file loaded into the demo world: its types, descriptors, animation frames and
// sounds are bound by the names the file gives, as LoadLevel does in a run.
#include "catalogue.h"
#include "content_report.h"
#include "fuzz_support.h"
#include "level_load.h"
#include "loading_screen.h"

namespace {

const std::string World = TESSARA_WORLD_DIR;

// The demo world's CORE/ini.crc and CORE/codecs.crc, except for smaller tables, so that
// a run stays quick enough to fuzz: the largest demo level fills the object table and
// the rest of its file is skipped, and three frames a direction still leave gaps where
// a direction has two.
void SetUpDemoWorld() {
    GFX = World + "GFX/";
    ANIMSYSTEM = World + "ANIM/";
    SOUNDPATH = World + "SOUND/";
    SIMCORE = fuzz::Folder();
    WARNINGS = fuzz::Folder() + "warnings.log";
    GFXCODEC = ".png";
    SOUNDCODEC = ".ogg";
    MUSICCODEC = ".ogg";
    FILELOADMUSIC = "LOADMUSIC";
    SOURCEWIDTH = 640.0f;
    SOURCEHEIGHT = 400.0f;
    MATRIXSIZE = 40;
    AreaWidth = AreaHeight = 32.0f;
    MAXANIMFRAMES = 3;
    MAXOBJECTS = 64;
    // The screen opens at the desktop's size; the double's desktop is 1024 x 768, a
    // shape other than the source's, so the band rule of the scaling is in play.
    ScreenWidth = DesktopWidth;
    ScreenHeight = DesktopHeight;

    BuildTypeCatalogue();
    BuildSoundCatalogue();
    // Sized as SizeWorldArrays does at start-up (it lives a floor above).
    const size_t tableSize = static_cast<size_t>(MAXOBJECTS) + 1;
    Objects.resize(tableSize);
    CollisionList.resize(tableSize);
    Snapshots.resize(tableSize);
    LastCollisionIndex = MAXOBJECTS;
    PrepareLoadingScreen();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartRun();
    SetUpDemoWorld();
    RequestedLevel = 0;
    fuzz::WriteFile(LevelFileName(RequestedLevel), data, size);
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
    std::remove(WARNINGS.c_str());
    return 0;
}
