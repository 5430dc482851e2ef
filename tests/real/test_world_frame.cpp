// The world frame on the real backend, drawn headless and read back: opacity,
// blending from postEFFECT, stretched pictures, the picture-in-picture thumbnail and
// the mirror copies; and object sounds found in the disk-audio output.
#include "headless.h"
#include "object_draw.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "pf_testhooks.h"
#include "state.h"
#include "test_support.h"
#include "world_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 200;

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(int x, int y) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(PfReadPixels(x, y, 1, 1, px));
    const uint32_t p = px.empty() ? 0u : px[0];
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

// Channels within a tolerance of blending's rounding.
::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 2) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                         << "," << want.g << "," << want.b << ")";
}

class WorldFrameReal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartHeadlessScreen(kW, kH); }
    static void TearDownTestSuite() { StopHeadlessScreen(); }
    void SetUp() override {
        ASSERT_TRUE(PfScreenIsOpen());
        StartRun();
        StartWorld();
        Program.ScreenWidth = Program.DesktopWidth;
        Program.ScreenHeight = Program.DesktopHeight;
        World.BottomBarHeight = 0;
        View.Paused = 1;  // the pictures here are set up by hand; no simulation step
        PfSetFiltering(0);
    }

    // A one-colour sprite of the given size, made from a small PNG so that objects of
    // one colour share their texture as loaded content does.
    int32_t Solid(Rgb c, int w, int h) {
        const std::string path =
            dir.path() + std::to_string(c.r) + "_" + std::to_string(c.g) + "_" + std::to_string(c.b) + ".png";
        EXPECT_TRUE(SaveSolidImage(path, 4, 4, 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b)));
        const int32_t sprite = PfSpriteCreate(PfImageLoad(path));
        EXPECT_NE(sprite, 0);
        PfSpriteZoom(sprite, w, h);
        return sprite;
    }
    WorldObject& Add(Rgb c, float x, float y, int w, int h, const char* effect = "") {
        const int32_t i = objects++;
        if (World.Objects.size() <= static_cast<size_t>(i)) World.Objects.resize(static_cast<size_t>(i) + 1);
        Level.LastObjectIndex = i;
        WorldObject& o = World.Objects[static_cast<size_t>(i)];
        o = WorldObject{};
        o.CurrentSprite = Solid(c, w, h);
        o.MapX = x;
        o.MapY = y;
        o.Width = static_cast<float>(w);
        o.Height = static_cast<float>(h);
        o.IsActive = 1;
        o.IsInScreen = 1;
        o.IsFullyInScreen = 1;
        o.worldFTileTransparency = 255;
        o.postEFFECT = effect;
        return o;
    }
    void Restart() {
        objects = 0;
        Level.LastObjectIndex = 0;
        World.Objects.assign(2, WorldObject{});
    }
    static void Frame() {
        PfBeginScene();
        WorldFrame();
        PfEndScene();
    }

    TempDir dir;
    int32_t objects = 0;
};

TEST_F(WorldFrameReal, OpacityUsesTheLowEightBitsOfTransparencyLessFadeIn) {
    const struct {
        float transparency, fadeIn;
        int alpha;
    } cases[] = {{255, 0, 255}, {128, 0, 128}, {300, 0, 44}, {100, 110, 246}, {200, 200, 0}, {511, 0, 255}};
    for (const auto& c : cases) {
        Restart();
        WorldObject& o = Add({255, 255, 255}, 10, 10, 8, 8);
        o.worldFTileTransparency = c.transparency;
        o.worldFTileFadeIn = c.fadeIn;
        Frame();
        // White over the (1,1,1) clear colour.
        const int v = (255 * c.alpha + 1 * (255 - c.alpha) + 127) / 255;
        EXPECT_TRUE(Near(PixelAt(13, 13), {v, v, v})) << c.transparency << " - " << c.fadeIn;
        EXPECT_TRUE(Near(PixelAt(18, 13), {1, 1, 1}, 0));
    }
}

TEST_F(WorldFrameReal, PostEffectBlendingCarriesOverMalformedTexts) {
    Add({100, 100, 100}, 0, 0, kW, kH);        // background, ordinary blending
    Add({100, 0, 0}, 10, 10, 20, 20, "2x2");   // additive
    Add({100, 0, 0}, 40, 10, 20, 20, "2x");    // malformed: still additive
    Add({100, 0, 0}, 70, 10, 20, 20, "");      // ordinary again
    Add({100, 0, 0}, 100, 10, 20, 20, "bad");  // malformed: still ordinary
    Add({100, 0, 0}, 130, 10, 20, 20, "2X2");  // upper-case X is no separator
    Frame();
    EXPECT_TRUE(Near(PixelAt(20, 20), {200, 100, 100}));
    EXPECT_TRUE(Near(PixelAt(50, 20), {200, 100, 100}));
    EXPECT_TRUE(Near(PixelAt(80, 20), {100, 0, 0}));
    EXPECT_TRUE(Near(PixelAt(110, 20), {100, 0, 0}));
    EXPECT_TRUE(Near(PixelAt(140, 20), {100, 0, 0}));

    // The next frame starts with ordinary blending again: a malformed text on its first
    // object keeps that, although the last frame ended additive. No clear, so the grey
    // of the last frame is under it.
    Restart();
    World.Objects.assign(2, WorldObject{});
    Add({100, 0, 0}, 200, 100, 20, 20, "5x");
    Level.ClearEachFrame = 0;
    Frame();
    EXPECT_TRUE(Near(PixelAt(210, 110), {100, 0, 0}));
    EXPECT_TRUE(Near(PixelAt(230, 110), {100, 100, 100}));
}

TEST_F(WorldFrameReal, StretchedPictureIsDrawnAtTheOriginEvenWhileInactive) {
    WorldObject& o = Add({0, 150, 0}, 50, 60, kW, kH);
    o.worldFStretch = 1;
    o.IsActive = 0;
    o.IsInScreen = 0;
    Frame();
    for (auto [x, y] : {std::pair{0, 0}, {kW - 1, kH - 1}, {10, 190}})
        EXPECT_TRUE(Near(PixelAt(x, y), {0, 150, 0}, 0)) << x << "," << y;

    // A normal object that is inactive is not drawn.
    Restart();
    Add({0, 0, 150}, 50, 60, 20, 20).IsActive = 0;
    Frame();
    EXPECT_TRUE(Near(PixelAt(60, 70), {1, 1, 1}, 0));
}

TEST_F(WorldFrameReal, ThumbnailShowsTheUsedScreenAtAQuarterInTheTopLeft) {
    // The copy is 288 x 180 (90 %), shown at 72 x 45 from (1, 1) with opacity 200.
    // A red block at (160, 100)-(287, 179) lands at (41, 26)-(72, 45).
    Add({255, 0, 0}, 160, 100, 128, 80);
    World.PIP = 1;
    Frame();
    const int red = (255 * 200 + 1 * 55 + 127) / 255;
    EXPECT_TRUE(Near(PixelAt(41, 26), {red, 1, 1}));
    EXPECT_TRUE(Near(PixelAt(72, 45), {red, 1, 1}));
    EXPECT_TRUE(Near(PixelAt(40, 30), {1, 1, 1}, 0));
    EXPECT_TRUE(Near(PixelAt(73, 30), {1, 1, 1}, 0));
    EXPECT_TRUE(Near(PixelAt(60, 25), {1, 1, 1}, 0));
    EXPECT_TRUE(Near(PixelAt(60, 46), {1, 1, 1}, 0));
    EXPECT_TRUE(Near(PixelAt(200, 150), {255, 0, 0}, 0));  // the block itself

    // Each frame takes a new copy: with the block moved under the thumbnail, the
    // thumbnail's dark part darkens it and its red part shows the block's new place.
    World.Objects[0].MapX = 0;
    World.Objects[0].MapY = 0;
    Frame();
    const int dark = (1 * 200 + 255 * 55 + 127) / 255;
    EXPECT_TRUE(Near(PixelAt(60, 35), {dark, 0, 0}));
    EXPECT_TRUE(Near(PixelAt(10, 10), {255, 0, 0}));
    EXPECT_TRUE(Near(PixelAt(150, 90), {1, 1, 1}, 0));
}

TEST_F(WorldFrameReal, MirrorCopiesTheStripOfItsSideOntoTheObject) {
    // The mirror object at (140, 80), 40 x 40, with a coloured strip on each side, each
    // as wide (or high) as that side's copy reaches beyond the object.
    const Rgb blue{0, 0, 255}, red{255, 0, 0}, green{0, 255, 0}, yellow{255, 255, 0}, cyan{0, 255, 255};
    const struct {
        const char* side;
        Rgb centre;
        int probeX, probeY;  // a second pixel of the object
        Rgb probe;
    } cases[] = {
        {"LEFT", red, 179, 100, blue},  // the copy runs 20 % into the object itself
        {"RIGHT", green, 141, 100, green}, {"TOP", yellow, 160, 119, blue},
        {"DOWN", cyan, 160, 81, cyan},     {"FLOOR", blue, 179, 100, green},  // its own area, enlarged by a tenth
    };
    for (const auto& c : cases) {
        Restart();
        Add(red, 100, 80, 40, 40);
        Add(green, 180, 80, 48, 40);
        Add(yellow, 140, 40, 40, 40);
        Add(cyan, 140, 120, 40, 48);
        WorldObject& m = Add(blue, 140, 80, 40, 40);
        m.worldFTileIsMirror = 255;
        m.worldFTileMirrorAt = c.side;
        Frame();
        EXPECT_TRUE(Near(PixelAt(160, 100), c.centre, 0)) << c.side;
        EXPECT_TRUE(Near(PixelAt(c.probeX, c.probeY), c.probe, 0)) << c.side;
        EXPECT_TRUE(Near(PixelAt(120, 100), red, 0)) << c.side;  // the strips stay as they are
    }
}

TEST_F(WorldFrameReal, MirrorWithOpacityAboveAByteAndWhiteKeptTransparent) {
    // A white strip is transparent in the copy: the object shows through.
    Add({255, 255, 255}, 180, 80, 48, 40);
    WorldObject& m = Add({0, 0, 255}, 140, 80, 40, 40);
    m.worldFTileIsMirror = 255;
    m.worldFTileMirrorAt = "RIGHT";
    Frame();
    EXPECT_TRUE(Near(PixelAt(160, 100), {0, 0, 255}, 0));

    // Opacity 300 counts as 44.
    Restart();
    Add({255, 0, 0}, 180, 80, 48, 40);
    WorldObject& n = Add({0, 0, 255}, 140, 80, 40, 40);
    n.worldFTileIsMirror = 300;
    n.worldFTileMirrorAt = "RIGHT";
    Frame();
    const int r = (255 * 44 + 127) / 255, b = (255 * 211 + 127) / 255;
    EXPECT_TRUE(Near(PixelAt(160, 100), {r, 0, b}));
}

// Object sounds played into the disk-audio file: each start shows as a burst of the
// sound's samples, and bursts start no more often than the object's duration allows.
class WorldSoundReal : public ::testing::Test {
protected:
    void SetUp() override {
        output = dir.path() + "mixed.raw";
        UseDiskAudio(output);
        PfSystemStart();
        ASSERT_EQ(PfSoundStart(), 1) << SDL_GetError();
        StartRun();
        StartWorld();
    }
    void TearDown() override { PfSoundShutdown(); }
    // 16-bit stereo PCM WAV at 44.1 kHz holding `frames` frames of one value.
    static std::string Wav(int frames, int16_t value) { return WavBytes(std::vector<int16_t>(size_t(frames), value)); }
    // Frame numbers at which a burst of sound begins after silence.
    std::vector<size_t> BurstStarts() {
        PfSoundShutdown();  // closes the output file
        const std::string bytes = ReadWholeFile(output);
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        std::vector<size_t> starts;
        bool sounding = false;
        for (size_t f = 0; f + 1 < samples.size(); f += 2) {
            const bool now = samples[f] != 0;
            if (now && !sounding) starts.push_back(f / 2);
            sounding = now;
        }
        return starts;
    }

    SavedAudioDriver savedDriver;
    TempDir dir;
    std::string output;
};

TEST_F(WorldSoundReal, SoundStartsOncePerDurationWhileOnScreen) {
    const int32_t sound = PfSoundLoad(dir.write("tick.wav", Wav(441, 8000)));  // 10 ms
    ASSERT_NE(sound, 0);
    World.Objects[0].SoundIndex = sound;
    World.Objects[0].worldFTileSoundDuration = 200;
    World.Objects[0].worldFTileSoundVolume = 100;
    World.Objects[0].IsInScreen = 1;
    World.CurrentLevel = 1;
    // The engine's clock moves 20 ms a step whatever the machine's load, so when the
    // sound starts is exact; real time passes too, so the starts reach the mixer apart.
    const int32_t start = 5000000;
    PfClockSetManual(start);
    std::vector<int32_t> starts;
    for (int32_t step = 0; step <= 55; ++step) {
        PresentObject(0);
        if (starts.empty() || World.Objects[0].SoundStartTime != starts.back())
            starts.push_back(World.Objects[0].SoundStartTime);
        PfClockAdvanceManual(20);
        SDL_Delay(20);
    }
    PfClockSetReal();
    // At once (a fresh record's start time lies far in the past), then at the first step
    // strictly more than 200 ms after the last start.
    const std::vector<int32_t> expected = {start, start + 220, start + 440, start + 660, start + 880, start + 1100};
    EXPECT_EQ(starts, expected);
    SDL_Delay(100);
    // Each start is a burst of its own in the mixed sound.
    const std::vector<size_t> bursts = BurstStarts();
    EXPECT_GE(bursts.size(), 4u);
    EXPECT_LE(bursts.size(), expected.size());
    for (size_t k = 1; k < bursts.size(); ++k) EXPECT_GE(bursts[k] - bursts[k - 1], 2048u) << k;
}

TEST_F(WorldSoundReal, NoSoundInLevelsFromOneThousandOrOffScreen) {
    const int32_t sound = PfSoundLoad(dir.write("tick.wav", Wav(441, 8000)));
    ASSERT_NE(sound, 0);
    World.Objects[0].SoundIndex = sound;
    World.Objects[0].worldFTileSoundDuration = 50;
    World.Objects[0].IsInScreen = 1;
    World.CurrentLevel = 1000;
    for (int k = 0; k < 30; ++k) {
        PresentObject(0);
        SDL_Delay(5);
    }
    World.CurrentLevel = 1;
    World.Objects[0].IsInScreen = 0;
    for (int k = 0; k < 30; ++k) {
        PresentObject(0);
        SDL_Delay(5);
    }
    EXPECT_EQ(World.Objects[0].SoundStartTime, 0);
    SDL_Delay(50);
    EXPECT_TRUE(BurstStarts().empty());
}

}  // namespace
