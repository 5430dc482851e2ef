// The editor's palette on the recording double: a row for every type with a picture, its
// name cut to what the column holds, and a heading that counts them.
#include <gtest/gtest.h>

#include "catalogue.h"
#include "double/pf_double.h"
#include "edit_palette.h"
#include "pf_graphics.h"
#include "state.h"
#include "test_content_fixtures.h"
#include "test_support.h"

namespace {

std::vector<std::string> TextsDrawn() {
    std::vector<std::string> texts;
    for (const PfCall& call : g_PfCalls)
        if (call.op == "Text") texts.push_back(call.text);
    return texts;
}

// A world of pictures in BMP files, in a fresh folder; its palette is let go after.
struct EditorPalette : InFreshFolder {
    void SetUp() override {
        InFreshFolder::SetUp();
        StartRun();
        StartWorld();
        World.GFX = "GFX\\";
        World.GFXCODEC = ".bmp";
    }
    void TearDown() override {
        StopPalette();
        InFreshFolder::TearDown();
    }
};

// The double's desktop is 1024 wide and its text 10 pixels a character: the column is a
// fifth of the screen, 204 pixels, and after the thumbnail and its margins holds 15.
TEST_F(EditorPalette, EachTypeIsShownByItsNameCutToTheColumn) {
    for (const char* name : {"ROCK", "FIFTEENLETTERSX", "SIXTEENLETTERSXY", "NOPICTURE"})
        dir.write(std::string("GFX/") + name + ".bmp", BmpHeader(8, 4));
    dir.write("GFX/NOPICTURE.bmp", "not a picture");
    BuildTypeCatalogue();
    StartPalette();

    g_PfCalls.clear();
    DrawPalette(-1);
    EXPECT_EQ(TextsDrawn(), (std::vector<std::string>{"3 TYPES", "FIFTEENLETTERSX", "ROCK", "SIXTEENLETTERS~"}));

    // A screen too low for every row says how to scroll; one that holds them exactly does
    // not (a heading of 24 pixels, rows of 44).
    const std::vector<std::pair<float, std::vector<std::string>>> heights = {
        {156.0f, {"3 TYPES", "FIFTEENLETTERSX", "ROCK", "SIXTEENLETTERS~"}},
        {155.0f, {"3 TYPES  (wheel, Page Up/Down)", "FIFTEENLETTERSX", "ROCK"}},
        {100.0f, {"3 TYPES  (wheel, Page Up/Down)", "FIFTEENLETTERSX"}},
    };
    for (const auto& [height, texts] : heights) {
        Program.DesktopHeight = height;
        g_PfCalls.clear();
        DrawPalette(-1);
        EXPECT_EQ(TextsDrawn(), texts) << "a screen " << height << " high";
    }
}

struct Drawn {
    int32_t image, x, y, opacity, blendSource, blendDestination;
    bool operator==(const Drawn&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Drawn& d) {
        return out << "image " << d.image << " at " << d.x << "," << d.y << " opacity " << d.opacity << " blend "
                   << d.blendSource << "x" << d.blendDestination;
    }
};

// Each thumbnail in its row, a pad in from the column's edge, with normal mixing whatever
// blending the world's last object left set; scrolled, the rows move up with their names.
TEST_F(EditorPalette, EachThumbnailIsDrawnInItsRowWithNormalMixing) {
    const std::vector<std::string> names = {"APPLE", "BRICK", "CLOUD"};
    for (const std::string& name : names) dir.write("GFX/" + name + ".bmp", BmpHeader(8, 4));
    BuildTypeCatalogue();
    StartPalette();

    const auto thumbnailsDrawn = [] {
        PfSetBlend(2, 2);
        g_PfCalls.clear();
        DrawPalette(-1);
        std::vector<Drawn> drawn;
        int32_t source = 2, destination = 2;
        for (const PfCall& call : g_PfCalls) {
            if (call.op == "Blend") source = call.a, destination = call.b;
            if (call.op == "SpriteDraw") drawn.push_back({call.e, call.b, call.c, call.d, source, destination});
        }
        return drawn;
    };
    // The double's column starts at 820; rows of 44 pixels below a heading of 24.
    EXPECT_EQ(thumbnailsDrawn(), (std::vector<Drawn>{{TypeImage("APPLE"), 824, 28, 255, 5, 6},
                                                     {TypeImage("BRICK"), 824, 72, 255, 5, 6},
                                                     {TypeImage("CLOUD"), 824, 116, 255, 5, 6}}));

    // The chosen type's row is lit, inside the column's edge line.
    const int32_t brick = TypeIndex("BRICK");
    g_PfCalls.clear();
    DrawPalette(brick);
    std::vector<PfCall> lit;
    for (const PfCall& call : g_PfCalls)
        if (call.op == "Box" && call.rgb == PfRgb(60, 70, 120)) lit.push_back(call);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(std::vector<int32_t>({lit[0].a, lit[0].b, lit[0].c, lit[0].d}), std::vector<int32_t>({821, 68, 203, 44}));

    // A click finds the type of its row, the first row too; above the rows and left of the
    // column there is none.
    const std::vector<std::pair<int32_t, int32_t>> clicks = {{900, 30},  {900, 67}, {900, 68}, {900, 155},
                                                             {900, 156}, {900, 10}, {810, 30}};
    std::vector<int32_t> found;
    for (const auto& [x, y] : clicks) found.push_back(PaletteTypeAt(x, y));
    const int32_t apple = TypeIndex("APPLE"), cloud = TypeIndex("CLOUD");
    EXPECT_EQ(found, (std::vector<int32_t>{apple, apple, brick, cloud, -1, -1, -1}));

    Program.DesktopHeight = 100;  // a row and the heading
    ScrollPalette(1);
    EXPECT_EQ(thumbnailsDrawn(), (std::vector<Drawn>{{TypeImage("BRICK"), 824, 28, 255, 5, 6}}));
}

}  // namespace
