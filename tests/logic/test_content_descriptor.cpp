// Descriptor files: key kinds, pairing of lines, and files that are not what they should be.
#include "descriptor.h"

#include <cfloat>
#include <cstring>

#include "test_content_fixtures.h"

namespace {

struct Descriptor : ContentWorld {
    // Writes GFX/T.dll and reads it as type 0.
    const ObjectDescriptor& Read(const std::string& bytes) {
        dir.write("GFX/T.dll", bytes);
        World.TypeNames.assign(1, "T");
        World.Descriptors.assign(1, ObjectDescriptor{});
        ReadDescriptor(0);
        return World.Descriptors[0];
    }
};

// The fields a stray pair could have reached are all still zero or empty.
bool OnlyVeloSet(const ObjectDescriptor& d) {
    return d.worldFTileRotate == 0.0f && d.worldFTileFollow.empty() && d.worldFTileTransparency == 0.0f &&
           d.worldFTileCollision == 0 && d.worldFTileFlire == 0.0f && d.worldFTileIDString.empty() &&
           d.animContainer.empty() && d.worldFTileSoundFile.empty() && d.worldFTileUseJoyStick == 0 &&
           d.worldFTileDoCrushH == 0 && d.animTimer == 0;
}

TEST_F(Descriptor, EachKindConvertsItsValueLine) {
    struct Case {
        const char* key;
        const char* value;
        double expected;
        double (*read)(const ObjectDescriptor&);
    };
    const Case cases[] = {
        // decimal
        {"worldFTileVELO", "1.5", 1.5, [](const ObjectDescriptor& d) -> double { return d.worldFTileVELO; }},
        {"worldFTileRotate", "  -2.5e-1xyz", -0.25,
         [](const ObjectDescriptor& d) -> double { return d.worldFTileRotate; }},
        {"worldFTileTransparency", "abc", 0.0,
         [](const ObjectDescriptor& d) -> double { return d.worldFTileTransparency; }},
        // integer, low 8 bits for int8 fields
        {"worldFTileCollision", "265", 9.0, [](const ObjectDescriptor& d) -> double { return d.worldFTileCollision; }},
        {"worldFTileCollision", "-1", -1.0, [](const ObjectDescriptor& d) -> double { return d.worldFTileCollision; }},
        {"worldFTileSoundVolume", "255", -1.0,
         [](const ObjectDescriptor& d) -> double { return d.worldFTileSoundVolume; }},
        {"worldFTileHideOnStart", "\t+2 x", 2.0,
         [](const ObjectDescriptor& d) -> double { return d.worldFTileHideOnStart; }},
        {"animTimer", "12.9", 12.0, [](const ObjectDescriptor& d) -> double { return d.animTimer; }},
        {"worldFTileUseJoyStick", "300", 300.0,
         [](const ObjectDescriptor& d) -> double { return d.worldFTileUseJoyStick; }},
        // whole number: read as an integer, stored as a float
        {"worldFTileFlire", "3.9", 3.0, [](const ObjectDescriptor& d) -> double { return d.worldFTileFlire; }},
        {"worldFTileShadow", "-7e2", -7.0, [](const ObjectDescriptor& d) -> double { return d.worldFTileShadow; }},
        // rounded decimal: nearest, ties to even, low 8 bits
        {"worldFTileDoCrushH", "2.5", 2.0, [](const ObjectDescriptor& d) -> double { return d.worldFTileDoCrushH; }},
        {"worldFTileDoCrushH", "3.5", 4.0, [](const ObjectDescriptor& d) -> double { return d.worldFTileDoCrushH; }},
        {"worldFTileDoCrushH", "255.6", 0.0, [](const ObjectDescriptor& d) -> double { return d.worldFTileDoCrushH; }},
        // numbers beyond the types saturate instead of wrapping
        {"worldFTileLifeTime", "99999999999999999999", 2147483647.0,
         [](const ObjectDescriptor& d) -> double { return d.worldFTileLifeTime; }},
        {"worldFTileMoveH", "1e999", FLT_MAX, [](const ObjectDescriptor& d) -> double { return d.worldFTileMoveH; }},
    };
    for (const Case& c : cases) {
        const ObjectDescriptor& d = Read(Lines({c.key, c.value}));
        EXPECT_EQ(c.read(d), c.expected) << c.key << " = " << c.value;
    }
}

TEST_F(Descriptor, DecimalKeysKeepTheirFractionsWholeNumberKeysDropThem) {
    using D = ObjectDescriptor;
    const struct {
        const char* key;
        float D::*field;
        float expected;  // of "-2.5"
    } keys[] = {
        {"worldFTileRotate", &D::worldFTileRotate, -2.5f},
        {"worldFTileTransparency", &D::worldFTileTransparency, -2.5f},
        {"worldFTileExpansionValue", &D::worldFTileExpansionValue, -2.5f},
        {"worldFTileVELO", &D::worldFTileVELO, -2.5f},
        {"worldFTileGravity", &D::worldFTileGravity, -2.5f},
        {"worldFTileScrollH", &D::worldFTileScrollH, -2.5f},
        {"worldFTileMoveH", &D::worldFTileMoveH, -2.5f},
        {"worldFTileMoveV", &D::worldFTileMoveV, -2.5f},
        {"worldGlobalScrollH", &D::worldGlobalScrollH, -2.5f},
        {"worldGlobalScrollV", &D::worldGlobalScrollV, -2.5f},
        {"worldFTileFadeOut", &D::worldFTileFadeOut, -2.5f},
        {"worldFTileFadeIn", &D::worldFTileFadeIn, -2.5f},
        {"worldFTileFadeInStep", &D::worldFTileFadeInStep, -2.5f},
        {"worldFTileBounceTopDown", &D::worldFTileBounceTopDown, -2.5f},
        {"worldFTileCollisionSize", &D::worldFTileCollisionSize, -2.5f},
        // Whole numbers: the digits before the point, not rounded.
        {"worldFTileLaunch", &D::worldFTileLaunch, -2.0f},
        {"worldFTileGlobalGravity", &D::worldFTileGlobalGravity, -2.0f},
        {"worldFTileShadow", &D::worldFTileShadow, -2.0f},
        {"worldFTileFlire", &D::worldFTileFlire, -2.0f},
    };
    std::vector<std::string> lines;
    for (const auto& k : keys) {
        lines.push_back(k.key);
        lines.push_back("-2.5");
    }
    const ObjectDescriptor& d = Read(Lines(lines));
    for (const auto& k : keys) EXPECT_EQ(d.*k.field, k.expected) << k.key;
}

TEST_F(Descriptor, TextValuesAreWholeLinesAndOtherFieldsStayZero) {
    const ObjectDescriptor& d =
        Read(Lines({"worldFTileIDString", " LIGHTBLUE ", "animContainer", "NOPE", "worldFTileVELO", "1.5"}));
    EXPECT_EQ(d.worldFTileIDString, " LIGHTBLUE ");
    EXPECT_EQ(d.animContainer, "NOPE");
    EXPECT_FLOAT_EQ(d.worldFTileVELO, 1.5f);
    EXPECT_EQ(d.worldFTileSoundFile, "");
    EXPECT_EQ(d.worldFTileTransparency, 0.0f);
}

TEST_F(Descriptor, KeysMatchWholeLinesOnlyAndLaterPairsWin) {
    const ObjectDescriptor& d = Read(Lines({
        "worldftilerotate", "5",                       // wrong case: ignored
        "worldFTileVELO ", "7",                        // trailing blank: ignored
        "worldFTileAutoLoad", "123",                   // recognised, no field
        "worldFTileVELO", "1", "worldFTileVELO", "2",  // given twice: the last pair wins
    }));
    EXPECT_EQ(d.worldFTileRotate, 0.0f);
    EXPECT_EQ(d.worldFTileVELO, 2.0f);
    EXPECT_TRUE(OnlyVeloSet(d));
}

TEST_F(Descriptor, MissingValueLineShiftsThePairing) {
    // The value of worldFTileCollision is missing, so "worldFTileVELO" is read as its
    // value (0) and "3" becomes a key that matches nothing; the odd last key gets "".
    const ObjectDescriptor& d =
        Read(Lines({"worldFTileCollision", "worldFTileVELO", "3", "worldFTileIDString", "ID", "worldFTileSoundFile"}));
    EXPECT_EQ(d.worldFTileCollision, 0);
    EXPECT_EQ(d.worldFTileVELO, 0.0f);
    EXPECT_EQ(d.worldFTileIDString, "");
    EXPECT_EQ(d.worldFTileSoundFile, "");
}

TEST_F(Descriptor, LineEndsLongLinesAndNulBytes) {
    // CR-only line ends.
    EXPECT_EQ(Read("worldFTileVELO\r4.5\rworldFTileCollision\r12\r").worldFTileCollision, 12);
    EXPECT_EQ(World.Descriptors[0].worldFTileVELO, 4.5f);

    // A 1 MB value line is stored whole; the pairs after it still line up.
    std::string big(1 << 20, 'x');
    const ObjectDescriptor& d = Read("worldFTileFollow\n" + big + "\nworldFTileVELO\n3\n");
    EXPECT_EQ(d.worldFTileFollow.size(), big.size());
    EXPECT_EQ(d.worldFTileVELO, 3.0f);

    // A NUL byte ends a line like any other line end: here it adds an empty line, so
    // "worldFTileCollision" becomes a value line and its 5 a key.
    std::string withNul = std::string("worldFTileVELO\n1") + '\0' + "\nworldFTileCollision\n5\n";
    const ObjectDescriptor& e = Read(withNul);
    EXPECT_EQ(e.worldFTileVELO, 1.0f);
    EXPECT_EQ(e.worldFTileCollision, 0);
}

TEST_F(Descriptor, MissingFileOrIndexLeavesRecordZeroed) {
    World.TypeNames.assign(1, "NOFILE");
    World.Descriptors.assign(1, ObjectDescriptor{});
    ReadDescriptor(0);
    ReadDescriptor(-1);
    ReadDescriptor(5);
    EXPECT_EQ(World.Descriptors[0].worldFTileVELO, 0.0f);
    EXPECT_EQ(World.Descriptors.size(), 1u);
}

}  // namespace
