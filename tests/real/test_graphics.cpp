// Screen, images and 3D sprites on the real SDL backend, drawn headless and read back.
#include "headless.h"
#include "headless_checks.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "pf_testhooks.h"
#include "sdl/pf_sdl_internal.h"
#include "test_support.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 200;

uint32_t Argb(int a, int r, int g, int b) {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
int A(uint32_t p) { return int(p >> 24); }
int R(uint32_t p) { return int((p >> 16) & 255); }
int G(uint32_t p) { return int((p >> 8) & 255); }
int B(uint32_t p) { return int(p & 255); }

// Writes a w x h image, its pixels given as 0xAARRGGBB, in the format its name ends with.
std::string WriteImage(const TempDir& dir, const std::string& name, int w, int h,
                       const std::function<uint32_t(int, int)>& pixel) {
    const std::string path = dir.path() + name;
    EXPECT_TRUE(SaveImage(path, w, h, pixel)) << name;
    return path;
}

std::string SolidImage(const TempDir& dir, const std::string& name, int w, int h, uint32_t colour) {
    return WriteImage(dir, name, w, h, [colour](int, int) { return colour; });
}

class Graphics : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PfSetDesktopOverride(kW, kH);
        PfSpritesStart();
        PfSprites3DStart();
        int32_t w = 0, h = 0, d = 0;
        PfDesktopQuery(&w, &h, &d);
        PfOpenScreen(w, h, d, "TESSARA TEST");
    }
    static void TearDownTestSuite() { StopHeadlessScreen(); }
    void SetUp() override {
        ASSERT_TRUE(PfScreenIsOpen());
        PfBeginScene();
        PfSetFiltering(0);
        PfClear(0, 0, 0);
    }
    // Loads an image and makes a sprite of it, failing the test if either fails.
    int32_t Sprite(const std::string& path, int32_t* imageOut = nullptr) {
        const int32_t image = PfImageLoad(path);
        EXPECT_NE(image, 0) << path;
        if (imageOut) *imageOut = image;
        const int32_t sprite = PfSpriteCreate(image);
        EXPECT_NE(sprite, 0) << path;
        return sprite;
    }
    TempDir dir;
};

TEST_F(Graphics, OpensAtTheOverrideSizeWithAnOpaqueBackBuffer) {
    int32_t w = 0, h = 0, d = 0;
    PfDesktopQuery(&w, &h, &d);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_EQ(d, 32);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(PfSdlWindow(), &ww, &wh);
    EXPECT_EQ(ww, kW);
    EXPECT_EQ(wh, kH);

    PfClear(1, 2, 3);
    std::vector<uint32_t> px;
    ASSERT_TRUE(PfReadPixels(0, 0, kW, kH, px));
    ASSERT_EQ(px.size(), size_t(kW * kH));
    for (uint32_t p : px) ASSERT_EQ(p, Argb(255, 1, 2, 3));
}

TEST_F(Graphics, SpriteLandsAtItsPlaceAndSizeWithTheLowBitsOfOpacity) {
    const int32_t sprite = Sprite(SolidImage(dir, "red.png", 4, 4, Argb(255, 255, 0, 0)));
    PfSpriteZoom(sprite, 8, 6);
    const struct {
        int32_t opacity;
        int alpha;
    } cases[] = {{255, 255}, {128, 128}, {-10, 246}, {300, 44}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        PfClear(0, 0, 0);
        PfSpriteDraw(sprite, 10, 20, c.opacity);
        for (auto [x, y] : {std::pair{10, 20}, {17, 20}, {10, 25}, {17, 25}}) {
            const uint32_t p = PixelAt(x, y);
            EXPECT_NEAR(R(p), c.alpha, 1) << x << "," << y;
            EXPECT_EQ(G(p), 0);
            EXPECT_EQ(A(p), 255);
        }
        for (auto [x, y] : {std::pair{9, 20}, {18, 20}, {10, 19}, {10, 26}})
            EXPECT_EQ(PixelAt(x, y), Argb(255, 0, 0, 0));
    }
}

TEST_F(Graphics, BlendFactorsCombineSourceAndDestinationAsNumbered) {
    const int32_t sprite = Sprite(SolidImage(dir, "src.png", 2, 2, Argb(255, 200, 50, 0)));
    const double a = 128 / 255.0;
    const double S[3] = {200, 50, 0}, D[3] = {100, 100, 100};
    using Mix = std::function<double(double s, double d)>;
    const struct {
        int src, dst;
        Mix mix;
    } cases[] = {
        {5, 6, [&](double s, double d) { return s * a + d * (1 - a); }},
        {2, 2, [](double s, double d) { return s + d; }},
        {2, 1, [](double s, double) { return s; }},
        {1, 2, [](double, double d) { return d; }},
        {1, 1, [](double, double) { return 0.0; }},
        {3, 4, [](double s, double d) { return s * s / 255 + d * (255 - s) / 255; }},
        {9, 1, [](double s, double d) { return s * d / 255; }},
        {2, 10, [](double s, double d) { return s + d * (255 - d) / 255; }},
        // The back buffer is opaque: destination alpha is 1, saturated source alpha 0.
        {7, 1, [](double s, double) { return s; }},
        {8, 2, [](double, double d) { return d; }},
        {11, 2, [](double, double d) { return d; }},
        // The paired factors override the other one.
        {12, 1, [&](double s, double d) { return s * a + d * (1 - a); }},
        {13, 2, [&](double s, double d) { return s * (1 - a) + d * a; }},
        {2, 13, [&](double s, double d) { return s * (1 - a) + d * a; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.src) + "x" + std::to_string(c.dst));
        PfClear(100, 100, 100);
        PfSetBlend(c.src, c.dst);
        PfSpriteDraw(sprite, 0, 0, 128);
        const uint32_t p = PixelAt(1, 1);
        const int got[3] = {R(p), G(p), B(p)};
        for (int i = 0; i < 3; ++i) {
            const double want = std::min(255.0, std::max(0.0, c.mix(S[i], D[i])));
            EXPECT_NEAR(got[i], want, 2.0) << "channel " << i;
        }
        EXPECT_EQ(A(p), 255);
    }

    // Factors outside 1..13 leave the blending as it was; beginning a scene resets it.
    PfSetBlend(2, 2);
    PfSetBlend(0, 6);
    PfSetBlend(5, 14);
    PfClear(100, 100, 100);
    PfSpriteDraw(sprite, 0, 0, 128);
    EXPECT_EQ(PixelAt(1, 1), Argb(255, 255, 150, 100));
    PfBeginScene();
    PfClear(100, 100, 100);
    PfSpriteDraw(sprite, 0, 0, 255);
    EXPECT_EQ(PixelAt(1, 1), Argb(255, 200, 50, 0));
}

// A frame that clears may be drawn straight into the window rather than the back buffer.
// The two rasterise upside down to each other, so ties (a pixel centre sampling exactly
// between two texels when 16 texels cover 20 pixels, an edge through pixel centres) could
// be broken the other way; made in the middle of the frame or not, such sprites must look
// the same to the last pixel either way.
TEST_F(Graphics, PictureDrawnStraightIntoTheWindowMatchesTheBackBuffer) {
    const std::string checks = WriteImage(dir, "checks.png", 16, 16, [](int x, int y) {
        return (x + y) % 2 ? Argb(255, 250, 20, 20) : Argb(255, 20, 20, 250);
    });
    auto frame = [&](int32_t kept) {
        PfSetPictureKept(kept);
        PfBeginScene();
        PfClear(0, 0, 0);
        std::vector<int32_t> sprites;
        auto draw = [&](int32_t w, int32_t h, int32_t x, int32_t y, float turn) {
            sprites.push_back(Sprite(checks));
            PfSpriteZoom(sprites.back(), w, h);
            if (turn != 0.0f) PfSpriteTurn(sprites.back(), turn);
            PfSpriteDraw(sprites.back(), x, y, 255);
        };
        draw(32, 32, 10, 10, 0.0f);    // twice the size: no ties
        draw(20, 20, 60, 10, 0.0f);    // 16 onto 20: ties on whole rows and columns
        draw(20, 24, 100, 10, 90.0f);  // the same a quarter turn round
        draw(21, 21, 140, 10, 0.0f);   // odd size: no ties; then ties made mid-frame
        PfSpriteSetCorners(sprites.back(), 0.5f, 0.5f, 20.5f, 0.5f, 20.5f, 20.5f, 0.5f, 20.5f);
        PfSpriteDraw(sprites.back(), 180, 10, 255);
        PfEndScene();
        std::vector<uint32_t> px;
        EXPECT_TRUE(PfReadPixels(0, 0, kW, kH, px));
        PfFlip(0);
        for (int32_t sprite : sprites) PfSpriteFree(sprite);
        return px;
    };
    const std::vector<uint32_t> kept = frame(1);
    const std::vector<uint32_t> straight = frame(0);
    ASSERT_EQ(kept.size(), straight.size());
    size_t differing = 0;
    for (size_t i = 0; i < kept.size(); ++i) differing += kept[i] != straight[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(kept[static_cast<size_t>(10 * kW + 10)] & 0xFFFFFFu, 0x1414FAu);  // something was drawn
    PfSetPictureKept(1);
}

TEST_F(Graphics, TurnedSpriteAndFreeCorners) {
    // Left half red, right half blue.
    const int32_t sprite = Sprite(WriteImage(
        dir, "halves.png", 4, 2, [](int x, int) { return x < 2 ? Argb(255, 255, 0, 0) : Argb(255, 0, 0, 255); }));
    const uint32_t red = Argb(255, 255, 0, 0), blue = Argb(255, 0, 0, 255), black = Argb(255, 0, 0, 0);

    // A quarter turn clockwise about the centre (2, 1): the 4 x 2 image stands on
    // x 1..3, y -1..3 with its left (red) half on top.
    PfSpriteTurn(sprite, 90.0f);
    PfSpriteDraw(sprite, 20, 20, 255);
    EXPECT_EQ(PixelAt(21, 19), red);
    EXPECT_EQ(PixelAt(22, 20), red);
    EXPECT_EQ(PixelAt(21, 21), blue);
    EXPECT_EQ(PixelAt(22, 22), blue);
    for (auto [x, y] : {std::pair{20, 20}, {23, 21}, {21, 18}, {21, 23}})
        EXPECT_EQ(PixelAt(x, y), black) << x << "," << y;

    // Zoom sets the corners upright again but keeps the angle for the next turn.
    PfClear(0, 0, 0);
    PfSpriteZoom(sprite, 4, 2);
    PfSpriteDraw(sprite, 20, 20, 255);
    EXPECT_EQ(PixelAt(20, 20), red);
    EXPECT_EQ(PixelAt(23, 21), blue);
    PfClear(0, 0, 0);
    PfSpriteTurn(sprite, 90.0f);  // 180 degrees in all: upside down, red on the right
    PfSpriteDraw(sprite, 20, 20, 255);
    EXPECT_EQ(PixelAt(20, 20), blue);
    EXPECT_EQ(PixelAt(23, 21), red);

    // Free corners: mirrored left to right and doubled.
    PfClear(0, 0, 0);
    PfSpriteSetCorners(sprite, 8, 0, 0, 0, 0, 4, 8, 4);
    PfSpriteDraw(sprite, 40, 40, 255);
    EXPECT_EQ(PixelAt(40, 40), blue);
    EXPECT_EQ(PixelAt(43, 43), blue);
    EXPECT_EQ(PixelAt(44, 40), red);
    EXPECT_EQ(PixelAt(47, 43), red);
    EXPECT_EQ(PixelAt(48, 40), black);
    EXPECT_EQ(PixelAt(40, 44), black);

    // Corners that are not numbers draw nothing rather than garbage.
    PfClear(0, 0, 0);
    PfSpriteSetCorners(sprite, 0, 0, NAN, 0, INFINITY, 4, 0, 4);
    PfSpriteDraw(sprite, 40, 40, 255);
    EXPECT_EQ(PixelAt(40, 40), black);
}

TEST_F(Graphics, TransparentColourCountsForSpritesMadeAfterwards) {
    const std::string path = WriteImage(
        dir, "key.png", 2, 1, [](int x, int) { return x == 0 ? Argb(255, 255, 255, 255) : Argb(255, 255, 0, 0); });
    int32_t image = 0;
    const int32_t before = Sprite(path, &image);
    PfImageSetTransparent(image, 255, 255, 255);
    const int32_t after = PfSpriteCreate(image);
    const int32_t other = Sprite(path);  // a second handle of the same file has no key

    PfClear(0, 255, 0);
    PfSpriteDraw(after, 0, 0, 255);
    PfSpriteDraw(before, 0, 2, 255);
    PfSpriteDraw(other, 0, 4, 255);
    PfSetBlend(2, 2);  // a transparent texel adds nothing either
    PfSpriteDraw(after, 0, 6, 255);
    EXPECT_EQ(PixelAt(0, 0), Argb(255, 0, 255, 0));
    EXPECT_EQ(PixelAt(1, 0), Argb(255, 255, 0, 0));
    EXPECT_EQ(PixelAt(0, 2), Argb(255, 255, 255, 255));
    EXPECT_EQ(PixelAt(0, 4), Argb(255, 255, 255, 255));
    EXPECT_EQ(PixelAt(0, 6), Argb(255, 0, 255, 0));
    EXPECT_EQ(PixelAt(1, 6), Argb(255, 255, 255, 0));
}

TEST_F(Graphics, ScreenCopyKeepsTheScreenPartAndIsTransparentOutside) {
    PfClear(0, 0, 255);
    const int32_t marker = Sprite(SolidImage(dir, "red.png", 4, 4, Argb(255, 255, 0, 0)));
    PfSpriteDraw(marker, kW - 4, kH - 4, 255);

    const int32_t copy = PfImageFromScreen(kW - 10, kH - 10, 20, 20);
    ASSERT_NE(copy, 0);
    EXPECT_EQ(PfImageWidth(copy), 20);
    EXPECT_EQ(PfImageHeight(copy), 20);
    const int32_t topLeft = PfImageFromScreen(-5, -5, 10, 10);
    const int32_t offScreen = PfImageFromScreen(kW + 5, 0, 10, 10);
    ASSERT_NE(topLeft, 0);
    ASSERT_NE(offScreen, 0);

    PfClear(0, 255, 0);
    PfSpriteDraw(PfSpriteCreate(copy), 0, 0, 255);
    PfSpriteDraw(PfSpriteCreate(topLeft), 100, 100, 255);
    PfSpriteDraw(PfSpriteCreate(offScreen), 200, 100, 255);
    const uint32_t blue = Argb(255, 0, 0, 255), red = Argb(255, 255, 0, 0), green = Argb(255, 0, 255, 0);
    EXPECT_EQ(PixelAt(0, 0), blue);
    EXPECT_EQ(PixelAt(5, 9), blue);
    EXPECT_EQ(PixelAt(6, 6), red);
    EXPECT_EQ(PixelAt(9, 9), red);
    EXPECT_EQ(PixelAt(10, 0), green);
    EXPECT_EQ(PixelAt(0, 10), green);
    EXPECT_EQ(PixelAt(19, 19), green);
    EXPECT_EQ(PixelAt(104, 104), green);
    EXPECT_EQ(PixelAt(105, 105), blue);
    EXPECT_EQ(PixelAt(109, 109), blue);
    EXPECT_EQ(PixelAt(205, 105), green);

    EXPECT_EQ(PfImageFromScreen(0, 0, 0, 5), 0);
    EXPECT_EQ(PfImageFromScreen(0, 0, 5, 0), 0);
    EXPECT_EQ(PfImageFromScreen(0, 0, -3, 5), 0);
    EXPECT_EQ(PfImageFromScreen(0, 0, 100000, 100000), 0);
}

TEST_F(Graphics, BilinearFilteringBlendsTexelsAndNoneDoesNot) {
    // A 2 x 1 image, black then white, stretched to 20 x 1.
    const int32_t sprite = Sprite(WriteImage(
        dir, "bw.png", 2, 1, [](int x, int) { return x == 0 ? Argb(255, 0, 0, 0) : Argb(255, 255, 255, 255); }));
    const int32_t other = Sprite(SolidImage(dir, "grey.png", 1, 1, Argb(255, 90, 90, 90)));
    PfSpriteZoom(sprite, 20, 1);
    PfSpriteDraw(sprite, 0, 0, 255);
    PfSetFiltering(1);
    PfSpriteDraw(other, 50, 50, 255);
    PfSpriteDraw(sprite, 0, 2, 255);
    PfSetFiltering(0);
    PfSpriteDraw(sprite, 0, 4, 255);

    std::vector<uint32_t> nearest, linear, again;
    ASSERT_TRUE(PfReadPixels(0, 0, 20, 1, nearest));
    ASSERT_TRUE(PfReadPixels(0, 2, 20, 1, linear));
    ASSERT_TRUE(PfReadPixels(0, 4, 20, 1, again));
    for (int x = 0; x < 20; ++x) EXPECT_EQ(R(nearest[x]), x < 10 ? 0 : 255) << x;
    EXPECT_EQ(nearest, again);
    EXPECT_EQ(R(linear[0]), 0);
    EXPECT_EQ(R(linear[19]), 255);
    EXPECT_GT(R(linear[9]), 60);
    EXPECT_LT(R(linear[9]), 195);
    EXPECT_LT(R(linear[7]), R(linear[9]));
    EXPECT_LT(R(linear[9]), R(linear[12]));
    EXPECT_EQ(PixelAt(50, 50), Argb(255, 90, 90, 90));
}

TEST_F(Graphics, SameFileSharesPixelsAndTextureAndReleasingOneKeepsTheOther) {
    const int32_t blocksBefore = PfSdlLivePixelBlocks(), texturesBefore = PfSdlLiveTextures();
    const std::string path = SolidImage(dir, "shared.png", 3, 3, Argb(255, 0, 0, 255));
    int32_t first = 0, second = 0;
    const int32_t a = Sprite(path, &first);
    const int32_t b = Sprite(path, &second);
    EXPECT_NE(first, second);
    EXPECT_EQ(PfSdlLivePixelBlocks(), blocksBefore + 1);
    EXPECT_EQ(PfSdlSpriteTexture(a), PfSdlSpriteTexture(b));

    std::vector<int32_t> many;
    for (int i = 0; i < 2000; ++i) many.push_back(PfSpriteCreate(second));
    EXPECT_EQ(PfSdlLiveTextures(), texturesBefore + 1);
    EXPECT_EQ(PfSdlSpriteTexture(many.back()), PfSdlSpriteTexture(a));
    for (int32_t s : many) PfSpriteDraw(s, 5, 5, 255);
    EXPECT_EQ(PixelAt(5, 5), Argb(255, 0, 0, 255));
    for (int32_t s : many) PfSpriteFree(s);

    // Another transparent colour needs another texture of the same pixels.
    PfImageSetTransparent(second, 0, 0, 255);
    const int32_t keyed = PfSpriteCreate(second);
    EXPECT_NE(PfSdlSpriteTexture(keyed), PfSdlSpriteTexture(a));
    EXPECT_EQ(PfSdlLivePixelBlocks(), blocksBefore + 1);

    // The first image goes: its sprite draws nothing, the second's still draws.
    PfImageFree(first);
    EXPECT_EQ(PfImageValid(first), 0);
    EXPECT_EQ(PfImageWidth(second), 3);
    PfClear(0, 0, 0);
    PfSpriteDraw(a, 0, 0, 255);
    PfSpriteDraw(b, 10, 0, 255);
    EXPECT_EQ(PixelAt(1, 1), Argb(255, 0, 0, 0));
    EXPECT_EQ(PixelAt(11, 1), Argb(255, 0, 0, 255));

    PfSpriteFree(a);
    PfSpriteFree(b);
    PfSpriteFree(keyed);
    PfImageFree(second);
    EXPECT_EQ(PfSdlLivePixelBlocks(), blocksBefore);
    EXPECT_EQ(PfSdlLiveTextures(), texturesBefore);
}

TEST_F(Graphics, EveryImageFormatLoads) {
    for (const char* name : {"img.png", "img.bmp", "img.jpg", "img.tga"}) {
        SCOPED_TRACE(name);
        const int32_t sprite = Sprite(SolidImage(dir, name, 5, 3, Argb(255, 0, 200, 0)));
        PfClear(0, 0, 0);
        PfSpriteDraw(sprite, 0, 0, 255);
        EXPECT_NEAR(G(PixelAt(4, 2)), 200, 4);
        EXPECT_NEAR(R(PixelAt(4, 2)), 0, 4);
        EXPECT_EQ(PixelAt(5, 2), Argb(255, 0, 0, 0));
    }
}

TEST_F(Graphics, BadImageFilesGiveNoImage) {
    const std::string png = ReadWholeFile(SolidImage(dir, "good.png", 16, 16, Argb(255, 1, 2, 3)));
    const std::string tga = ReadWholeFile(SolidImage(dir, "good.tga", 16, 16, Argb(255, 1, 2, 3)));
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"empty.png", ""},
        {"text.png", "this is not an image\n"},
        {"half.png", png.substr(0, png.size() / 2)},
        {"header.png", png.substr(0, 20)},
        {"half.tga", tga.substr(0, 30)},
        {"header.tga", tga.substr(0, 10)},
        {"text.bmp", "BM not really"},
        {"text.jpg", "\xFF\xD8\xFF garbage"},
    };
    for (const auto& f : files) {
        EXPECT_EQ(PfImageLoad(dir.write(f.name, f.bytes)), 0) << f.name;
    }
    EXPECT_EQ(PfImageLoad(dir.path() + "missing.png"), 0);
    EXPECT_EQ(PfImageLoad(""), 0);
}

std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string Le16(uint32_t v) { return {char(v), char(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v) + Le16(v >> 16); }

std::vector<std::string> g_Warnings;
void KeepWarning(const std::string& message) { g_Warnings.push_back(message); }

// A file that only claims a size: what an image bomb looks like before its data.
TEST_F(Graphics, ImagesAboveTheSizeLimitAndSpecialFilesAreRefusedAtOnce) {
    // The limit is the renderer's largest texture, whatever that is here.
    const int32_t side = PfLargestImageSide();
    ASSERT_GE(side, 2048);
    ASSERT_LT(side, 20000);
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20) +
                             std::string("\xFF\xC0\0\x11\x08", 5) + std::string("\x4E\x20\x00\x64", 4);  // 100 x 20000
    const std::string tiff = std::string("MM\0*\0\0\0\x08\0\x02", 10) + std::string("\x01\x00\0\x04\0\0\0\x01", 8) +
                             Be32(70000) + std::string("\x01\x01\0\x03\0\0\0\x01\0\x01\0\0", 12);
    const std::string bmp = "BM" + std::string(12, '\0') + Le32(40) + Le32(20000) + Le32(static_cast<uint32_t>(-20000));
    const std::string tga = std::string("\0\0\x02\0\0\0\0\0\0\0\0\0", 12) + Le16(16385) + Le16(1) + "\x20\x08";
    const struct {
        const char* name;
        std::string bytes;
    } tooLarge[] = {
        {"wide.png", png + Be32(static_cast<uint32_t>(side) + 1) + Be32(1) + std::string("\x08\x06\0\0\0", 5)},
        {"square.png", png + Be32(20000) + Be32(20000) + std::string("\x08\x06\0\0\0", 5)},
        {"tall.jpg", jpeg},
        {"wide.tif", tiff},
        {"bottom-up.bmp", bmp},
        {"wide.tga", tga},
    };
    g_Warnings.clear();
    PfSetWarningSink(KeepWarning);
    for (const auto& f : tooLarge) {
        EXPECT_EQ(PfImageLoad(dir.write(f.name, f.bytes)), 0) << f.name;
        ASSERT_FALSE(g_Warnings.empty()) << f.name;
        EXPECT_NE(g_Warnings.back().find(std::string(f.name) + " is "), std::string::npos) << g_Warnings.back();
    }
    EXPECT_EQ(g_Warnings.size(), std::size(tooLarge));

    // The largest side allowed still loads.
    const int32_t edge = PfImageLoad(SolidImage(dir, "edge.png", side, 1, Argb(255, 9, 9, 9)));
    EXPECT_NE(edge, 0);
    EXPECT_EQ(PfImageWidth(edge), side);
    PfImageFree(edge);

    // A pipe would block a reader for good; a folder is no image. Neither opens.
    ASSERT_EQ(mkfifo((dir.path() + "pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir.path() + "pipe.tga").c_str(), 0600), 0);
    std::filesystem::create_directories(dir.path() + "folder.png");
    for (const char* name : {"pipe.png", "pipe.tga", "folder.png"})
        EXPECT_EQ(PfImageLoad(dir.path() + name), 0) << name;
    EXPECT_EQ(g_Warnings.size(), std::size(tooLarge));
    PfSetWarningSink(nullptr);
}

// A picture over 64 M pixels that the renderer can still hold is drawn: only the
// renderer's own largest texture limits a side.
TEST_F(Graphics, APictureOfAnySideTheRendererTakesIsDrawn) {
    constexpr int kSide = 8193;
    ASSERT_GE(PfLargestImageSide(), kSide);
    // Blue, with a red bottom-right quarter, so a drawing shows the whole picture.
    const std::string path = WriteImage(dir, "large.png", kSide, kSide, [](int x, int y) {
        return x > kSide / 2 && y > kSide / 2 ? Argb(255, 255, 0, 0) : Argb(255, 0, 0, 255);
    });
    int32_t image = 0;
    const int32_t sprite = Sprite(path, &image);
    EXPECT_EQ(PfImageWidth(image), kSide);
    PfSpriteZoom(sprite, 100, 100);
    PfSpriteDraw(sprite, 10, 10, 255);
    EXPECT_EQ(PixelAt(20, 20), Argb(255, 0, 0, 255));
    EXPECT_EQ(PixelAt(100, 100), Argb(255, 255, 0, 0));
    EXPECT_EQ(PixelAt(5, 5), Argb(255, 0, 0, 0));
    PfSpriteFree(sprite);
    PfImageFree(image);
}

TEST_F(Graphics, HandlesAreNeverZeroNorReusedAndDeadOnesDoNothing) {
    const std::string path = SolidImage(dir, "h.png", 2, 2, Argb(255, 9, 9, 9));
    const int32_t image = PfImageLoad(path);
    const int32_t sprite = PfSpriteCreate(image);
    ASSERT_NE(image, 0);
    ASSERT_NE(sprite, 0);
    PfSpriteFree(sprite);
    PfImageFree(image);
    const int32_t image2 = PfImageLoad(path);
    const int32_t sprite2 = PfSpriteCreate(image2);
    EXPECT_NE(image2, image);
    EXPECT_NE(sprite2, sprite);
    EXPECT_EQ(PfImageValid(image), 0);
    EXPECT_EQ(PfSpriteValid(sprite), 0);
    EXPECT_EQ(PfImageValid(0), 0);
    EXPECT_EQ(PfSpriteValid(0), 0);
    EXPECT_EQ(PfSpriteCreate(image), 0);

    // Every operation on a dead or null handle is a no-op.
    for (int32_t h : {0, image}) {
        PfImageSetTransparent(h, 1, 2, 3);
        PfImageFree(h);
        EXPECT_EQ(PfImageWidth(h), 0);
        EXPECT_EQ(PfImageHeight(h), 0);
    }
    for (int32_t h : {0, sprite}) {
        PfSpriteZoom(h, 5, 5);
        PfSpriteTurn(h, 10);
        PfSpriteSetCorners(h, 0, 0, 1, 0, 1, 1, 0, 1);
        PfSpriteDraw(h, 0, 0, 255);
        PfSpriteFree(h);
    }
    EXPECT_EQ(PixelAt(0, 0), Argb(255, 0, 0, 0));
    EXPECT_EQ(PfImageValid(image2), 1);
    EXPECT_EQ(PfSpriteValid(sprite2), 1);
}

TEST_F(Graphics, FlipKeepsTheBackBufferAndTheScreenSavesAsPng) {
    const int32_t sprite = Sprite(SolidImage(dir, "s.png", 6, 6, Argb(255, 10, 20, 30)));
    PfClear(40, 50, 60);
    PfSpriteDraw(sprite, 100, 100, 255);
    std::vector<uint32_t> before, after;
    ASSERT_TRUE(PfReadPixels(0, 0, kW, kH, before));
    PfFlip(0);
    PfFlip(1);
    ASSERT_TRUE(PfReadPixels(0, 0, kW, kH, after));
    EXPECT_EQ(before, after);

    // A read-back rectangle that reaches off the screen is transparent there.
    std::vector<uint32_t> edge;
    ASSERT_TRUE(PfReadPixels(kW - 1, 0, 2, 1, edge));
    EXPECT_EQ(edge[0], Argb(255, 40, 50, 60));
    EXPECT_EQ(edge[1], 0u);

    // The picture appears under its name only once it is whole: just before it is put in
    // place, the name is still free and the bytes wait in a hidden file beside it.
    const std::string png = dir.path() + "screen.png";
    static std::string s_Png;
    static int s_SeenBeforeRename;
    s_Png = png;
    s_SeenBeforeRename = -1;
    PfSetReplaceHook([] {
        struct stat st;
        s_SeenBeforeRename = stat(s_Png.c_str(), &st) == 0 ? 1 : 0;
    });
    ASSERT_TRUE(PfSaveScreenPng(png));
    PfSetReplaceHook(nullptr);
    EXPECT_EQ(s_SeenBeforeRename, 0) << "the picture was under its name before it was whole";
    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_EQ(argb->w, kW);
    EXPECT_EQ(argb->h, kH);
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(argb->pixels) + 100 * argb->pitch);
    EXPECT_EQ(row[100], Argb(255, 10, 20, 30));
    EXPECT_EQ(row[99], Argb(255, 40, 50, 60));
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    EXPECT_FALSE(PfSaveScreenPng(dir.path() + "no/such/folder/x.png"));
}

// Without a screen nothing draws or reads, and closing and shutting down twice is safe.
TEST(GraphicsLifecycle, WorksWithoutAScreenAndShutsDownTwice) {
    TempDir dir;
    PfSetDesktopOverride(kW, kH);
    ASSERT_NE(PfSpritesStart(), 0);
    PfSprites3DStart();
    const int32_t image = PfImageLoad(SolidImage(dir, "x.png", 2, 2, Argb(255, 1, 1, 1)));
    EXPECT_NE(image, 0);  // images need no screen
    EXPECT_EQ(PfSpriteCreate(image), 0);
    EXPECT_EQ(PfImageFromScreen(0, 0, 5, 5), 0);
    std::vector<uint32_t> px;
    EXPECT_FALSE(PfReadPixels(0, 0, 1, 1, px));
    PfClear(1, 1, 1);
    PfFlip(1);
    EXPECT_EQ(PfOpenScreen(0, 100, 32, "x"), 0);
    EXPECT_EQ(PfScreenIsOpen(), 0);

    ASSERT_NE(PfOpenScreen(kW, kH, 32, "x"), 0);
    const int32_t sprite = PfSpriteCreate(image);
    EXPECT_NE(sprite, 0);
    PfCloseScreen();
    PfCloseScreen();
    EXPECT_EQ(PfScreenIsOpen(), 0);
    EXPECT_EQ(PfSpriteValid(sprite), 0);
    EXPECT_EQ(PfImageValid(image), 1);
    PfSpriteDraw(sprite, 0, 0, 255);

    ASSERT_NE(PfOpenScreen(kW, kH, 32, "again"), 0);
    EXPECT_NE(PfSpriteCreate(image), 0);
    PfSprites3DShutdown();
    PfSprites3DShutdown();
    PfSpritesShutdown();
    PfSpritesShutdown();
    EXPECT_EQ(PfScreenIsOpen(), 0);
    EXPECT_EQ(PfImageValid(image), 0);
    PfSetDesktopOverride(0, 0);
}

}  // namespace
