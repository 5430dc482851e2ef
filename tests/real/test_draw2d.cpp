// 2D drawing on the real SDL backend: text, boxes and pixels read back from the screen.
#include "headless.h"
#include "headless_checks.h"
#include "pf_draw2d.h"
#include "pf_graphics.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Draws text, boxes, single pixels and sprites onto one small headless screen, then reads the
// pixels back and checks their exact colours and extents. The screen is opened once for the suite,
// and the fixture's set-up gives each test a black canvas with 2D drawing begun. Each test draws,
// calls Pf2DEnd, and only then reads the screen or a pixel. Drawn reduces a read-back screen to
// the bounds of what changed.
constexpr int kW = 320;
constexpr int kH = 200;
constexpr uint32_t kBlack = 0xFF000000u;

// Alpha is always 255, so results compare directly with whole pixels read back; each channel must
// be 0 to 255, since nothing is masked.
uint32_t Argb(int r, int g, int b) { return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }
int R(uint32_t p) { return int((p >> 16) & 255); }
int G(uint32_t p) { return int((p >> 8) & 255); }
int B(uint32_t p) { return int(p & 255); }

std::vector<uint32_t> Screen() { return ReadScreen(kW, kH); }

// The smallest rectangle holding every pixel that differs from the background,
// as x0, y0, x1, y1 (exclusive); all -1 when nothing was drawn.
struct Box {
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
// A single differing pixel at (3, 4) gives 3, 4, 4, 5, so x1 - x0 is the width. The buffer must
// hold kW x kH pixels, row by row.
Box Drawn(const std::vector<uint32_t>& px, uint32_t background) {
    Box b;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (px[size_t(y) * kW + x] == background) continue;
            if (b.x0 < 0 || x < b.x0) b.x0 = x;
            if (b.y0 < 0 || y < b.y0) b.y0 = y;
            b.x1 = std::max(b.x1, x + 1);
            b.y1 = std::max(b.y1, y + 1);
        }
    return b;
}

class Draw2D : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartHeadlessScreen(kW, kH); }
    static void TearDownTestSuite() { StopHeadlessScreen(); }
    // The suite shares one screen, so whatever an earlier test drew, or its text transparency, is
    // reset here.
    void SetUp() override {
        ASSERT_TRUE(PfScreenIsOpen());
        PfBeginScene();
        PfClear(0, 0, 0);
        PfTextTransparent(1);
        Pf2DBegin();
    }
};

TEST_F(Draw2D, TextAppearsInItsColourInsideItsLine) {
    const int line = PfTextLineHeight();
    EXPECT_GE(line, 12);
    EXPECT_LE(line, 14);
    const struct { int r, g, b; } colours[] = {{255, 0, 0}, {0, 200, 0}, {255, 255, 255}};
    for (const auto& c : colours) {
        PfClear(0, 0, 0);
        PfDrawText(10, 20, "W#", c.r, c.g, c.b);
        Pf2DEnd();
        const std::vector<uint32_t> px = Screen();
        const Box b = Drawn(px, kBlack);
        // Also stops the test when nothing was drawn, as x0 is then -1.
        ASSERT_GE(b.x0, 10);
        EXPECT_GE(b.y0, 20);
        EXPECT_LE(b.x1, 10 + 2 * 8);
        EXPECT_LE(b.y1, 20 + line);
        EXPECT_GT(b.x1 - b.x0, 8);  // two characters side by side
        // Every drawn pixel is the colour at some coverage; the strongest are the colour itself.
        int full = 0;
        for (uint32_t p : px) {
            if (p == kBlack) continue;
            // Coverage is taken from the strongest channel: for the colour 0, 200, 0 a pixel with
            // green 100 gives k = 0.5. The other channels must then scale alike, within 2 for
            // rounding.
            const double k = double(std::max({R(p), G(p), B(p)})) / std::max({c.r, c.g, c.b});
            EXPECT_NEAR(R(p), c.r * k, 2);
            EXPECT_NEAR(G(p), c.g * k, 2);
            EXPECT_NEAR(B(p), c.b * k, 2);
            if (p == Argb(c.r, c.g, c.b)) ++full;
        }
        EXPECT_GT(full, 5);
    }
}

TEST_F(Draw2D, ControlCodesDrawNothingAndTakeNoRoom) {
    // The explicit length keeps the zero byte in the string; without it the text would end there.
    PfDrawText(10, 10, std::string("\x01\x1f\x7f\x00", 4), 255, 255, 255);
    Pf2DEnd();
    EXPECT_EQ(Drawn(Screen(), kBlack).x0, -1);

    // No clear is needed first, because the check above found the screen still black.
    PfDrawText(10, 10, "AB", 255, 255, 255);
    Pf2DEnd();
    const std::vector<uint32_t> plain = Screen();
    PfClear(0, 0, 0);
    // The literal is split before B because a hex escape would otherwise take B as a further
    // digit. The length 5 counts A, three control codes and B.
    PfDrawText(10, 10,
               std::string("A\x01\x00\x1b"
                           "B",
                           5),
               255, 255, 255);
    Pf2DEnd();
    EXPECT_EQ(Screen(), plain);

    // Latin-1 letters above 127 have glyphs.
    PfClear(0, 0, 0);
    PfDrawText(10, 10, "\xE9\xC4", 255, 255, 255);
    Pf2DEnd();
    EXPECT_NE(Drawn(Screen(), kBlack).x0, -1);
}

TEST_F(Draw2D, TextOnBlackOnlyWhenTransparencyIsOff) {
    const int line = PfTextLineHeight();
    PfClear(255, 255, 255);
    PfTextTransparent(0);
    PfDrawText(10, 10, "ab", 0, 0, 255);
    Pf2DEnd();
    // Measured against white, the bounds are those of the black cells behind the letters, so they
    // start exactly at 10, 10 and span the full line height.
    const Box b = Drawn(Screen(), Argb(255, 255, 255));
    EXPECT_EQ(b.x0, 10);
    EXPECT_EQ(b.y0, 10);
    EXPECT_EQ(b.y1, 10 + line);
    EXPECT_GT(b.x1, 18);
    EXPECT_EQ(PixelAt(10, 10), kBlack);
    EXPECT_EQ(PixelAt(10, 10 + line - 1), kBlack);

    PfClear(255, 255, 255);
    PfTextTransparent(1);
    PfDrawText(10, 10, "ab", 0, 0, 255);
    Pf2DEnd();
    EXPECT_EQ(PixelAt(10, 10), Argb(255, 255, 255));
    EXPECT_EQ(PixelAt(10, 10 + line - 1), Argb(255, 255, 255));
}

TEST_F(Draw2D, BoxesFilledAndOutlinedAndSinglePixels) {
    PfDrawBox(5, 5, 10, 4, 255, 0, 0, 1);
    PfDrawBox(30, 5, 10, 4, 0, 255, 0, 0);
    PfDrawPixel(100, 100, 1, 2, 3);
    PfDrawBox(-5, -5, 10, 10, 0, 0, 255, 1);    // partly off the screen
    PfDrawBox(kW - 2, 50, 5, 5, 0, 0, 255, 0);  // outline partly off the screen
    // Zero and negative sizes must draw nothing, filled or outlined; a stray yellow pixel would
    // raise the count of other colours below.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 5}, {5, -3}}) {
        PfDrawBox(200, 150, w, h, 255, 255, 0, 1);
        PfDrawBox(200, 150, w, h, 255, 255, 0, 0);
    }
    // Position plus size is 4000000000, beyond a signed 32-bit integer, so clipping must not rely
    // on a plain int sum.
    PfDrawBox(2000000000, 2000000000, 2000000000, 2000000000, 255, 255, 0, 1);
    PfDrawPixel(-1, 5, 255, 255, 0);
    PfDrawPixel(kW, 5, 255, 255, 0);
    Pf2DEnd();

    const std::vector<uint32_t> px = Screen();
    auto at = [&](int x, int y) { return px[size_t(y) * kW + x]; };
    int red = 0, green = 0, other = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t p = at(x, y);
            if (p == Argb(255, 0, 0)) {
                ++red;
                EXPECT_TRUE(x >= 5 && x < 15 && y >= 5 && y < 9) << x << "," << y;
            } else if (p == Argb(0, 255, 0)) {
                ++green;
                const bool edge = (y == 5 || y == 8 || x == 30 || x == 39);
                EXPECT_TRUE(x >= 30 && x < 40 && y >= 5 && y < 9 && edge) << x << "," << y;
            } else if (p != kBlack) {
                ++other;
            }
        }
    EXPECT_EQ(red, 40);
    EXPECT_EQ(green, 2 * 10 + 2 * 2);
    EXPECT_EQ(at(100, 100), Argb(1, 2, 3));
    EXPECT_EQ(at(0, 0), Argb(0, 0, 255));
    EXPECT_EQ(at(4, 4), Argb(0, 0, 255));
    EXPECT_EQ(at(kW - 2, 50), Argb(0, 0, 255));
    EXPECT_EQ(at(kW - 2, 51), Argb(0, 0, 255));
    EXPECT_EQ(at(kW - 1, 51), kBlack);
    // The blue box shows columns and rows 0 to 4, 25 pixels. The outline shows only columns 318
    // and 319: two pixels on top, two at the bottom and three down the left side, 7 in all.
    EXPECT_EQ(other, 1 + 25 + 7);  // the pixel, the blue box and what shows of the outline
}

// 2D drawing keeps its own blending and keeps order with the sprites around it.
TEST_F(Draw2D, LeavesSpriteBlendingAloneAndKeepsDrawingOrder) {
    TempDir dir;
    const std::string path = dir.path() + "blue.png";
    ASSERT_TRUE(SaveSolidImage(path, 4, 4, 0xFF000064u));
    const int32_t sprite = PfSpriteCreate(PfImageLoad(path));
    ASSERT_NE(sprite, 0);

    PfClear(0, 0, 0);
    // Set once before the 2D calls, so the sprites add up only if the box, text and pixel drawing
    // leave this blending in force.
    PfSetBlend(2, 2);
    PfDrawBox(0, 0, 10, 10, 100, 0, 0, 1);
    PfDrawText(0, 20, "X", 255, 255, 255);
    PfSpriteDraw(sprite, 2, 2, 10);  // additive on top of the box
    PfDrawPixel(3, 3, 0, 255, 0);    // 2D again, over the sprite
    PfSpriteDraw(sprite, 20, 2, 10);
    PfSpriteDraw(sprite, 20, 2, 10);  // twice additive: 200 blue
    Pf2DEnd();
    EXPECT_EQ(PixelAt(0, 0), Argb(100, 0, 0));
    // Red 100 from the box plus blue 100 from the sprite, which shows the box was drawn first and
    // the sprite added to it.
    EXPECT_EQ(PixelAt(2, 2), Argb(100, 0, 100));
    // Pure green means the pixel replaced what lay beneath; added to it, the result would be 100,
    // 255, 100.
    EXPECT_EQ(PixelAt(3, 3), Argb(0, 255, 0));
    EXPECT_EQ(PixelAt(21, 3), Argb(0, 0, 200));
    PfSpriteFree(sprite);
}

}  // namespace
