// The type and sound catalogues: names cut from listings, binding and object sounds.
#include "catalogue.h"

#include "test_content_fixtures.h"

namespace {

using Catalogue = ContentWorld;

TEST_F(Catalogue, TypeNamesAreCutBeforeTheCaseSensitiveExtension) {
    Type("A", {"worldFTileVELO", "2"});
    dir.write("GFX/B.bmp", Bmp(4, 4));      // an image without descriptor
    dir.write("GFX/X.BMP", Bmp(4, 4));      // listed, but ".bmp" is not found in it
    dir.write("GFX/A.bmp.old", Bmp(4, 4));  // a second type named A
    dir.write("GFX/notes.txt", "not listed");
    BuildTypeCatalogue();

    // Listing order is byte order: A.bmp, A.bmp.old, B.bmp, X.BMP (A.dll has no ".bmp").
    ASSERT_EQ(World.TypeCount, 3);
    EXPECT_EQ(World.TypeNames, (std::vector<std::string>{"A", "A", "B", ""}));
    EXPECT_EQ(World.TypeSprites.size(), 4u);
    EXPECT_EQ(World.Descriptors.size(), 4u);
    EXPECT_EQ(World.Descriptors[0].worldFTileVELO, 2.0f);
    // The second "A" loads the same A.bmp and reads the same descriptor.
    EXPECT_EQ(World.Descriptors[1].worldFTileVELO, 2.0f);
    EXPECT_EQ(World.Descriptors[2].worldFTileVELO, 0.0f);
    // "X.BMP" gives the empty name, whose image GFX + ".bmp" does not exist.
    EXPECT_EQ(World.TypeSprites[3], 0);
    EXPECT_EQ(World.LastTypeIndex, 2);
    EXPECT_EQ(PfDoubleImageState(World.TypeSprites[0]).transparent, PfRgb(255, 255, 255));

    // The first match wins when binding.
    ASSERT_EQ(BindObjectToType("A", 1), 0);
    EXPECT_EQ(Level.CurrentType, 0);
    EXPECT_EQ(World.Objects[1].ObjectFile, "A");
    EXPECT_EQ(World.Objects[1].IsActive, 1);
    EXPECT_EQ(PfDoubleSpriteState(World.Objects[1].CurrentSprite).image, World.TypeSprites[0]);
}

TEST_F(Catalogue, NoListingGivesOneEmptyType) {
    World.GFX = dir.path() + "NOWHERE\\";
    BuildTypeCatalogue();
    EXPECT_EQ(World.TypeCount, 0);
    EXPECT_EQ(World.LastTypeIndex, 0);
    EXPECT_EQ(World.TypeNames, std::vector<std::string>{""});
    EXPECT_EQ(BindObjectToType("A", 0), -1);
}

TEST_F(Catalogue, BindingOnlyReachesTypesUpToTheLastLoadedImage) {
    dir.write("GFX/A.bmp", "not an image");  // no image: bindable while a later one loads
    dir.write("GFX/B.bmp", Bmp(4, 4));
    dir.write("GFX/C.bmp", "");  // after the last loaded image: never found
    BuildTypeCatalogue();
    ASSERT_EQ(World.LastTypeIndex, 1);

    World.Objects[0].CurrentSprite = 0;
    ASSERT_EQ(BindObjectToType("B", 0), 1);
    EXPECT_EQ(Level.CurrentType, 1);
    const int32_t first = World.Objects[0].CurrentSprite;
    ASSERT_NE(first, 0);
    // Rebinding frees the sprite the object held; a type without image gives sprite 0.
    ASSERT_EQ(BindObjectToType("A", 0), 0);
    EXPECT_FALSE(PfDoubleSpriteState(first).valid);
    EXPECT_EQ(World.Objects[0].CurrentSprite, 0);
    EXPECT_EQ(Level.CurrentType, 0);

    Level.CurrentType = 7;
    EXPECT_EQ(BindObjectToType("C", 0), -1);
    EXPECT_EQ(BindObjectToType("b", 0), -1);  // case-sensitive
    EXPECT_EQ(Level.CurrentType, 7);
    EXPECT_EQ(BindObjectToType("B", -1), -1);
    EXPECT_EQ(BindObjectToType("B", 1000), -1);
}

TEST_F(Catalogue, SoundNamesFillSlotsAndEveryMatchReloads) {
    Sound("a");
    dir.write("SOUND/a.wav.bak", "x");
    Sound("b");
    BuildSoundCatalogue();
    EXPECT_EQ(World.LastSoundIndex, 2);
    EXPECT_EQ(World.Sounds[0].SoundName, "a");
    EXPECT_EQ(World.Sounds[1].SoundName, "a");
    EXPECT_EQ(World.Sounds[2].SoundName, "b");

    World.Objects[0].worldFTileSoundFile = "a";
    World.Objects[0].SoundIndex = 0;
    LoadObjectSound(0);
    // a.wav was loaded twice; the first copy was freed and the second is kept.
    auto loads = PfDoubleCalls("SoundLoad");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].text, World.SOUNDPATH + "a.wav");
    EXPECT_FALSE(PfDoubleSoundState(loads[0].a).valid);
    EXPECT_EQ(World.Objects[0].SoundIndex, loads[1].a);

    World.Objects[1].worldFTileSoundFile = "missing";
    LoadObjectSound(1);
    EXPECT_EQ(World.Objects[1].SoundIndex, 0);
}

TEST_F(Catalogue, EmptySoundFolderAndMoreFilesThanSlots) {
    BuildSoundCatalogue();
    EXPECT_EQ(World.LastSoundIndex, 0);
    EXPECT_EQ(World.Sounds[0].SoundName, "");

    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%03d", i);
        Sound(name);
    }
    BuildSoundCatalogue();
    EXPECT_EQ(World.LastSoundIndex, 255);
    EXPECT_EQ(World.Sounds.size(), 256u);
    EXPECT_EQ(World.Sounds[255].SoundName, "s255");
}

}  // namespace
