// World content on the real backend: a small world folder loaded through the real
// start-up and main loop, its objects found in the pixels where the level places them,
// and media files that do not decode.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "errors.h"
#include "halt.h"
#include "headless.h"
#include "live_reload.h"
#include "main_loop.h"
#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "pf_testhooks.h"
#include "state.h"
#include "test_support.h"

namespace {

// A PNG in one colour, written by SDL2_image.
std::string Png(const TempDir& dir, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    const std::string path = dir.path() + "made.png";
    SaveSolidImage(path, w, h, 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
    return ReadWholeFile(path);
}

// A short 16-bit mono PCM WAV of a square wave of the given amplitude.
std::string Wav(int amplitude) {
    std::vector<int16_t> wave(4410);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int16_t>((i / 25) % 2 ? amplitude : -amplitude);
    return WavBytes(wave, 1);
}

std::string Codecs(const std::string& image, const std::string& sound) {
    return CrLfLines({"GFXCODEC", "-", image, "-", "SOUNDCODEC", "-", sound, "-"});
}

struct ContentRun : ::testing::Test {
    SavedAudioDriver savedDriver;
    TempDir dir;
    std::string oldCwd;
    void SetUp() override {
        oldCwd = CurrentFolder();
        // The mixed sound goes to a file that the test reads back.
        UseDiskAudio(dir.path() + "mixed.raw");
    }
    void TearDown() override {
        StopEngineServices();
        (void)chdir(oldCwd.c_str());
    }
    void WriteConfig(const std::string& codecs) {
        dir.write("CORE/ini.crc", CrLfLines({"SYSTEMTEXT",    "CORE\\texts.txt",
                                             "CODECS",        "CORE\\codecs.txt",
                                             "GFX",           "GFX\\",
                                             "SIMCORE",       "LEVELS\\",
                                             "SOUNDPATH",     "SOUND\\",
                                             "ANIMSYSTEM",    "ANIM\\",
                                             "FILELOADMUSIC", "MUSIC",
                                             "APPENTRY",      "1",
                                             "MAXOBJECTS",    "10",
                                             "MAXANIMFRAMES", "4",
                                             "SOURCEWIDTH",   "320",
                                             "SOURCEHEIGHT",  "200",
                                             "GRIDSIZE",      "10",
                                             "MATRIXSIZE",    "40",
                                             "WARNINGS",      "CORE\\warnings.log"}));
        dir.write("CORE/codecs.txt", codecs);
        dir.write("CORE/texts.txt", CrLfLines({"#ERROR_OPEN_WORLD_SCREEN", "NO SCREEN"}));
    }
    void Start() {
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        PfSetDesktopOverride(640, 400);
        StartUp();
        ASSERT_NE(Program.ScreenOpened, 0);
    }
    // Draws every live object's current sprite where the world places it on the screen.
    static void DrawObjects() {
        PfBeginScene();
        PfClear(0, 0, 0);
        for (int32_t i = 0; i <= Level.LastObjectIndex; ++i) {
            const WorldObject& o = World.Objects[static_cast<size_t>(i)];
            if (o.IsActive > 0)
                PfSpriteDraw(o.CurrentSprite, RoundToInt32(o.MapX + Level.MatrixOffsetX),
                             RoundToInt32(o.MapY + Level.MatrixOffsetY), 255);
        }
        PfEndScene();
    }
    static uint32_t Pixel(const std::vector<uint32_t>& px, int x, int y) {
        return px[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] & 0xFFFFFFu;
    }
};

constexpr uint32_t Red = 0xDC1E1E, Green = 0x1EC81E, Blue = 0x1E1EDC, LoadColour = 0x3C78B4;

TEST_F(ContentRun, LevelObjectsAppearWhereTheLevelPlacesThemScaled) {
    WriteConfig(Codecs(".bmp", ".wav"));
    dir.write("GFX/RED.bmp", Bmp(16, 16, 0xDC, 0x1E, 0x1E));
    dir.write("GFX/RED.dll", CrLfLines({"worldFTileIDString", "MAPSTART", "worldFTileTransparency", "255",
                                        "worldFTileCollision", "12"}));
    dir.write("GFX/GREEN.bmp", Bmp(4, 4, 0x1E, 0xC8, 0x1E));
    dir.write("GFX/GREEN.dll", CrLfLines({"worldFTileTransparency", "255", "worldFTileCollision", "1"}));
    dir.write("GFX/BLUE.bmp", Bmp(8, 8, 0x1E, 0x1E, 0xDC));
    dir.write("GFX/BLUE.dll", CrLfLines({"worldFTileTransparency", "255", "animContainer", "BLUE", "animTimer", "50"}));
    dir.write("ANIM/BLUE/DEFAULT/1.bmp", Bmp(6, 5, 0x1E, 0x1E, 0xDC));
    dir.write("ANIM/BLUE/DEFAULT/3.bmp", Bmp(7, 9, 0x1E, 0x1E, 0xDC));
    dir.write("GFX/LOAD.bmp", Bmp(40, 20, 0x3C, 0x78, 0xB4));
    dir.write("SOUND/#L1.wav", Wav(8000));
    dir.write("SOUND/MUSIC.wav", Wav(3000));
    const std::string mixed = dir.path() + "mixed.raw";
    // Layers 1, 0, 2 in file order: created as RED, BLUE, GREEN.
    dir.write("LEVELS/LVL1.dll", CrLfLines({"0",
                                            "0",  //
                                            "T",
                                            "BLUE",
                                            "-",
                                            "100",
                                            "50",
                                            "8",
                                            "24",
                                            "1",  //
                                            "T",
                                            "RED",
                                            "-",
                                            "10",
                                            "20",
                                            "16",
                                            "16",
                                            "0",  //
                                            "T",
                                            "GREEN",
                                            "-",
                                            "290",
                                            "170",
                                            "20",
                                            "20",
                                            "2",  //
                                            "ENGINETILEINFOEND"}));
    Start();
    ASSERT_TRUE(MainLoopPass());  // the first frame, then the entry level is loaded

    ASSERT_EQ(World.CurrentLevel, 1);
    ASSERT_EQ(Level.LastObjectIndex, 2);
    EXPECT_EQ(World.Objects[0].ObjectFile, "RED");
    EXPECT_EQ(World.Objects[1].ObjectFile, "BLUE");
    EXPECT_EQ(World.Objects[2].ObjectFile, "GREEN");
    EXPECT_EQ(World.ScaleX, 2.0f);
    EXPECT_EQ(World.ScaleY, 2.0f);
    // RED is the map start: the world origin is its scaled corner.
    EXPECT_EQ(Level.MatrixOffsetX, 20.0f);
    EXPECT_EQ(Level.MatrixOffsetY, 40.0f);
    EXPECT_EQ(Level.CollisionCount, 1);
    EXPECT_EQ(World.CollisionList[0], 2);
    EXPECT_EQ(World.Grid[0][0].Occupant, 12);  // RED's corners, cells of 20 pixels after scaling
    EXPECT_EQ(World.Grid[2][0].Occupant, 12);
    EXPECT_EQ(World.AreaWidth, 20.0f);
    // BLUE's animation: frames 1 and 3, sized at twice the frame images.
    EXPECT_EQ(World.Objects[1].AnimFramesDefault, 3);
    EXPECT_EQ(FramesOf(World.Objects[1]).DefaultSprites[2], 0);
    EXPECT_EQ(FramesOf(World.Objects[1]).DefaultWidths[3], 14);
    EXPECT_EQ(FramesOf(World.Objects[1]).DefaultHeights[3], 18);
    // The level sound loops at volume 10; the loading music was stopped.
    EXPECT_NE(PfSoundValid(World.LevelSound), 0);
    EXPECT_NE(PfSoundPlaying(World.LevelSound), 0);
    EXPECT_NE(PfSoundValid(World.LoadSoundId), 0);
    EXPECT_EQ(PfSoundPlaying(World.LoadSoundId), 0);

    std::vector<uint32_t> px;
    // The last loading frame is still in the back buffer: LOAD (40 x 20, zoomed to
    // 80 x 40 by the level's factors) has its top-left corner at (300, 190).
    ASSERT_TRUE(PfReadPixels(0, 0, 640, 400, px));
    EXPECT_EQ(Pixel(px, 340, 210), LoadColour);
    EXPECT_EQ(Pixel(px, 298, 170), 0u);

    DrawObjects();
    ASSERT_TRUE(PfReadPixels(0, 0, 640, 400, px));
    struct Rect {
        int x, y, w, h;
        uint32_t colour;
    };
    // Source rectangles times 2.
    const Rect rects[] = {{20, 40, 32, 32, Red}, {200, 100, 16, 48, Blue}, {580, 340, 40, 40, Green}};
    for (const Rect& r : rects) {
        SCOPED_TRACE(r.colour);
        EXPECT_EQ(Pixel(px, r.x + 1, r.y + 1), r.colour);
        EXPECT_EQ(Pixel(px, r.x + r.w - 2, r.y + r.h - 2), r.colour);
        EXPECT_EQ(Pixel(px, r.x + r.w / 2, r.y + r.h / 2), r.colour);
        EXPECT_EQ(Pixel(px, r.x - 2, r.y + r.h / 2), 0u);
        EXPECT_EQ(Pixel(px, r.x + r.w + 1, r.y + r.h / 2), 0u);
        EXPECT_EQ(Pixel(px, r.x + r.w / 2, r.y - 2), 0u);
        EXPECT_EQ(Pixel(px, r.x + r.w / 2, r.y + r.h + 1), 0u);
    }

    // The mixed output holds the level sound's square wave at a tenth of its amplitude.
    SDL_Delay(300);
    PfSoundShutdown();
    const std::string bytes = ReadWholeFile(mixed);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    // Volume 10 of 100 turns 8000 into about 810; at full volume it would be 8000.
    size_t levelSamples = 0, fullVolume = 0;
    for (int16_t v : samples) {
        const int a = v < 0 ? -v : v;
        if (a >= 780 && a <= 840) ++levelSamples;
        if (a >= 4000) ++fullVolume;
    }
    EXPECT_GT(levelSamples, 4000u) << samples.size();
    EXPECT_EQ(fullVolume, 0u);
}

TEST_F(ContentRun, MediaThatDoesNotDecodeIsSkipped) {
    WriteConfig(Codecs(".png", ".ogg"));
    const std::string good = Png(dir, 10, 10, 0xDC, 0x1E, 0x1E);
    dir.write("GFX/BAD.png", "this is not an image\r\n");
    dir.write("GFX/EMPTY.png", "");
    dir.write("GFX/GOOD.png", good);
    dir.write("GFX/GOOD.dll", CrLfLines({"worldFTileTransparency", "255", "worldFTileSoundFile", "buzz"}));
    dir.write("GFX/TRUNC.png", good.substr(0, good.size() / 2));
    dir.write("GFX/ZZZ.png", "\x89PNG\r\n\x1a\n");
    dir.write("SOUND/buzz.ogg", "OggS but nothing of a Vorbis stream after it");
    dir.write("SOUND/#L1.ogg", std::string(64, '\0'));
    dir.write("SOUND/MUSIC.ogg", "RIFF");
    dir.write("LEVELS/LVL1.dll", CrLfLines({"0", "0",                                        //
                                            "T", "BAD",   "-", "50", "50", "10", "10", "0",  //
                                            "T", "GOOD",  "-", "10", "10", "10", "10", "0",  //
                                            "T", "ZZZ",   "-", "90", "90", "10", "10", "0",  //
                                            "T", "EMPTY", "-", "90", "90", "10", "10", "0",  //
                                            "T", "TRUNC", "-", "90", "90", "10", "10", "0"}));
    Start();
    ASSERT_EQ(World.TypeNames, (std::vector<std::string>{"BAD", "EMPTY", "GOOD", "TRUNC", "ZZZ"}));
    EXPECT_EQ(World.TypeSprites[0], 0);
    EXPECT_EQ(World.TypeSprites[1], 0);
    EXPECT_NE(World.TypeSprites[2], 0);
    EXPECT_EQ(World.TypeSprites[4], 0);
    // A truncated PNG may or may not decode in part; either way it loads safely.
    const bool truncLoaded = World.TypeSprites[3] != 0;
    EXPECT_EQ(World.LastTypeIndex, truncLoaded ? 3 : 2);
    ASSERT_TRUE(MainLoopPass());

    // Types without image listed before a loaded one still bind, without a sprite; ZZZ
    // lies after the last loaded image and is never found.
    ASSERT_EQ(Level.LastObjectIndex, truncLoaded ? 3 : 2);
    EXPECT_EQ(World.Objects[0].ObjectFile, "BAD");
    EXPECT_EQ(World.Objects[0].CurrentSprite, 0);
    EXPECT_EQ(World.Objects[1].ObjectFile, "GOOD");
    EXPECT_EQ(World.Objects[1].SoundIndex, 0);  // buzz.ogg does not decode
    EXPECT_EQ(World.Objects[2].ObjectFile, "EMPTY");
    EXPECT_EQ(World.LevelSound, -1);
    EXPECT_EQ(World.LoadSoundId, 0);
    std::string log = ReadWholeFile(dir.path() + "CORE/warnings.log");
    EXPECT_NE(log.find("COULD NOT FIND SOUND:SOUND\\#L1.ogg"), std::string::npos) << log;

    DrawObjects();
    std::vector<uint32_t> px;
    ASSERT_TRUE(PfReadPixels(0, 0, 640, 400, px));
    // BAD at (100, 100) on the screen is the map start; GOOD lies at (20, 20), 20 x 20.
    EXPECT_EQ(Pixel(px, 25, 25), Red);
    EXPECT_EQ(Pixel(px, 105, 105), 0u);
}

// Pipes where content expects files would block a reader for good, and an image may claim
// any size: the level still loads, the pipes are passed over and the oversized image is
// refused with a warning that names it.
TEST_F(ContentRun, PipesAndOversizedImagesNeverStopTheLoad) {
    WriteConfig(Codecs(".png", ".ogg"));
    dir.write("GFX/GOOD.png", Png(dir, 10, 10, 0xDC, 0x1E, 0x1E));
    dir.write("GFX/GOOD.dll", CrLfLines({"worldFTileTransparency", "255", "worldFTileSoundFile", "buzz",
                                         "animContainer", "WALK", "animAutoPlay", "1", "animTimer", "10"}));
    dir.write("GFX/HUGE.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 29));
    dir.write("ANIM/WALK/DEFAULT/2.png", Png(dir, 6, 8, 0x1E, 0xC8, 0x1E));
    for (const char* pipe : {"ANIM/WALK/DEFAULT/1.png", "SOUND/buzz.ogg", "SOUND/#L1.ogg"}) {
        std::filesystem::create_directories(std::filesystem::path(dir.path() + pipe).parent_path());
        ASSERT_EQ(mkfifo((dir.path() + pipe).c_str(), 0600), 0) << pipe;
    }
    dir.write("LEVELS/LVL1.dll", CrLfLines({"0", "0",                                       //
                                            "T", "GOOD", "-", "10", "10", "10", "10", "0",  //
                                            "T", "HUGE", "-", "50", "50", "10", "10", "0"}));
    Start();
    ASSERT_EQ(World.TypeNames, (std::vector<std::string>{"GOOD", "HUGE"}));
    EXPECT_NE(World.TypeSprites[0], 0);
    EXPECT_EQ(World.TypeSprites[1], 0);
    ASSERT_TRUE(MainLoopPass());

    ASSERT_EQ(World.CurrentLevel, 1);
    EXPECT_EQ(World.Objects[0].ObjectFile, "GOOD");
    EXPECT_EQ(World.Objects[0].SoundIndex, 0);
    EXPECT_EQ(World.Objects[0].AnimFramesDefault, 2);
    EXPECT_EQ(FramesOf(World.Objects[0]).DefaultSprites[1], 0);
    EXPECT_NE(FramesOf(World.Objects[0]).DefaultSprites[2], 0);
    EXPECT_EQ(World.LevelSound, -1);
    const std::string log = ReadWholeFile(dir.path() + "CORE/warnings.log");
    EXPECT_NE(log.find("IMAGE TOO LARGE:GFX/HUGE.png is 20000x20000 pixels"), std::string::npos) << log;
    // Refused from its header: the 1.6 GB the file claims were never asked for.
    struct rusage usage {};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 600 * 1024) << "peak resident kB";
}

// With the world watched, saving the level file shown loads it again: the object stands
// at its new place after a few passes, with no restart. A type's picture saved again shows
// the same way.
TEST_F(ContentRun, WatchedLevelAndTypePicturesAreLoadedAgainWhenSaved) {
    WriteConfig(Codecs(".png", ".ogg"));
    dir.write("GFX/GOOD.png", Png(dir, 10, 10, 0xDC, 0x1E, 0x1E));
    dir.write("GFX/GOOD.dll", CrLfLines({"worldFTileTransparency", "255"}));
    auto level = [&](const char* x) {
        dir.write("LEVELS/LVL1.dll", CrLfLines({"0", "0",                                     //
                                                "T", "GOOD", "-", "0", "0", "10", "10", "0",  //
                                                "T", "GOOD", "-", x, "40", "10", "10", "0",   //
                                                "ENGINETILEINFOEND"}));
    };
    level("20");
    Start();
    ASSERT_TRUE(LiveReloadStart());
    ASSERT_TRUE(MainLoopPass());
    ASSERT_EQ(World.CurrentLevel, 1);
    ASSERT_EQ(Level.LastObjectIndex, 1);
    const float before = World.Objects[1].MapX;
    ASSERT_GT(before, 0.0f);
    const float after = before / 20.0f * 90.0f;  // positions scale with the level's numbers

    level("90");
    bool moved = false;
    for (int pass = 0; pass < 500 && !moved; ++pass) {
        ASSERT_TRUE(MainLoopPass());
        moved = World.Objects[1].MapX == after;
        if (!moved) SDL_Delay(10);
    }
    EXPECT_TRUE(moved) << "the object stayed at " << World.Objects[1].MapX;
    EXPECT_EQ(World.CurrentLevel, 1);

    // A type's picture saved again is read from disk, and the level shows it.
    auto centre = [] {
        DrawObjects();
        std::vector<uint32_t> px;
        if (!PfReadPixels(0, 0, 640, 400, px)) return 0u;
        return Pixel(px, RoundToInt32(World.Objects[1].MapX + Level.MatrixOffsetX) + 5,
                     RoundToInt32(World.Objects[1].MapY + Level.MatrixOffsetY) + 5);
    };
    ASSERT_EQ(centre(), Red);
    dir.write("GFX/GOOD.png", Png(dir, 10, 10, 0x1E, 0xC8, 0x1E));
    bool recoloured = false;
    for (int pass = 0; pass < 500 && !recoloured; ++pass) {
        ASSERT_TRUE(MainLoopPass());
        recoloured = centre() == Green;
        if (!recoloured) SDL_Delay(10);
    }
    LiveReloadStop();
    EXPECT_TRUE(recoloured) << std::hex << centre();
    EXPECT_EQ(Level.LastObjectIndex, 1);
}

// With the world watched, an error that would end the program is shown over the last
// picture instead and the world waits; saving the fixed file starts it again at the level
// it showed. A level record naming no type is listed on screen until the level is fixed.
TEST_F(ContentRun, WatchedWorldShowsErrorsOnScreenAndGoesOnOnceFixed) {
    struct Ended {};
    EndProgramOverride = [] { throw Ended{}; };
    WriteConfig(Codecs(".png", ".ogg"));
    const std::string config = ReadWholeFile(dir.path() + "CORE/ini.crc");
    dir.write("GFX/GOOD.png", Png(dir, 10, 10, 0xDC, 0x1E, 0x1E));
    dir.write("GFX/GOOD.dll", CrLfLines({"worldFTileTransparency", "255"}));
    // With one type only, the screen for a world without data would write over the picture.
    dir.write("GFX/PAD.png", Png(dir, 10, 10, 0x1E, 0x1E, 0xDC));
    auto level = [&](const char* type) {
        dir.write("LEVELS/LVL1.dll", CrLfLines({"0", "0",                                        //
                                                "T", "GOOD", "-", "20", "150", "10", "10", "0",  //
                                                "T", type, "-", "60", "150", "10", "10", "0",    //
                                                "ENGINETILEINFOEND"}));
    };
    level("GOOD");
    Start();
    ASSERT_TRUE(LiveReloadStart());
    ASSERT_TRUE(MainLoopPass());
    ASSERT_EQ(Level.LastObjectIndex, 1);
    // Where the message box starts (inside its frame) and where the first object shows.
    const int32_t box = PfTextLineHeight() / 2 + 2;
    const int32_t objectX = RoundToInt32(World.Objects[0].MapX + Level.MatrixOffsetX) + 5;
    const int32_t objectY = RoundToInt32(World.Objects[0].MapY + Level.MatrixOffsetY) + 5;
    auto screen = [&] {
        std::vector<uint32_t> px;
        EXPECT_TRUE(PfReadPixels(0, 0, 640, 400, px));
        return px;
    };
    auto passUntil = [&](auto done) {
        for (int pass = 0; pass < 500; ++pass) {
            if (!MainLoopPass()) return false;
            if (done()) return true;
            SDL_Delay(10);
        }
        return false;
    };
    ASSERT_TRUE(passUntil([] { return true; }));
    ASSERT_EQ(Pixel(screen(), objectX, objectY), Red);
    const uint32_t clear = Pixel(screen(), box, box);

    try {
        // MAXOBJECTS out of range ends the program without a watch.
        std::string broken = config;
        broken.replace(broken.find("MAXOBJECTS\r\n10"), 14, "MAXOBJECTS\r\n-5");
        dir.write("CORE/ini.crc", broken);
        ASSERT_TRUE(passUntil([] { return Halted(); }));
        for (int pass = 0; pass < 5; ++pass) ASSERT_TRUE(MainLoopPass());
        std::vector<uint32_t> px = screen();
        EXPECT_EQ(Pixel(px, box, box), 0x780000u) << "no message box";
        EXPECT_EQ(Pixel(px, objectX, objectY), Red) << "the last picture is gone";

        dir.write("CORE/ini.crc", config);
        ASSERT_TRUE(passUntil([] { return !Halted() && World.CurrentLevel == 1; }));
        ASSERT_TRUE(MainLoopPass());
        EXPECT_EQ(Level.LastObjectIndex, 1);
        px = screen();
        EXPECT_EQ(Pixel(px, box, box), clear);
        EXPECT_EQ(Pixel(px, objectX, objectY), Red);

        // A typo in the level: the world runs on, the record is skipped and listed.
        level("GOOOD");
        ASSERT_TRUE(passUntil([&] { return Pixel(screen(), box, box) == 0x463200u; }));
        EXPECT_EQ(Level.LastObjectIndex, 0);
        EXPECT_EQ(Pixel(screen(), objectX, objectY), Red);
        level("GOOD");
        ASSERT_TRUE(passUntil([&] { return Level.LastObjectIndex == 1; }));
        ASSERT_TRUE(MainLoopPass());
        EXPECT_EQ(Pixel(screen(), box, box), clear);
    } catch (const Ended&) {
        ADD_FAILURE() << "the program ended";
    }
    LiveReloadStop();
    EndProgramOverride = nullptr;
}

// Watched, a level file saved in two halves is loaded only once it reads whole: after the
// first half the level shown stays and the file's problems are listed; the second half
// loads it. A problem that is not of the file's shape (a name that matches nothing) loads
// as the engine would, which the test above shows.
TEST_F(ContentRun, WatchedLevelIsLoadedOnlyOnceItReadsWhole) {
    WriteConfig(Codecs(".png", ".ogg"));
    dir.write("GFX/GOOD.png", Png(dir, 10, 10, 0xDC, 0x1E, 0x1E));
    dir.write("GFX/GOOD.dll", CrLfLines({"worldFTileTransparency", "255"}));
    const std::string whole = CrLfLines({"0", "0",                                       //
                                         "T", "GOOD", "-", "0", "0", "10", "10", "0",    //
                                         "T", "GOOD", "-", "90", "40", "10", "10", "0",  //
                                         "ENGINETILEINFOEND"});
    dir.write("LEVELS/LVL1.dll", CrLfLines({"0", "0",                                     //
                                            "T", "GOOD", "-", "0", "0", "10", "10", "0",  //
                                            "T", "GOOD", "-", "20", "40", "10", "10", "0", "ENGINETILEINFOEND"}));
    Start();
    ASSERT_TRUE(LiveReloadStart());
    ASSERT_TRUE(MainLoopPass());
    ASSERT_EQ(Level.LastObjectIndex, 1);
    const float before = World.Objects[1].MapX;

    // The first half: the second record cut in the middle, no end line.
    dir.write("LEVELS/LVL1.dll", whole.substr(0, whole.find("40\r\n")));
    auto listed = [] {
        for (const std::string& line : WatchMessageLines(1000))
            if (line.find("does not read whole") != std::string::npos) return true;
        return false;
    };
    bool held = false;
    for (int pass = 0; pass < 500 && !held; ++pass) {
        ASSERT_TRUE(MainLoopPass());
        held = listed();
        if (!held) SDL_Delay(10);
    }
    EXPECT_TRUE(held) << "the half-written file was not held back";
    EXPECT_EQ(Level.LastObjectIndex, 1);
    EXPECT_EQ(World.Objects[1].MapX, before) << "the half-written file was loaded";

    dir.write("LEVELS/LVL1.dll", whole);
    bool loaded = false;
    for (int pass = 0; pass < 500 && !loaded; ++pass) {
        ASSERT_TRUE(MainLoopPass());
        loaded = World.Objects[1].MapX != before;
        if (!loaded) SDL_Delay(10);
    }
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(listed());
    EXPECT_EQ(Level.LastObjectIndex, 1);
    LiveReloadStop();
}

// Watched, a level file that comes back takes the missing-level banner away with it (a
// plain run keeps the mark for good).
TEST_F(ContentRun, WatchedLevelThatComesBackClearsTheMissingLevelMark) {
    WriteConfig(Codecs(".png", ".ogg"));
    dir.write("GFX/GOOD.png", Png(dir, 10, 10, 0xDC, 0x1E, 0x1E));
    dir.write("GFX/GOOD.dll", CrLfLines({"worldFTileTransparency", "255"}));
    Start();
    ASSERT_TRUE(LiveReloadStart());
    ASSERT_TRUE(MainLoopPass());
    ASSERT_EQ(World.CurrentLevel, 1);
    EXPECT_EQ(World.LevelFileMissing, 1);
    dir.write("LEVELS/LVL1.dll",
              CrLfLines({"0", "0", "T", "GOOD", "-", "20", "40", "10", "10", "0", "ENGINETILEINFOEND"}));
    bool loaded = false;
    for (int pass = 0; pass < 500 && !loaded; ++pass) {
        ASSERT_TRUE(MainLoopPass());
        loaded = World.Objects[0].ObjectFile == "GOOD";
        if (!loaded) SDL_Delay(10);
    }
    LiveReloadStop();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(World.LevelFileMissing, 0);
}

// Watched, a world whose configuration starts with a blank line halts with the first
// problem the readers met, at its file and line, not only with the error it led to (a
// system-text file named by nobody).
TEST_F(ContentRun, WatchedHaltNamesTheFirstProblemFirst) {
    struct Ended {};
    EndProgramOverride = [] { throw Ended{}; };
    WriteConfig(Codecs(".png", ".ogg"));
    dir.write("CORE/ini.crc", "\r\n" + ReadWholeFile(dir.path() + "CORE/ini.crc"));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    PfSetDesktopOverride(640, 400);
    ASSERT_TRUE(LiveReloadStart());
    try {
        StartUp();
        ASSERT_TRUE(Halted());
        const std::vector<std::string> lines = WatchMessageLines(1000);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("FIRST PROBLEM: CORE/ini.crc:1: ", 0), 0u) << lines[0];
        // The error it led to names what is missing, not an empty file name.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind("NO FILE IS NAMED WHERE ONE IS NEEDED", 0), 0u) << lines[1];
    } catch (const Ended&) {
        ADD_FAILURE() << "the program ended";
    }
    LiveReloadStop();
    EndProgramOverride = nullptr;
}

// Timers in fresh records start at 0, and the clock counts from the machine's start, so
// on a machine that has been up for a while the first frames already act on them: the
// rate check fires in the first frame, a long sound starts in the first presentation
// pass, and the first life tick of a two-minute interval comes at once.
TEST_F(ContentRun, TimersStartFromTheMachinesStart) {
    // At least ten minutes of uptime, whatever this machine's.
    PfClockSetOffsetForTest(0);
    const int32_t uptime = PfClock();
    if (!ClockLater(uptime, 600000)) PfClockSetOffsetForTest(ClockAdd(600000, -uptime));
    WriteConfig(Codecs(".bmp", ".wav"));
    std::string config = ReadWholeFile(dir.path() + "CORE/ini.crc");
    dir.write("CORE/ini.crc", config + CrLfLines({"MULTITASK", "10"}));
    dir.write("GFX/EMBER.bmp", Bmp(8, 8));
    dir.write("GFX/EMBER.dll",
              CrLfLines({"worldFTileTransparency", "255", "worldFTileLifeTime", "1", "worldFTileTimerMS", "120000"}));
    dir.write("GFX/CRICKET.bmp", Bmp(8, 8));
    dir.write("GFX/CRICKET.dll", CrLfLines({"worldFTileTransparency", "255", "worldFTileSoundFile", "chirp",
                                            "worldFTileSoundDuration", "30000", "worldFTileSoundVolume", "50"}));
    dir.write("SOUND/chirp.wav", Wav(8000));
    dir.write("LEVELS/LVL1.dll", CrLfLines({"0", "0",                                        //
                                            "T", "EMBER", "-", "20", "20", "8", "8", "0",    //
                                            "T", "CRICKET", "-", "60", "20", "8", "8", "0",  //
                                            "ENGINETILEINFOEND"}));
    Start();
    ASSERT_TRUE(MainLoopPass());  // the first frame, then the entry level is loaded
    // The rate check came in the first frame: the next is a second after it, not at 1000.
    EXPECT_EQ(World.FramesThisSecond, 0);
    EXPECT_TRUE(ClockLater(World.NextRateCheck, 600000)) << World.NextRateCheck;
    ASSERT_EQ(Level.LastObjectIndex, 1);
    ASSERT_EQ(World.Objects[0].ObjectFile, "EMBER");
    ASSERT_NE(World.Objects[1].SoundIndex, 0);
    EXPECT_EQ(World.Objects[0].IsActive, 1);
    EXPECT_EQ(PfSoundPlaying(World.Objects[1].SoundIndex), 0);

    ASSERT_TRUE(MainLoopPass());  // the level's first frame
    EXPECT_EQ(World.Objects[0].IsActive, 0) << "its only life tick came at once";
    EXPECT_EQ(World.Objects[0].worldFTileLifeTime, 0);
    EXPECT_NE(PfSoundPlaying(World.Objects[1].SoundIndex), 0) << "the sound starts in the first pass on screen";
    EXPECT_TRUE(ClockLater(World.Objects[1].SoundStartTime, 600000));
    PfClockSetOffsetForTest(0);
}

}  // namespace
