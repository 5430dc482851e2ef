// Live reload on the recording double: a halt ends only the step it happens in, and the
// message panel fits whatever screen it is drawn on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "catalogue.h"
#include "double/pf_double.h"
#include "errors.h"
#include "halt.h"
#include "level_load.h"
#include "live_reload.h"
#include "pf_graphics.h"
#include "state.h"
#include "test_content_fixtures.h"
#include "test_support.h"

namespace {

struct EndProgramCalled : std::runtime_error {
    EndProgramCalled() : std::runtime_error("EndProgram") {}
};
void ThrowInsteadOfEnding() { throw EndProgramCalled(); }

// The configuration error of a world whose tables cannot be made.
void FailingStep() { SystemError(ErrorCodeBadConfiguration); }

int g_StepsRun = 0;
void CountingStep() { ++g_StepsRun; }

struct LiveReload : InFreshFolder {
    void SetUp() override {
        InFreshFolder::SetUp();
        StartRun();
        StartWorld();
        EndProgramOverride = ThrowInsteadOfEnding;
        Program.ScreenOpened = 1;
        World.ErrorTexts[ErrorCodeBadConfiguration] = "THE CONFIGURATION IS BROKEN BEYOND REPAIR";
        g_StepsRun = 0;
    }
    void TearDown() override {
        LiveReloadStop();
        EndProgramOverride = nullptr;
        InFreshFolder::TearDown();
    }
};

TEST_F(LiveReload, AnErrorEndsOnlyTheStepItHappensIn) {
    // Without a watch the step runs, and an error in it ends the program as always.
    EXPECT_TRUE(RunHalting(CountingStep));
    EXPECT_EQ(g_StepsRun, 1);
    EXPECT_THROW(RunHalting(FailingStep), EndProgramCalled);

    ASSERT_TRUE(LiveReloadStart());
    EXPECT_FALSE(RunHalting(FailingStep));
    EXPECT_TRUE(Halted());
    // Outside a step, even after a halt, an error takes its usual path.
    EXPECT_THROW(SystemError(ErrorCodeBadConfiguration), EndProgramCalled);
    // A step that completes ends the halt and its message.
    EXPECT_TRUE(RunHalting(CountingStep));
    EXPECT_EQ(g_StepsRun, 2);
    EXPECT_FALSE(Halted());
    EXPECT_TRUE(WatchMessageLines(80).empty());
    EXPECT_THROW(SystemError(ErrorCodeBadConfiguration), EndProgramCalled);
    // With no screen to show a halt on, the error ends the program.
    Program.ScreenOpened = 0;
    EXPECT_THROW(RunHalting(FailingStep), EndProgramCalled);
}

// Stopped, the watch leaves nothing behind: errors end the program again, and neither the
// halt nor the problems are shown when it starts again.
TEST_F(LiveReload, StoppedTheWatchLeavesNothingBehind) {
    ASSERT_TRUE(LiveReloadStart());
    ReportContent("CORE/ini.crc", 1, Severity::Error, "a problem");
    ASSERT_FALSE(RunHalting(FailingStep));
    EXPECT_EQ(WatchMessageLines(80),
              (std::vector<std::string>{"FIRST PROBLEM: " + Native("CORE/ini.crc:1: a problem"),
                                        "THE CONFIGURATION IS BROKEN BEYOND REPAIR",
                                        "THE WORLD WAITS: SAVE THE FIXED FILE AND IT STARTS AGAIN.",
                                        "1 problem in the files just read:", Native("CORE/ini.crc:1: a problem")}));

    LiveReloadStop();
    EXPECT_FALSE(LiveReloadWatching());
    EXPECT_FALSE(HaltingOn());
    EXPECT_FALSE(Halted());
    EXPECT_EQ(ProblemCount(), 0u);
    EXPECT_TRUE(WatchMessageLines(80).empty());
    EXPECT_EQ(TakeWorldEdits(), WorldEdit::None);
    EXPECT_THROW(RunHalting(FailingStep), EndProgramCalled);
    ReportContent("CORE/ini.crc", 2, Severity::Error, "unheard");
    EXPECT_EQ(ProblemCount(), 0u);

    ASSERT_TRUE(LiveReloadStart());
    EXPECT_FALSE(Halted());
    EXPECT_TRUE(WatchMessageLines(80).empty());
}

// A halt's message is broken at blanks into lines of the panel's width; a word longer than
// a line is cut.
TEST_F(LiveReload, HaltMessagesAreBrokenAtBlanks) {
    ASSERT_TRUE(LiveReloadStart());
    const std::string waits = "THE WORLD WAITS: SAVE THE FIXED FILE AND IT STARTS AGAIN.";
    struct Message {
        const char* text;
        std::vector<std::string> lines;
    };
    const Message messages[] = {
        {"NO SCREEN", {"NO SCREEN"}},
        {"EXACTLY 10", {"EXACTLY 10"}},
        {"TEN LETTER   WORDS", {"TEN LETTER", "WORDS"}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ"}},
        {"A BCDEFGHIJKLMNOP", {"A", "BCDEFGHIJK", "LMNOP"}},
        {" ABCDEFGHIJKLMNO", {" ABCDEFGHI", "JKLMNO"}},
    };
    for (const Message& m : messages) {
        SCOPED_TRACE(m.text);
        World.ErrorTexts[ErrorCodeBadConfiguration] = m.text;
        ASSERT_FALSE(RunHalting(FailingStep));
        std::vector<std::string> want = m.lines;
        want.push_back(waits);
        EXPECT_EQ(WatchMessageLines(10), want);
    }
}

std::vector<std::string> TextsDrawn() {
    std::vector<std::string> texts;
    for (const PfCall& call : g_PfCalls)
        if (call.op == "Text") texts.push_back(call.text);
    return texts;
}

// The double's text is 16 pixels high and about 10 wide; the panel keeps a margin of half
// a line. A screen 240 wide holds 20 columns, so the halt message takes two lines.
TEST_F(LiveReload, TheMessagePanelShowsWhatTheScreenHolds) {
    ASSERT_TRUE(LiveReloadStart());
    ASSERT_FALSE(RunHalting(FailingStep));
    const std::vector<std::string> all = {"THE CONFIGURATION IS", "BROKEN BEYOND REPAIR",
                                          "THE WORLD WAITS: SAVE THE FIXED FILE AND IT STARTS AGAIN."};
    EXPECT_EQ(WatchMessageLines(20), all);
    const std::vector<std::string> cut = {"THE CONFIGURATION IS",
                                          "... 2 more lines; tessara-check lists every problem"};
    struct Screen {
        float width, height;
        std::vector<std::string> shown;
    };
    const Screen screens[] = {
        {240, 400, all}, {240, 80, all},     // three lines and the margins
        {240, 79, cut},  {240, 40, cut},     // a screen too low for even two still shows the first and the count
        {240, 1, cut},   {240, 79.4f, cut},  // a fraction of a pixel is rounded
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.height);
        Program.DesktopWidth = s.width;
        Program.DesktopHeight = s.height;
        g_PfCalls.clear();
        DrawWatchMessages();
        EXPECT_EQ(TextsDrawn(), s.shown);
    }

    // The lines stand on a filled box of the halt's dark red, drawn transparent over it,
    // as wide as the screen (rounded) less the margins.
    Program.DesktopWidth = 1024.4f;
    Program.DesktopHeight = 400;
    g_PfCalls.clear();
    DrawWatchMessages();
    const auto firstText =
        std::find_if(g_PfCalls.begin(), g_PfCalls.end(), [](const PfCall& c) { return c.op == "Text"; });
    const auto box = std::find_if(g_PfCalls.begin(), firstText, [](const PfCall& c) { return c.op == "Box" && c.e; });
    ASSERT_NE(box, firstText);
    EXPECT_EQ(box->rgb, PfRgb(120, 0, 0));
    EXPECT_EQ(box->c, 1024 - 16);
    EXPECT_GE(box->d, 3 * 16);
    const auto transparent =
        std::find_if(g_PfCalls.begin(), firstText, [](const PfCall& c) { return c.op == "TextTransparent"; });
    ASSERT_NE(transparent, firstText);
    EXPECT_EQ(transparent->a, 1);
}

// Saved under a watch, pictures and sounds are read again from disk: a picture saved at
// another size, a new type, a new sound.
TEST_F(LiveReload, TheCataloguesAreReadAgainFromDisk) {
    World.GFX = "GFX\\";
    World.GFXCODEC = ".bmp";
    World.SOUNDPATH = "SOUND\\";
    World.SOUNDCODEC = ".wav";
    dir.write("GFX/ROCK.bmp", BmpHeader(8, 8));
    dir.write("SOUND/CHIRP.wav", WavBytes({0, 100}));
    BuildTypeCatalogue();
    BuildSoundCatalogue();
    auto typeSize = [](const std::string& name) {
        for (size_t t = 0; t < World.TypeNames.size(); ++t)
            if (World.TypeNames[t] == name) return PfImageWidth(World.TypeSprites[t]);
        return -1;
    };
    auto sounds = [] {
        std::vector<std::string> names;
        for (int32_t k = 0; k <= World.LastSoundIndex; ++k)
            names.push_back(World.Sounds[static_cast<size_t>(k)].SoundName);
        return names;
    };
    ASSERT_EQ(typeSize("ROCK"), 8);
    ASSERT_EQ(sounds(), std::vector<std::string>{"CHIRP"});

    dir.write("GFX/ROCK.bmp", BmpHeader(16, 8));
    dir.write("GFX/NEW.bmp", BmpHeader(4, 4));
    dir.write("SOUND/BUZZ.wav", WavBytes({0, 100}));
    RereadCatalogues();
    EXPECT_EQ(typeSize("ROCK"), 16);
    EXPECT_EQ(typeSize("NEW"), 4);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"BUZZ", "CHIRP"}));
}

// A saved level file that does not read whole is held back: the level shown stays, and the
// level's problem list says why, once, however often it is tried.
TEST_F(LiveReload, ALevelThatDoesNotReadWholeIsHeldWithItsProblems) {
    World.SIMCORE = "LEVELS\\";
    World.CurrentLevel = 1;
    const std::string path = LevelFileName(1);
    dir.write("LEVELS/LVL1.dll", CrLfLines({"0", "0", "TILE", "ROCK", "ROCK", "0", "0", "8", "8", "0"}));
    StartProblemList(ProblemList::World);
    ContentProblem world;
    world.path = "CORE/ini.crc";
    world.line = 3;
    world.message = "a world problem";
    CollectProblem(world);
    const std::vector<ContentProblem> shape = LevelFileStructure(path);
    ASSERT_FALSE(shape.empty());
    std::vector<std::string> want = {
        std::to_string(shape.size() + 2) + " problems in the files just read:",
        Native("CORE/ini.crc:3: a world problem"),
        Native("LEVELS/LVL1.dll") +
            ": not loaded, as it does not read whole: the level shown is the file as last read whole. It "
            "loads once the problems below are fixed (a file still being saved is waited for)"};
    for (const ContentProblem& p : shape) want.push_back(ProblemText(p));
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(SavedLevelReadsWhole());
        EXPECT_EQ(ProblemLines(1000), want);
        EXPECT_EQ(ProblemsIn(ProblemList::Level).size(), shape.size() + 1);
    }
    dir.write("LEVELS/LVL1.dll",
              CrLfLines({"0", "0", "TILE", "ROCK", "ROCK", "0", "0", "8", "8", "0", "ENGINETILEINFOEND"}));
    EXPECT_TRUE(SavedLevelReadsWhole());
}

}  // namespace
