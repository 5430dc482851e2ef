// The recording double behaves the way engine logic tests rely on.
#include "double/pf_double.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DoubleTest : ::testing::Test {
    void SetUp() override { PfDoubleReset(); }
    TempDir dir;
};

// Most significant byte first, as PNG stores numbers: 300 becomes 00 00 01 2C. The brace list
// keeps zero bytes, which a C string would end at.
std::string Be32(uint32_t u) { return {char(u >> 24), char((u >> 16) & 255), char((u >> 8) & 255), char(u & 255)}; }

// Stops after the 13 bytes of IHDR data, with no checksum or pixels: 29 bytes, the width at offset
// 16 and the height at 20. The explicit length 5 keeps the trailing zero bytes.
std::string PngHeader(uint32_t w, uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           std::string("\x08\x06\0\0\0", 5);
}

TEST_F(DoubleTest, ClockMovesOnlyByScriptSleepAndTimedFlips) {
    EXPECT_EQ(PfClock(), 0);
    PfDoubleSetClock(INT32_MAX - 5);
    PfSleep(10);  // wraps like the real 32-bit clock
    EXPECT_EQ(PfClock(), INT32_MIN + 4);
    // The clock is now a negative number, so a plain greater-than would call it earlier;
    // ClockLater must hold across the wrap.
    EXPECT_TRUE(ClockLater(PfClock(), INT32_MAX - 5));
    PfDoubleAdvanceClock(-4);
    EXPECT_EQ(PfClock(), INT32_MIN);

    PfDoubleSetClock(100);
    PfFlip(1);
    EXPECT_EQ(PfClock(), 100);
    // Until a flip time is set a flip costs nothing. The two flips below, with different
    // arguments, add 16 together and not 32.
    PfDoubleSetFlipTime(16);
    PfFlip(0);
    PfFlip(1);
    EXPECT_EQ(PfClock(), 116);

    auto sleeps = PfDoubleCalls("Sleep");
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0].a, 10);
    EXPECT_EQ(PfDoubleCount("Flip"), 3u);
}

TEST_F(DoubleTest, ScriptedKeysTakeEffectAtTheNextKeyboardRead) {
    const int32_t esc = 0x01;
    PfKeyboardStart();
    PfDoubleSetKey(esc, true);
    EXPECT_EQ(PfKeyHeld(esc), 0);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyHeld(esc), 1);
    EXPECT_EQ(PfKeyReleased(esc), 0);  // down: marks it

    PfDoubleSetKey(esc, false);
    EXPECT_EQ(PfKeyReleased(esc), 0);  // not read yet, still down
    PfKeyboardRead();
    EXPECT_EQ(PfKeyHeld(esc), 0);
    // A release is reported once: the query while the key was down armed it, this one uses it up,
    // and the next gives 0.
    EXPECT_EQ(PfKeyReleased(esc), 1);
    EXPECT_EQ(PfKeyReleased(esc), 0);

    PfDoubleSetKey(esc, true);
    // Without focus a read sees the key as up, yet the script still holds it, so it is down again
    // at the first read after focus returns.
    PfDoubleSetFocus(false);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyHeld(esc), 0);
    PfDoubleSetFocus(true);
    PfKeyboardRead();
    EXPECT_EQ(PfKeyHeld(esc), 1);

    PfDoubleSetKey(300, true);  // ignored, never out of bounds
    PfDoubleReset();
    EXPECT_EQ(PfKeyHeld(esc), 0);
}

TEST_F(DoubleTest, MouseAndJoystickAreSampledByTheirReads) {
    PfDoubleSetMouse(5000, -3);
    PfDoubleSetJoystick(true, 1000, -1, {9, 10});
    EXPECT_EQ(PfJoystickStart(), 1);
    EXPECT_EQ(PfMouseX(), 0);
    EXPECT_EQ(PfJoyButton(9), 0);
    // The open screen gives the mouse its limits: 5000 is held to 799, the last column of 800, and
    // -3 to 0.
    ASSERT_EQ(PfOpenScreen(800, 600, 32, "T"), 1);
    PfMouseRead();
    PfJoystickRead();
    EXPECT_EQ(PfMouseX(), 799);
    EXPECT_EQ(PfMouseY(), 0);
    // An axis gives only its direction, so 1000 reads as 1.
    EXPECT_EQ(PfJoyAxisX(), 1);
    EXPECT_EQ(PfJoyAxisY(), -1);
    EXPECT_EQ(PfJoyButton(10), 1);
    EXPECT_EQ(PfJoyButton(1), 0);

    // The axes and button 10 are still scripted as active, but a joystick that is not present
    // reads as idle.
    PfDoubleSetJoystick(false, 1, 1, {10});
    PfJoystickRead();
    EXPECT_EQ(PfJoyAxisX(), 0);
    EXPECT_EQ(PfJoyButton(10), 0);
}

TEST_F(DoubleTest, TurnAccumulatesAndSetsCornersClockwiseAboutTheCentre) {
    int32_t image = PfImageLoad(dir.write("a.bmp", BmpHeader(40, 20)));
    int32_t sprite = PfSpriteCreate(image);
    ASSERT_NE(sprite, 0);
    PfDoubleSprite s = PfDoubleSpriteState(sprite);
    // Four x, y pairs, clockwise from the top-left corner, with y growing downwards.
    const float upright[8] = {0, 0, 40, 0, 40, 20, 0, 20};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(s.corners[i], upright[i]);

    PfSpriteTurn(sprite, 45.0f);
    PfSpriteTurn(sprite, 45.0f);
    s = PfDoubleSpriteState(sprite);
    EXPECT_FLOAT_EQ(s.angle, 90.0f);
    // A quarter turn clockwise: the top edge runs down the right-hand side.
    const float quarter[8] = {30, -10, 30, 30, 10, 30, 10, -10};
    // The centre is (20, 10), so the top-left corner lies at (-20, -10) from it; a clockwise
    // quarter turn makes that (10, -20), which is the point (30, -10). The tolerance allows for
    // rounding in the rotation.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(s.corners[i], quarter[i], 1e-4) << i;

    // A zoom makes it upright again but keeps the angle for the next turn.
    PfSpriteZoom(sprite, 10, 10);
    s = PfDoubleSpriteState(sprite);
    EXPECT_FLOAT_EQ(s.corners[2], 10.0f);
    EXPECT_FLOAT_EQ(s.corners[3], 0.0f);
    // The kept 90 degrees and these 90 make 180. Had the zoom dropped the angle, the top-left
    // corner would land at (10, 0) instead of (10, 10).
    PfSpriteTurn(sprite, 90.0f);
    s = PfDoubleSpriteState(sprite);
    EXPECT_NEAR(s.corners[0], 10.0f, 1e-4);  // upside down: top-left at bottom-right
    EXPECT_NEAR(s.corners[1], 10.0f, 1e-4);
}

TEST_F(DoubleTest, DrawIsRecordedOnlyForALiveSpriteWithALiveImage) {
    int32_t image = PfImageLoad(dir.write("a.png", PngHeader(8, 8)));
    int32_t sprite = PfSpriteCreate(image);
    PfSpriteDraw(sprite, 3, 4, -10);
    PfSpriteDraw(image, 0, 0, 255);  // an image handle is not a sprite
    PfSpriteDraw(0, 0, 0, 255);
    auto draws = PfDoubleCalls("SpriteDraw");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, sprite);
    EXPECT_EQ(draws[0].b, 3);
    EXPECT_EQ(draws[0].c, 4);
    // The fourth argument is recorded as its low eight bits: -10 becomes 256 - 10 = 246.
    EXPECT_EQ(draws[0].d, 246);

    PfImageFree(image);
    // Freeing the image leaves the sprite's handle valid, but drawing it no longer adds a record.
    EXPECT_EQ(PfSpriteValid(sprite), 1);
    PfSpriteDraw(sprite, 3, 4, 255);
    EXPECT_EQ(PfDoubleCount("SpriteDraw"), 1u);
}

TEST_F(DoubleTest, ImageSizeComesFromTheFileHeader) {
    struct Case {
        const char* name;
        std::string bytes;
        int32_t width, height;  // 0: does not load
    };
    // A negative BMP height means rows stored top down, so -32 counts as 32. The JPEG and TIFF
    // samples hold no size and load as 1 by 1. The short PNG ends at byte 20, just before its
    // height. The last two sizes have no positive 32-bit value.
    const Case cases[] = {
        {"big.png", PngHeader(300, 200), 300, 200},
        {"topdown.bmp", BmpHeader(64, -32), 64, 32},
        {"photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(20, '\0'), 1, 1},
        {"scan.tif", std::string("II*\0", 4) + std::string(20, '\0'), 1, 1},
        {"pic.TGA",
         std::string("\0\0\x02", 3) + std::string(9, '\0') + std::string("\x05\0\x03\0", 4) + std::string(4, '\0'), 5,
         3},
        {"empty.png", "", 0, 0},
        {"garbage.png", "hello, world, not an image", 0, 0},
        {"short.png", PngHeader(300, 200).substr(0, 20), 0, 0},
        {"zero.bmp", BmpHeader(0, 10), 0, 0},
        {"huge.png", PngHeader(0x80000000u, 1), 0, 0},
        {"minheight.bmp", BmpHeader(4, INT32_MIN), 0, 0},
    };
    for (const Case& c : cases) {
        int32_t image = PfImageLoad(dir.write(c.name, c.bytes));
        // A failed load gives handle 0, whose width and height read as 0, so good and bad files go
        // through the same checks.
        EXPECT_EQ(PfImageWidth(image), c.width) << c.name;
        EXPECT_EQ(PfImageHeight(image), c.height) << c.name;
        EXPECT_EQ(image != 0, c.width != 0) << c.name;
    }
    EXPECT_EQ(PfImageLoad(dir.path() + "missing.png"), 0);
    EXPECT_EQ(PfImageLoad(dir.path()), 0);

    EXPECT_EQ(PfImageFromScreen(0, 0, 0, 10), 0);
    // A start left of the screen does not trim the copy: it keeps the full width of 30.
    int32_t copy = PfImageFromScreen(-5, 0, 30, 20);
    EXPECT_EQ(PfImageWidth(copy), 30);
    EXPECT_EQ(PfImageHeight(copy), 20);
}

TEST_F(DoubleTest, SoundStateWithoutASoundService) {
    EXPECT_EQ(PfSoundLoad(dir.write("empty.ogg", "")), 0);
    int32_t sound = PfSoundLoad(dir.write("s.ogg", "OggS"));
    ASSERT_NE(sound, 0);
    PfSoundVolume(sound, 250);
    PfSoundPlay(sound, 1);
    // This is a snapshot, so it has to be fetched again after the later calls. Volume is held to 0
    // through 100: 250 gives 100 and -3 gives 0.
    PfDoubleSound s = PfDoubleSoundState(sound);
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(s.looped);
    EXPECT_EQ(s.volume, 100);
    PfSoundVolume(sound, -3);
    PfSoundStop(sound);
    s = PfDoubleSoundState(sound);
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(s.volume, 0);

    PfSoundFree(sound);
    PfSoundPlay(sound, 0);  // a released handle does nothing
    EXPECT_EQ(PfDoubleCount("SoundPlay"), 1u);
    EXPECT_EQ(PfDoubleLiveSounds(), 0);
}

TEST_F(DoubleTest, DesktopScreenAndMessageBox) {
    int32_t w = 0, h = 0, d = 0;
    PfDesktopQuery(&w, &h, &d);
    // Packs both sizes into one number, so a single check covers the pair: 1024 by 768 is
    // 10240768.
    EXPECT_EQ(w * 10000 + h, 1024 * 10000 + 768);
    EXPECT_EQ(d, 32);
    PfSetDesktopOverride(1920, 1080);
    PfDesktopQuery(&w, &h, &d);
    EXPECT_EQ(w * 10000 + h, 1920 * 10000 + 1080);

    PfDoubleSetScreenOpenFails(true);
    EXPECT_EQ(PfOpenScreen(w, h, d, "T"), 0);
    EXPECT_EQ(PfScreenIsOpen(), 0);

    PfMessageBox("TITLE", "text");
    ASSERT_EQ(PfDoubleCount("MessageBox"), 1u);
    // The message box must be the newest entry in the log, its title and text joined by a line
    // break.
    EXPECT_EQ(g_PfCalls.back().text, "TITLE\ntext");
    PfDateTime t = PfLocalTime();
    // The local time is fixed at 5 March 2024, 07:08:09, so results that depend on the date can be
    // repeated.
    EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20240305);
    EXPECT_EQ(t.hour * 10000 + t.minute * 100 + t.second, 70809);

    // The reset also undoes the desktop override, although that was set through a Pf call and not
    // a PfDouble one.
    PfDoubleReset();
    PfDesktopQuery(&w, &h, &d);
    EXPECT_EQ(w, 1024);
    EXPECT_TRUE(g_PfCalls.empty());
}

}  // namespace
