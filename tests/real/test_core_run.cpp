// The engine core on the real backend: the real binary's three ways of ending, the first
// frame's banner and bottom bar in the pixels, and the quit keys through SDL events.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "configuration.h"
#include "errors.h"
#include "headless.h"
#include "main_loop.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"
#include "test_support.h"

namespace {

std::string TessaraBinary() {
    const char* dir = std::getenv("TESSARA_TEST_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/tessara";
}

struct RunResult {
    int exitCode = -1;
    std::string errors;
};

// Runs the engine binary in a folder with extra environment settings; standard error is
// captured, standard input is empty. Stops it after `seconds`.
RunResult RunTessara(const std::string& folder, const std::vector<std::string>& env, int seconds = 20) {
    std::string errFile = folder + "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(101);
        // "NAME=value" sets a variable, a bare "NAME" removes it.
        for (const auto& e : env) {
            if (e.find('=') == std::string::npos) {
                unsetenv(e.c_str());
            } else {
                putenv(const_cast<char*>(e.c_str()));
            }
        }
        FILE* err = freopen(errFile.c_str(), "w", stderr);
        FILE* in = freopen("/dev/null", "r", stdin);
        (void)err;
        (void)in;
        alarm(static_cast<unsigned>(seconds));
        std::string bin = TessaraBinary();
        execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
        _exit(102);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    r.errors = ReadWholeFile(errFile);
    return r;
}

const char* const InfoBox = "TESSARA_CORE INFO: Sorry,Dear User: TESSARA has to quit, because of the error";

// A world folder with a configuration and system texts but no content.
void WriteEmptyWorld(const TempDir& dir, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> config = {"SYSTEMTEXT", "CORE\\texts.txt", "SIMCORE", "LEVELS\\",  "APPENTRY",
                                       "2",          "MAXOBJECTS",      "10",      "ERRORPATH", "CORE\\errors.log"};
    config.insert(config.end(), extra.begin(), extra.end());
    dir.write("CORE/ini.crc", CrLfLines(config));
    dir.write("CORE/texts.txt", CrLfLines({"#ERROR_OPEN_WORLD_SCREEN", "THE WORLD SCREEN COULD NOT BE OPENED"}));
}

// An error that ends the program is no success: the exit code is 1 (0 only after a normal
// end, as after an interrupt below).
TEST(CoreBinary, MissingConfigurationEndsWithBothBoxesAndExitCodeOne) {
    TempDir dir;
    RunResult r = RunTessara(dir.path(), {});
    EXPECT_EQ(r.exitCode, 1);
    // Started in a folder without CORE/ini.crc: the box names the file and the folder.
    EXPECT_NE(r.errors.find("TESSARA_CORE ERROR:: COULD NOT OPEN " + dir.path() + "CORE/ini.crc (LOOKED IN " +
                            dir.path() + ")"),
              std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find(InfoBox), std::string::npos) << r.errors;
}

TEST(CoreBinary, MissingSystemTextsEndLikeAMissingConfiguration) {
    TempDir dir;
    dir.write("CORE/ini.crc", CrLfLines({"SYSTEMTEXT", "CORE\\none.txt"}));
    RunResult r = RunTessara(dir.path(), {});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("TESSARA_CORE ERROR:: COULD NOT OPEN CORE\\none.txt (LOOKED IN " + dir.path() + ")"),
              std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find(InfoBox), std::string::npos) << r.errors;
}

TEST(CoreBinary, ScreenThatCannotOpenShowsItsSystemText) {
    TempDir dir;
    WriteEmptyWorld(dir);
    RunResult r = RunTessara(dir.path(), {"SDL_VIDEODRIVER=no-such-driver"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("TESSARA_CORE ERROR:: THE WORLD SCREEN COULD NOT BE OPENED"), std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find(InfoBox), std::string::npos) << r.errors;
}

// Started from a desktop session whose display does not answer, SDL would fall back on a
// headless driver; the engine must not then run on with no window, but say it has no
// screen.
// An interrupt (Ctrl+C in the terminal that started it) ends the run like the quit keys:
// the screen closes, the platform shuts down and the exit code is 0.
TEST(CoreBinary, InterruptEndsTheRunWithExitCodeZero) {
    TempDir dir;
    // The first level load warns that the level has no sound: by then the engine runs.
    WriteEmptyWorld(dir, {"WARNINGS", "CORE\\warnings.log"});
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(101);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FILE* in = freopen("/dev/null", "r", stdin);
        (void)in;
        // A program started in the background inherits an ignored interrupt, and SDL then
        // leaves it ignored; a terminal's Ctrl+C is what this stands for.
        signal(SIGINT, SIG_DFL);
        alarm(30);
        const std::string bin = TessaraBinary();
        execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
        _exit(102);
    }
    const std::string log = dir.path() + "CORE/warnings.log";
    for (int waited = 0; waited < 20000 && access(log.c_str(), F_OK) != 0; waited += 20) SDL_Delay(20);
    EXPECT_EQ(access(log.c_str(), F_OK), 0) << "the engine never reached its first level load";
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CoreBinary, NoDisplayIsNoScreenRatherThanAnInvisibleRun) {
    TempDir dir;
    WriteEmptyWorld(dir);
    // No Wayland either, even on a developer's desktop: without a runtime folder it finds
    // no socket.
    RunResult r =
        RunTessara(dir.path(), {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DISPLAY=:4711"}, 10);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("TESSARA_CORE ERROR:: THE WORLD SCREEN COULD NOT BE OPENED"), std::string::npos)
        << r.errors;
}

// In-process runs: start-up in a temporary world folder.
struct CoreRun : ::testing::Test {
    TempDir dir;
    std::string oldCwd;
    void SetUp() override { oldCwd = CurrentFolder(); }
    void TearDown() override {
        StopEngineServices();
        (void)chdir(oldCwd.c_str());
    }
    void StartIn(const std::vector<std::string>& extra = {}) {
        WriteEmptyWorld(dir, extra);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        PfSetDesktopOverride(320, 200);
        StartUp();
        ASSERT_NE(Program.ScreenOpened, 0);
    }
    static void Key(SDL_Scancode code, bool down) { PushKeyEvent(code, down); }
};

TEST_F(CoreRun, FirstFramesShowTheBannerOverRandomCharactersAndTheBottomBar) {
    StartIn();
    EXPECT_EQ(Program.ScreenWidth, 320.0f);
    EXPECT_EQ(Program.ScreenHeight, 200.0f);
    EXPECT_TRUE(MainLoopPass());
    EXPECT_TRUE(MainLoopPass());
    std::vector<uint32_t> px;
    ASSERT_TRUE(PfReadPixels(0, 0, 320, 200, px));
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] & 0xFFFFFFu; };
    // The bottom bar: one near-black row.
    for (int x = 0; x < 320; x += 7) EXPECT_EQ(at(x, 199), 0x010101u) << x;
    // Green text pixels on the banner's line, which starts at (80, 55).
    int bannerGreen = 0, elsewhereGreen = 0;
    for (int y = 0; y < 199; ++y)
        for (int x = 0; x < 320; ++x) {
            uint32_t c = at(x, y);
            bool green = (c >> 16) == 0 && ((c >> 8) & 0xFF) > 60 && (c & 0xFF) == 0;
            if (!green) continue;
            if (y >= 55 && y < 72 && x >= 80)
                ++bannerGreen;
            else
                ++elsewhereGreen;
        }
    EXPECT_GT(bannerGreen, 150) << "the banner text";
    EXPECT_GT(elsewhereGreen, 100) << "the random characters";
    EXPECT_EQ(World.LevelFileMissing, 1);
}

// Two runs alike but for VERSION differ only on the version line, at (80, 50): a quarter
// of 320 x 200, just above the missing file's name.
TEST_F(CoreRun, BannerShowsTheVersionAboveTheMissingFile) {
    auto capture = [&](const std::string& version) {
        StartIn({"VERSION", version});
        PfRandomSeed(42);
        EXPECT_TRUE(MainLoopPass());
        EXPECT_TRUE(MainLoopPass());
        std::vector<uint32_t> px;
        EXPECT_TRUE(PfReadPixels(0, 0, 320, 200, px));
        StopEngineServices();
        (void)chdir(oldCwd.c_str());
        return px;
    };
    const std::vector<uint32_t> a = capture("TESSARA 1.0");
    const std::vector<uint32_t> b = capture("WWWWWWWWWWWW");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 320u * 200u);
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const size_t k = static_cast<size_t>(y) * 320 + static_cast<size_t>(x);
            if ((a[k] & 0xFFFFFFu) == (b[k] & 0xFFFFFFu)) continue;
            if (y >= 50 && y < 50 + 15 && x >= 80)
                ++inside;
            else
                ++outside;
        }
    EXPECT_GT(inside, 50) << "the version lines differ";
    EXPECT_EQ(outside, 0) << "nothing but the version line differs";
}

TEST_F(CoreRun, QuitNeedsEscapeAndLeftAltTogether) {
    StartIn();
    Key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_TRUE(MainLoopPass());  // reads Escape
    EXPECT_TRUE(MainLoopPass());  // Escape alone keeps running
    Key(SDL_SCANCODE_ESCAPE, false);
    Key(SDL_SCANCODE_LALT, true);
    EXPECT_TRUE(MainLoopPass());
    EXPECT_TRUE(MainLoopPass());  // Left Alt alone keeps running
    Key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_TRUE(MainLoopPass());   // both are read in this pass...
    EXPECT_FALSE(MainLoopPass());  // ...and end the loop at the start of the next
    EXPECT_EQ(Program.QuitRequested, 1);
}

// The sanitizers would report the division themselves; the fault must reach the handler.
__attribute__((no_sanitize("address", "undefined"), noinline)) static void FaultInPass() {
#define FAULT_MODULE "FWORLD"
    FAULT_MARK();
    volatile int zero = 0;
    volatile int x = 7 / zero;
    (void)x;
#undef FAULT_MODULE
}

TEST(CoreFault, FaultInAGuardedPassWritesTheReportAndExitsWithOne) {
    TempDir dir;
    WriteEmptyWorld(dir);
    std::string log = dir.path() + "CORE/errors.log";
    // The child process reads the configuration and faults inside a guarded pass, as the
    // main loop runs every pass; it must end through the fault handler with code 1.
    EXPECT_EXIT(
        {
            if (chdir(dir.path().c_str()) != 0) std::abort();
            PfSystemStart();
            PfFaultStart();
            StartRun();
            StartWorld();
            ReadConfiguration();
            PfFaultInstall(FaultHandler);
            PfFaultGuard(FaultInPass);
            std::abort();
        },
        ::testing::ExitedWithCode(1), "");
    std::string text = ReadWholeFile(log);
    EXPECT_NE(text.find("DIVISION BY ZERO"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nModule:FWORLD AT LINE:"), std::string::npos) << text;
    size_t lines = 0;
    for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 9u);
}

}  // namespace
