// The user's keys and mouse through the real input service: SDL key and motion events
// are pushed into SDL's queue and each pass reads them with ReadInput, as the main
// loop does.
#include "headless.h"
#include "input.h"
#include "overview.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "screenshot.h"
#include "state.h"
#include "test_support.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

namespace {

class InputKeys : public ::testing::Test {
protected:
    void SetUp() override {
        PfSystemStart();
        ASSERT_NE(PfKeyboardStart(), 0);
        ASSERT_NE(PfMouseStart(), 0);
        StartRun();
        StartWorld();
        Pass();  // nothing held
    }
    void TearDown() override {
        PfInputShutdown();
        PfSystemShutdown();
    }
    static void Key(SDL_Scancode code, bool down) { ASSERT_EQ(PushKeyEvent(code, down), 1) << SDL_GetError(); }
    // One pass of the main loop's input step.
    static void Pass() { ReadInput(); }
    // Keys pressed in one pass and let go in the next, with modifiers held throughout.
    static void Press(SDL_Scancode key, std::initializer_list<SDL_Scancode> modifiers = {}) {
        for (SDL_Scancode m : modifiers) Key(m, true);
        Key(key, true);
        Pass();
        Key(key, false);
        Pass();
        for (SDL_Scancode m : modifiers) Key(m, false);
        Pass();
    }
    static void CtrlAlt(SDL_Scancode key) { Press(key, {SDL_SCANCODE_LALT, SDL_SCANCODE_LCTRL}); }
};

TEST_F(InputKeys, ArrowsScrollOnePixelPerPassOnlyWithUserScrolling) {
    World.USRSCROLL = 1;
    Key(SDL_SCANCODE_LEFT, true);
    Key(SDL_SCANCODE_RIGHT, true);
    Key(SDL_SCANCODE_UP, true);
    Pass();
    Pass();
    EXPECT_FLOAT_EQ(Level.MatrixOffsetX, 0.0f);  // -1 and +1 in the same pass
    EXPECT_FLOAT_EQ(Level.MatrixOffsetY, 2.0f);
    Key(SDL_SCANCODE_RIGHT, false);
    Key(SDL_SCANCODE_UP, false);
    Key(SDL_SCANCODE_DOWN, true);
    Pass();
    EXPECT_FLOAT_EQ(Level.MatrixOffsetX, -1.0f);
    EXPECT_FLOAT_EQ(Level.MatrixOffsetY, 1.0f);

    World.USRSCROLL = 0;
    Pass();
    EXPECT_FLOAT_EQ(Level.MatrixOffsetX, -1.0f);
    EXPECT_FLOAT_EQ(Level.MatrixOffsetY, 1.0f);
}

TEST_F(InputKeys, CtrlAltCombinationsActOnTheLetterLetGo) {
    const struct {
        SDL_Scancode key;
        int32_t appMode, level;
        int8_t music;
    } steps[] = {
        {SDL_SCANCODE_D, 1, 0, 1},         {SDL_SCANCODE_D, 0, 0, 1},
        {SDL_SCANCODE_PAGEDOWN, 0, -1, 1},  // level 0 steps to -1
        {SDL_SCANCODE_PAGEUP, 0, 0, 1},    {SDL_SCANCODE_PAGEUP, 0, 1, 1},
        {SDL_SCANCODE_S, 0, 1, 0},  // no level sound: only the switch
        {SDL_SCANCODE_S, 0, 1, 1},
    };
    for (const auto& s : steps) {
        CtrlAlt(s.key);
        EXPECT_EQ(View.AppMode, s.appMode) << SDL_GetScancodeName(s.key);
        EXPECT_EQ(World.RequestedLevel, s.level) << SDL_GetScancodeName(s.key);
        EXPECT_EQ(View.MusicOn, s.music) << SDL_GetScancodeName(s.key);
    }
    // Without both modifiers the letters do nothing.
    Press(SDL_SCANCODE_D, {SDL_SCANCODE_LALT});
    Press(SDL_SCANCODE_PAGEUP, {SDL_SCANCODE_LCTRL});
    Press(SDL_SCANCODE_PAGEDOWN);
    EXPECT_EQ(View.AppMode, 0);
    EXPECT_EQ(World.RequestedLevel, 1);
}

TEST_F(InputKeys, AppModeTwoAlternatesWithMinusOne) {
    View.AppMode = 2;
    CtrlAlt(SDL_SCANCODE_D);
    EXPECT_EQ(View.AppMode, -1);
    CtrlAlt(SDL_SCANCODE_D);
    EXPECT_EQ(View.AppMode, 2);
}

TEST_F(InputKeys, ModifierLetGoBeforeTheLetterDefersTheToggle) {
    // The key is let go while only Left Alt is held: its release is not tested then, so
    // it is seen in the next pass in which both modifiers are held again.
    const struct {
        SDL_Scancode key;
        int32_t appMode, level;
    } cases[] = {
        {SDL_SCANCODE_D, 1, 0},
        {SDL_SCANCODE_PAGEUP, 0, 1},
        {SDL_SCANCODE_PAGEDOWN, 0, -1},
    };
    for (const auto& c : cases) {
        StartRun();
        StartWorld();
        const char* name = SDL_GetScancodeName(c.key);
        Key(SDL_SCANCODE_LALT, true);
        Key(SDL_SCANCODE_LCTRL, true);
        Key(c.key, true);
        Pass();
        Key(SDL_SCANCODE_LCTRL, false);
        Pass();
        Key(c.key, false);
        Pass();
        Pass();
        EXPECT_EQ(View.AppMode, 0) << name;
        EXPECT_EQ(World.RequestedLevel, 0) << name;
        Key(SDL_SCANCODE_LCTRL, true);  // both held again: the release is seen now
        Pass();
        EXPECT_EQ(View.AppMode, c.appMode) << name;
        EXPECT_EQ(World.RequestedLevel, c.level) << name;
        Pass();  // and only once
        EXPECT_EQ(View.AppMode, c.appMode) << name;
        EXPECT_EQ(World.RequestedLevel, c.level) << name;
        Key(SDL_SCANCODE_LALT, false);
        Key(SDL_SCANCODE_LCTRL, false);
        Pass();
    }
}

TEST_F(InputKeys, OverviewAndPauseBlockEachOther) {
    World.Objects[0].CurrentSprite = 0;
    Press(SDL_SCANCODE_M);
    EXPECT_EQ(View.OverviewMode, 1);
    EXPECT_FLOAT_EQ(View.OverviewZoomX, 0.2f);
    Press(SDL_SCANCODE_P);  // P in the overview does nothing
    EXPECT_EQ(View.Paused, 0);
    Press(SDL_SCANCODE_M);
    EXPECT_EQ(View.OverviewMode, 0);
    EXPECT_FLOAT_EQ(View.OverviewZoomY, 1.0f);
    Press(SDL_SCANCODE_P);
    EXPECT_EQ(View.Paused, 1);
    Press(SDL_SCANCODE_M);  // M while paused does nothing
    EXPECT_EQ(View.OverviewMode, 0);
    Press(SDL_SCANCODE_P);
    EXPECT_EQ(View.Paused, 0);
}

TEST_F(InputKeys, AltMCtrlTakesTheReleaseOfM) {
    World.MultitaskDelay = 10;
    Press(SDL_SCANCODE_M, {SDL_SCANCODE_LALT});  // M with Left Alt alone: taken, nothing happens
    EXPECT_EQ(World.MultitaskDelay, 10);
    EXPECT_EQ(View.OverviewMode, 0);
    CtrlAlt(SDL_SCANCODE_M);
    EXPECT_EQ(World.MultitaskDelay, 0);
    EXPECT_EQ(View.OverviewMode, 0);
    Press(SDL_SCANCODE_M, {SDL_SCANCODE_LCTRL});  // without Left Alt M is the overview key
    EXPECT_EQ(View.OverviewMode, 1);
}

TEST_F(InputKeys, F10SwitchesMirrorsAndCtrlAltKEndsPlayers) {
    Press(SDL_SCANCODE_F10);
    EXPECT_EQ(View.MirrorsOff, 1);
    Press(SDL_SCANCODE_F10);
    EXPECT_EQ(View.MirrorsOff, 0);

    Level.LastObjectIndex = 1;
    World.Objects[0].IsActive = 1;
    World.Objects[0].worldFTilePlayerID = 2;
    World.Objects[1].IsActive = -1;
    CtrlAlt(SDL_SCANCODE_K);
    EXPECT_EQ(World.Objects[0].IsActive, 0);
    EXPECT_EQ(World.Objects[1].IsActive, -1);
}

// F12 saves what the screen shows into screenshots/ of the world folder; a second one in
// the same second gets its own name, and nothing of the world changes.
TEST_F(InputKeys, F12SavesTheScreenAsAPngBesideTheWorld) {
    TempDir world;
    const std::string before = std::filesystem::current_path();
    ASSERT_EQ(chdir(world.path().c_str()), 0);
    ASSERT_TRUE(StartHeadlessScreen(64, 40));
    PfBeginScene();
    PfClear(10, 200, 30);
    PfEndScene();
    PfFlip(0);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(PfReadPixels(0, 0, 64, 40, shown));

    // The key asks; the frame node takes the shot once its frame is drawn, before the flip.
    EXPECT_EQ(TakeRequestedScreenshot(), "");
    auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto open = openFiles();
    for (int shot = 0; shot < 2; ++shot) {
        Press(SDL_SCANCODE_F12);
        EXPECT_NE(TakeRequestedScreenshot(), "");
    }
    EXPECT_EQ(TakeRequestedScreenshot(), "");
    EXPECT_EQ(openFiles(), open);  // looking for a free name leaves no file open
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(world.path() + "screenshots"))
        files.push_back(e.path().filename().string());
    ASSERT_EQ(files.size(), 2u);
    for (const auto& name : files) {
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(-2)?\.png)"))) << name;
        SDL_Surface* s = IMG_Load((world.path() + "screenshots/" + name).c_str());
        ASSERT_NE(s, nullptr) << name;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        ASSERT_NE(argb, nullptr);
        ASSERT_EQ(argb->w, 64);
        ASSERT_EQ(argb->h, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x] | 0xFF000000u,
                          shown[static_cast<size_t>(y * 64 + x)] | 0xFF000000u)
                    << name << " at " << x << "," << y;
        SDL_FreeSurface(argb);
    }
    EXPECT_EQ(View.MirrorsOff, 0);
    EXPECT_EQ(View.Paused, 0);
    StopHeadlessScreen();
    ASSERT_EQ(chdir(before.c_str()), 0);
}

// A shot in a second that has 998 already is the 999th, and none of those is written over
// (they are made here for this second and the next few, so that making them may take a
// while).
// A second with names up to -998 taken gets -999; with -999 taken too, nothing of the world
// folder is written over and the shot goes to the pictures folder, as for a read-only world.
TEST_F(InputKeys, AShotInABusySecondTakesTheNextFreeNumberAndNeverAnExistingOne) {
    for (const int taken : {998, 999}) {
        SCOPED_TRACE(taken);
        TempDir world;
        const std::string before = std::filesystem::current_path();
        ASSERT_EQ(chdir(world.path().c_str()), 0);
        ASSERT_TRUE(StartHeadlessScreen(16, 8));
        ASSERT_EQ(mkdir("screenshots", 0755), 0);
        const char* savedPictures = std::getenv("XDG_PICTURES_DIR");
        const std::string keptPictures = savedPictures ? savedPictures : "";
        setenv("XDG_PICTURES_DIR", (world.path() + "pictures").c_str(), 1);
        const std::time_t now = std::time(nullptr);
        std::vector<std::string> stamps;
        for (std::time_t t = now; t < now + 4; ++t) {
            std::tm tm{};
            localtime_r(&t, &tm);
            char stamp[40];
            ASSERT_NE(std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &tm), 0u);
            stamps.push_back(stamp);
            WriteWholeFile(world.path() + "screenshots/" + stamp + ".png", "");
            for (int n = 2; n <= taken; ++n)
                WriteWholeFile(world.path() + "screenshots/" + stamp + "-" + std::to_string(n) + ".png", "");
        }
        const std::string shot = TakeScreenshot();
        StopHeadlessScreen();
        if (savedPictures) {
            setenv("XDG_PICTURES_DIR", keptPictures.c_str(), 1);
        } else {
            unsetenv("XDG_PICTURES_DIR");
        }
        ASSERT_EQ(chdir(before.c_str()), 0);
        const std::string folder = taken == 998 ? "screenshots/" : world.path() + "pictures/";
        const auto stamp = std::find_if(stamps.begin(), stamps.end(), [&](const std::string& s) {
            return shot == folder + s + (taken == 998 ? "-999.png" : ".png");
        });
        ASSERT_NE(stamp, stamps.end()) << shot;
        EXPECT_GT(std::filesystem::file_size(taken == 998 ? world.path() + shot : shot), 0u);
        for (const char* name : {".png", "-2.png", "-998.png"})
            EXPECT_EQ(std::filesystem::file_size(world.path() + "screenshots/" + *stamp + name), 0u) << name;
        if (taken == 999) {
            EXPECT_EQ(std::filesystem::file_size(world.path() + "screenshots/" + *stamp + "-999.png"), 0u);
        }
    }
}

TEST_F(InputKeys, MusicSwitchStopsAndLoopsTheLevelSound) {
    TempDir dir;
    const SavedAudioDriver savedDriver;
    UseDiskAudio(dir.path() + "out.raw");
    ASSERT_EQ(PfSoundStart(), 1);
    // 0.1 s of a constant value, 16-bit mono WAV.
    World.LevelSound = PfSoundLoad(dir.write("level.wav", WavBytes(std::vector<int16_t>(4410, 3000), 1)));
    ASSERT_NE(World.LevelSound, 0);

    CtrlAlt(SDL_SCANCODE_S);
    EXPECT_EQ(View.MusicOn, 0);
    EXPECT_EQ(PfSoundPlaying(World.LevelSound), 0);
    CtrlAlt(SDL_SCANCODE_S);
    EXPECT_EQ(View.MusicOn, 1);
    EXPECT_EQ(PfSoundPlaying(World.LevelSound), 1);
    SDL_Delay(250);  // longer than the sound: it loops
    EXPECT_EQ(PfSoundPlaying(World.LevelSound), 1);
    CtrlAlt(SDL_SCANCODE_S);
    EXPECT_EQ(PfSoundPlaying(World.LevelSound), 0);
    PfSoundShutdown();
}

TEST_F(InputKeys, MouseGivesTheGridAreaUnderTheCursorRoundedUp) {
    World.AreaWidth = 32;
    World.AreaHeight = 20;
    const struct {
        int x, y;
        float offsetX;
        int32_t areaX, areaY;
    } cases[] = {{0, 0, 0, 0, 0}, {16, 20, 0, 1, 1}, {32, 21, 0, 1, 2}, {33, 0, 0, 2, 0}, {10, 5, 30, 2, 1}};
    for (const auto& c : cases) {
        Level.MatrixOffsetX = c.offsetX;
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = c.x;
        e.motion.y = c.y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        Pass();
        EXPECT_FLOAT_EQ(View.MouseX, float(c.x));
        EXPECT_FLOAT_EQ(View.MouseWorldX, float(c.x) + c.offsetX);
        EXPECT_EQ(View.AreaX, c.areaX) << c.x;
        EXPECT_EQ(View.AreaY, c.areaY) << c.y;
    }
}

// A world that cannot keep screenshots/ (installed read-only; here also a file of that
// name, which stops root too) sends F12's shot to $XDG_PICTURES_DIR, else to
// $HOME/Pictures, made if missing, and is left as it was.
TEST_F(InputKeys, F12InAReadOnlyWorldSavesToThePicturesFolder) {
    TempDir world, home, xdg;
    world.write("screenshots", "a file, not a folder");
    ASSERT_EQ(chmod(world.path().c_str(), 0555), 0);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const std::string before = std::filesystem::current_path();
    ASSERT_EQ(chdir(world.path().c_str()), 0);
    ASSERT_TRUE(StartHeadlessScreen(32, 20));
    PfBeginScene();
    PfClear(200, 40, 90);
    PfEndScene();

    const std::string homeFolder = home.path().substr(0, home.path().size() - 1);
    const struct {
        std::string xdgPictures, home, folder;  // "" leaves the variable unset
    } cases[] = {
        {xdg.path() + "Shots", homeFolder, xdg.path() + "Shots"},
        {"", homeFolder, homeFolder + "/Pictures"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        if (c.xdgPictures.empty())
            unsetenv("XDG_PICTURES_DIR");
        else
            setenv("XDG_PICTURES_DIR", c.xdgPictures.c_str(), 1);
        if (c.home.empty())
            unsetenv("HOME");
        else
            setenv("HOME", c.home.c_str(), 1);
        Press(SDL_SCANCODE_F12);
        const std::string shot = TakeRequestedScreenshot();
        if (c.folder.empty()) {
            EXPECT_EQ(shot, "");
            continue;
        }
        ASSERT_EQ(shot.substr(0, c.folder.size() + 1), c.folder + "/");
        EXPECT_TRUE(
            std::regex_match(shot.substr(c.folder.size() + 1), std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png)")))
            << shot;
        SDL_Surface* s = IMG_Load(shot.c_str());
        ASSERT_NE(s, nullptr) << shot;
        EXPECT_EQ(s->w, 32);
        EXPECT_EQ(s->h, 20);
        SDL_FreeSurface(s);
    }
    StopHeadlessScreen();
    unsetenv("XDG_PICTURES_DIR");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    ASSERT_EQ(chdir(before.c_str()), 0);
    ASSERT_EQ(chmod(world.path().c_str(), 0755), 0);

    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(world.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"screenshots"});
    EXPECT_EQ(ReadWholeFile(world.path() + "screenshots"), "a file, not a folder");
}

}  // namespace
