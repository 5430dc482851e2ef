// What a file the author saves under --watch sets going, through the real folder watch:
// the world started again from its configuration, the catalogues read again, the level
// loaded again, or nothing (the engine's own logs, files no setting names).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "errors.h"
#include "halt.h"
#include "live_reload.h"
#include "pf_watch.h"
#include "state.h"
#include "test_support.h"

namespace {

void FailingStep() { SystemError(ErrorCodeBadConfiguration); }

struct WorldEdits : ::testing::Test {
    TempDir dir;
    std::string oldCwd;
    void SetUp() override {
        oldCwd = CurrentFolder();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        for (const char* file : {"CORE/ini.crc", "CORE/codecs.crc", "CORE/texts.crc", "GFX/ROCK.png",
                                 "GFX/warnings.txt", "ANIM/BUG/DEFAULT/1.png", "SOUND/CHIRP.ogg", "LEVELS/LVL1.dll",
                                 "LEVELS/LVL2.dll", "notes.txt", "CORE/errors.txt"})
            dir.write(file, "before");
        StartRun();
        StartWorld();
        Program.ScreenOpened = 1;
        World.CODECS = "CORE\\codecs.crc";
        World.SYSTEMTEXT = "CORE\\texts.crc";
        World.GFX = "GFX\\";
        World.ANIMSYSTEM = "ANIM\\";
        World.SOUNDPATH = "SOUND\\";
        World.SIMCORE = "LEVELS\\";
        World.WARNINGS = "GFX\\warnings.txt";  // where a picture's edit would reload the catalogues
        World.ERRORPATH = "CORE\\errors.txt";
        World.CurrentLevel = 1;
        ASSERT_TRUE(LiveReloadStart());
    }
    void TearDown() override {
        LiveReloadStop();
        (void)chdir(oldCwd.c_str());
    }
    // Saves the files and asks until their edit is told, or for twice the watch's quiet
    // time when none is. Files saved together are taken together.
    WorldEdit Saved(const std::vector<std::string>& files) {
        for (const std::string& file : files) WriteWholeFile(dir.path() + file, "after");
        WorldEdit edit = TakeWorldEdits();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        while (edit == WorldEdit::None && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            edit = TakeWorldEdits();
        }
        return edit;
    }
};

TEST_F(WorldEdits, EachSavedFileReachesAsFarAsItsSetting) {
    using E = WorldEdit;
    struct Case {
        const char* what;
        std::vector<std::string> files;
        E edit;
    };
    const Case cases[] = {
        {"the configuration", {"CORE/ini.crc"}, E::Configuration},
        {"the codecs", {"CORE/codecs.crc"}, E::Configuration},
        {"the system texts", {"CORE/texts.crc"}, E::Configuration},
        {"a type's picture", {"GFX/ROCK.png"}, E::Content},
        {"an animation frame", {"ANIM/BUG/DEFAULT/1.png"}, E::Content},
        {"a sound", {"SOUND/CHIRP.ogg"}, E::Content},
        {"the level shown", {"LEVELS/LVL1.dll"}, E::Level},
        {"another level", {"LEVELS/LVL2.dll"}, E::None},
        {"the warnings log, in the pictures' folder", {"GFX/warnings.txt"}, E::None},
        {"the error log", {"CORE/errors.txt"}, E::None},
        {"a file no setting names", {"notes.txt"}, E::None},
        // Saved together, the widest reach counts.
        {"the level and a picture", {"GFX/ROCK.png", "LEVELS/LVL1.dll"}, E::Content},
        {"a picture and the configuration", {"CORE/ini.crc", "GFX/ROCK.png"}, E::Configuration},
        {"the level and a log", {"GFX/warnings.txt", "LEVELS/LVL1.dll"}, E::Level},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Saved(c.files), c.edit);
    }
}

// Paths written from the world folder down (".\LEVELS\") name the same files.
TEST_F(WorldEdits, PathsFromTheWorldFolderNameTheSameFiles) {
    World.SIMCORE = ".\\LEVELS\\";
    World.GFX = ".\\GFX\\";
    EXPECT_EQ(Saved({"LEVELS/LVL1.dll"}), WorldEdit::Level);
    EXPECT_EQ(Saved({"GFX/ROCK.png"}), WorldEdit::Content);
}

// Stopped, the folder is watched no more: a file saved then is seen by nobody.
TEST_F(WorldEdits, StoppedTheFolderIsWatchedNoMore) {
    LiveReloadStop();
    WriteWholeFile(dir.path() + "notes.txt", "after");
    std::vector<std::string> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (seen.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = PfWatchSettled(0);
    }
    EXPECT_EQ(seen, std::vector<std::string>{});
}

// Halted, the world's tables are only partly set: any saved file may be the fix.
TEST_F(WorldEdits, AHaltedWorldStartsAgainOnAnySave) {
    ASSERT_FALSE(RunHalting(FailingStep));
    EXPECT_EQ(Saved({"notes.txt"}), WorldEdit::Configuration);
}

}  // namespace
