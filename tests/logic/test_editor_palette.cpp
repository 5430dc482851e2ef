// The editor's palette on the recording double: a row for every type with a picture, its
// name cut to what the column holds, and a heading that counts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include "catalogue.h"
#include "double/pf_double.h"
#include "edit_palette.h"
#include "state.h"
#include "test_support.h"

namespace {

std::vector<std::string> TextsDrawn() {
    std::vector<std::string> texts;
    for (const PfCall& call : g_PfCalls)
        if (call.op == "Text") texts.push_back(call.text);
    return texts;
}

// The double's desktop is 1024 wide and its text 10 pixels a character: the column is a
// fifth of the screen, 204 pixels, and after the thumbnail and its margins holds 15.
TEST(EditorPalette, EachTypeIsShownByItsNameCutToTheColumn) {
    TempDir dir;
    const std::string oldCwd = CurrentFolder();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    PfDoubleReset();
    StartRun();
    StartWorld();
    World.GFX = "GFX\\";
    World.GFXCODEC = ".bmp";
    for (const char* name : {"ROCK", "FIFTEENLETTERSX", "SIXTEENLETTERSXY", "NOPICTURE"})
        dir.write(std::string("GFX/") + name + ".bmp", BmpHeader(8, 4));
    dir.write("GFX/NOPICTURE.bmp", "not a picture");
    BuildTypeCatalogue();
    StartPalette();

    g_PfCalls.clear();
    DrawPalette(-1);
    EXPECT_EQ(TextsDrawn(), (std::vector<std::string>{"3 TYPES", "FIFTEENLETTERSX", "ROCK", "SIXTEENLETTERS~"}));

    // A screen too low for every row says how to scroll.
    Program.DesktopHeight = 100;
    g_PfCalls.clear();
    DrawPalette(-1);
    EXPECT_EQ(TextsDrawn(), (std::vector<std::string>{"3 TYPES  (wheel, Page Up/Down)", "FIFTEENLETTERSX"}));

    StopPalette();
    (void)chdir(oldCwd.c_str());
}

}  // namespace
