// Level files and level loading: group order, object creation, collision list,
// snapshots, level sounds, and level files that are not what they should be.
#include <cstring>

#include "catalogue.h"
#include "content_report.h"
#include "level_load.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "test_content_fixtures.h"

namespace {

struct LevelLoad : ContentWorld {
    void SetUp() override {
        ContentWorld::SetUp();
        Type("A", {"worldFTileIDString", "IDA", "worldFTileTransparency", "255"});
        Type("B", {"worldFTileIDString", "IDB", "worldFTileCollision", "1"});
        Type("C", {"worldFTileIDString", "IDC", "worldFTileCollision", "2"});
    }
    void Catalogues() {
        BuildTypeCatalogue();
        BuildSoundCatalogue();
    }
    void Load(int32_t n) {
        World.RequestedLevel = n;
        LoadLevel();
    }
};

TEST_F(LevelLoad, GroupsAreCreatedLayerByLayerAndOutOfRangeLayersNever) {
    LevelFile(1,
              {Group("A", "1", "0", "8", "8", "2"),
               Group("A", "7", "0", "8", "8", "8"),
               Group("A", "2", "0", "8", "8", "0"),
               Group("A", "3", "0", "8", "8", "9"),
               Group("A", "4", "0", "8", "8", "1"),
               Group("A", "5", "0", "8", "8", "-1"),
               {"ENGINETILEINFOEND"},
               Group("A", "6", "0", "8", "8", "0")},
              false);
    Catalogues();
    Load(1);
    ASSERT_EQ(Level.LastObjectIndex, 3);
    // Object 0 is the map start (no MAPSTART object), so positions are relative to x 2.
    EXPECT_EQ(Level.MatrixOffsetX, 2.0f);
    EXPECT_EQ(World.Objects[0].MapX + Level.MatrixOffsetX, 2.0f);  // layer 0
    EXPECT_EQ(World.Objects[1].MapX + Level.MatrixOffsetX, 4.0f);  // layer 1
    EXPECT_EQ(World.Objects[2].MapX + Level.MatrixOffsetX, 1.0f);  // layer 2
    EXPECT_EQ(World.Objects[3].MapX + Level.MatrixOffsetX, 7.0f);  // layer 8, the last
    EXPECT_EQ(World.Objects[4].ObjectFile, "");                    // nothing after the end line was created
    // One loading frame per created object.
    EXPECT_EQ(PfDoubleCount("Flip"), 4u);
}

TEST_F(LevelLoad, ObjectTakesItsTypeValuesAndGroupGeometry) {
    Type("T",
         {"worldFTileTransparency",
          "127.5",
          "worldFTileUseJoyStick",
          "300",
          "worldFTileVELO",
          "2",
          "worldFTileMoveH",
          "1.5",
          "worldFTileIDString",
          "LIGHTBLUE",
          "worldFTileFlire",
          "3.9",
          "worldFTileUseMoveLogic",
          "7",
          "animContainer",
          "NOPE",
          "postEFFECT",
          "ADD",
          "worldFTileSoundVolume",
          "80",
          "worldFTileLifeTime",
          "40",
          "geneseID",
          "unused",
          "worldFTileFadeIn",
          "30.5",
          "worldFTileFadeInStep",
          "0.5",
          "worldFTileFollowObject",
          "3",
          "worldFTileFollow",
          "IDA"},
         16, 8);
    LevelFile(1, {Group("T", "10", "20", "32", "16", "0")});
    Catalogues();
    World.Objects[0].Angle = 1.25f;  // a field the loader does not set keeps its value
    World.Objects[0].HasLiveShot = 1;
    Load(1);
    const WorldObject& o = World.Objects[0];
    EXPECT_EQ(o.ObjectFile, "T");
    EXPECT_EQ(o.IsActive, 1);
    EXPECT_EQ(o.worldFTileTransparency, 127.5f);
    EXPECT_EQ(o.TransparencyStart, 128);     // ties to even
    EXPECT_EQ(o.worldFTileUseJoyStick, 44);  // low 8 bits of 300
    EXPECT_EQ(o.worldFTileVELO, 2.0f);
    EXPECT_EQ(o.VeloX, 2.0f);
    EXPECT_EQ(o.VeloY, 2.0f);
    EXPECT_EQ(o.CanMoveH, 1);
    EXPECT_EQ(o.CanMoveV, 1);
    EXPECT_EQ(o.worldFTileMoveH, 1.5f);
    EXPECT_EQ(o.worldFTileIDString, "LIGHTBLUE");
    EXPECT_EQ(o.worldFTileFlire, 3.0f);
    EXPECT_EQ(o.worldFTileUseMoveLogic, 7);
    EXPECT_EQ(o.postEFFECT, "ADD");
    EXPECT_EQ(o.worldFTileSoundVolume, 80);
    EXPECT_EQ(o.worldFTileLifeTime, 40);
    EXPECT_EQ(o.worldFTileFadeIn, 30.5f);
    EXPECT_EQ(o.worldFTileFadeInStep, 0.5f);
    EXPECT_EQ(o.worldFTileFollowObject, 3);
    EXPECT_EQ(o.worldFTileFollow, "IDA");
    EXPECT_EQ(o.Width, 32.0f);
    EXPECT_EQ(o.Height, 16.0f);
    EXPECT_EQ(o.Angle, 1.25f);
    EXPECT_EQ(o.HasLiveShot, 1);
    EXPECT_EQ(PfDoubleSpriteState(o.CurrentSprite).width, 32);
    EXPECT_EQ(PfDoubleSpriteState(o.CurrentSprite).height, 16);
    EXPECT_EQ(Level.ClearEachFrame, 1);
}

TEST_F(LevelLoad, GroupsNamingNoTypeCreateNothing) {
    // An earlier level leaves objects in slots 0..2.
    LevelFile(1, {Group("A", "0", "0", "8", "8", "0"), Group("A", "0", "0", "8", "8", "0"),
                  Group("A", "0", "0", "8", "8", "0")});
    // The unknown type, the empty group of a trailing blank line (no end line).
    RawLevel(2, "0\r\n0\r\n" + CrLfLines(Group("B", "0", "0", "8", "8", "0")) +
                    CrLfLines(Group("UNKNOWN", "0", "0", "8", "8", "0")) +
                    CrLfLines(Group("C", "0", "0", "8", "8", "0")) + "\r\n");
    Catalogues();
    Load(1);
    const int32_t oldSprite2 = World.Objects[2].CurrentSprite;
    Load(2);
    EXPECT_EQ(Level.LastObjectIndex, 1);
    EXPECT_EQ(World.Objects[0].ObjectFile, "B");
    EXPECT_EQ(World.Objects[1].ObjectFile, "C");
    EXPECT_EQ(World.Objects[1].worldFTileIDString, "IDC");
    // Slot 2 is outside the level; it was not bound again.
    EXPECT_EQ(World.Objects[2].CurrentSprite, oldSprite2);
    EXPECT_EQ(PfDoubleCount("Flip"), 3u + 2u);

    // An empty file (one all-empty group) and a file of only the two header lines create
    // nothing either.
    RawLevel(3, "");
    RawLevel(4, "5\r\n7\r\n");
    Load(3);
    EXPECT_EQ(Level.LastObjectIndex, 0);
    Load(4);
    EXPECT_EQ(Level.LastObjectIndex, 0);
    EXPECT_EQ(PfDoubleCount("Flip"), 5u);
    EXPECT_EQ(World.LevelFileMissing, 0);
}

TEST_F(LevelLoad, CollisionListHoldsCodeOneObjectsInCreationOrder) {
    LevelFile(1, {Group("B", "0", "0", "8", "8", "3"), Group("C", "0", "0", "8", "8", "0"),
                  Group("B", "0", "0", "8", "8", "0"), Group("A", "0", "0", "8", "8", "1")});
    LevelFile(2, {Group("B", "0", "0", "8", "8", "0")});
    LevelFile(3, {Group("A", "0", "0", "8", "8", "0")});
    Catalogues();
    EXPECT_EQ(Level.LastCollisionIndex, World.MAXOBJECTS);  // from the array sizing

    Load(1);
    // Creation order: C (layer 0), B (layer 0), A (layer 1), B (layer 3).
    EXPECT_EQ(Level.CollisionCount, 2);
    EXPECT_EQ(Level.LastCollisionIndex, 1);
    EXPECT_EQ(World.CollisionList[0], 1);
    EXPECT_EQ(World.CollisionList[1], 3);

    Load(2);
    EXPECT_EQ(Level.CollisionCount, 1);
    EXPECT_EQ(Level.LastCollisionIndex, 0);
    EXPECT_EQ(World.CollisionList[0], 0);

    Load(3);
    EXPECT_EQ(Level.CollisionCount, 0);
    EXPECT_EQ(Level.LastCollisionIndex, 0);
}

TEST_F(LevelLoad, HiddenObjectsAreSnapshottedLive) {
    Type("H1", {"worldFTileIDString", "H1", "worldFTileHideOnStart", "1", "worldFTileTransparency", "200"});
    Type("H2", {"worldFTileIDString", "H2", "worldFTileHideOnStart", "2", "worldFTileTransparency", "200"});
    LevelFile(1, {Group("H1", "0", "0", "8", "8", "0"), Group("H2", "0", "0", "8", "8", "0")});
    Catalogues();
    Load(1);
    EXPECT_EQ(World.Objects[0].IsActive, 0);
    EXPECT_EQ(World.Snapshots[0].IsActive, 1);
    EXPECT_EQ(World.Objects[1].IsActive, 1);
    EXPECT_EQ(World.Objects[1].worldFTileTransparency, 0.0f);
    EXPECT_EQ(World.Objects[1].TransparencyStart, 200);
    EXPECT_EQ(World.Snapshots[1].Transparency, 200);
    EXPECT_EQ(World.Snapshots[1].worldFTileIDString, "H2");
}

TEST_F(LevelLoad, SnapshotSlotsRunOnAcrossLevelsAndStopAtTheLast) {
    for (const char* t : {"P", "Q", "R", "S", "U", "V"}) Type(t, {"worldFTileIDString", std::string("ID") + t});
    World.MAXOBJECTS = 3;
    SizeWorldArrays();
    LevelFile(1, {Group("P", "0", "0", "8", "8", "0"), Group("Q", "0", "0", "8", "8", "0")});
    LevelFile(2, {Group("R", "0", "0", "8", "8", "0"), Group("S", "0", "0", "8", "8", "0")});
    LevelFile(3, {Group("U", "0", "0", "8", "8", "0"), Group("V", "0", "0", "8", "8", "0")});
    Catalogues();
    Load(1);
    Load(2);
    EXPECT_EQ(World.Snapshots[2].worldFTileIDString, "IDR");
    EXPECT_EQ(World.Snapshots[3].worldFTileIDString, "IDS");
    Load(3);
    EXPECT_EQ(World.Snapshots[0].worldFTileIDString, "IDP");
    EXPECT_EQ(World.Snapshots[1].worldFTileIDString, "IDQ");
    EXPECT_EQ(World.Snapshots[2].worldFTileIDString, "IDR");
    EXPECT_EQ(World.Snapshots[3].worldFTileIDString, "IDV");  // U, then V, overwrote slot 3
    EXPECT_EQ(World.SnapshotSlot, 3);
    // The same level again: same objects at the same indices.
    Load(1);
    EXPECT_EQ(World.Objects[0].worldFTileIDString, "IDP");
    EXPECT_EQ(World.Snapshots[3].worldFTileIDString, "IDQ");
}

TEST_F(LevelLoad, LevelSoundsAndLoadingMusic) {
    Sound("#L1");
    Sound("#L1000");
    Sound("#L999");
    Sound("#L-2");
    Sound("MUSIC");
    World.FILELOADMUSIC = "MUSIC";
    World.MultitaskConfigured = 9;
    LevelFile(1, {});
    LevelFile(998, {});
    LevelFile(999, {});
    LevelFile(1000, {});
    LevelFile(-2, {Group("A", "0", "0", "8", "8", "0")});
    Catalogues();

    World.MultitaskDelay = 0;
    Load(1);
    EXPECT_EQ(World.CurrentLevel, 1);
    EXPECT_EQ(World.LevelLoading, 0);
    EXPECT_EQ(World.MultitaskDelay, 9);
    PfDoubleSound first = PfDoubleSoundState(World.LevelSound);
    EXPECT_EQ(first.path, World.SOUNDPATH + "#L1.wav");
    EXPECT_TRUE(first.playing && first.looped);
    EXPECT_EQ(first.volume, 10);
    PfDoubleSound music = PfDoubleSoundState(World.LoadSoundId);
    EXPECT_TRUE(music.valid);
    EXPECT_FALSE(music.playing);  // stopped after the load, not freed
    EXPECT_TRUE(PfDoubleCalls("SoundPlay").at(0).b != 0);

    const int32_t firstHandle = World.LevelSound;
    const int32_t firstMusic = World.LoadSoundId;
    Load(1000);
    EXPECT_FALSE(PfDoubleSoundState(firstHandle).valid);
    EXPECT_FALSE(PfDoubleSoundState(firstMusic).valid);
    EXPECT_EQ(PfDoubleSoundState(World.LevelSound).volume, 100);

    Load(-2);
    EXPECT_EQ(PfDoubleSoundState(World.LevelSound).path, World.SOUNDPATH + "#L-2.wav");
    EXPECT_EQ(World.Objects[0].ObjectFile, "A");  // LVL-2.dll was read

    // Level 999 is the last of the quiet ones; from 1000 up the sound plays at full volume.
    Load(999);
    EXPECT_EQ(PfDoubleSoundState(World.LevelSound).volume, 10);

    Load(998);
    EXPECT_EQ(World.LevelSound, -1);
    std::string log = ReadWholeFile(World.WARNINGS);
    EXPECT_NE(log.find("COULD NOT FIND SOUND:" + World.SOUNDPATH + "#L998.wav\r\n"), std::string::npos) << log;
}

TEST_F(LevelLoad, MissingLevelFile) {
    Catalogues();
    World.Objects[0].MapX = 30.0f;
    World.Objects[0].MapY = 40.0f;
    Load(5);
    EXPECT_EQ(World.LevelFileMissing, 1);
    EXPECT_EQ(Level.LastObjectIndex, 0);
    // A plain run writes nothing for the file itself: the log holds the missing level
    // sound's block alone.
    const std::string warning = "\r\nCOULD NOT FIND LEVEL:" + LevelFileName(5) + "\r\n";
    std::string log = ReadWholeFile(World.WARNINGS);
    EXPECT_EQ(log.find(warning), std::string::npos) << log;
    EXPECT_EQ(log.find("TESSARA WARNING:"), log.rfind("TESSARA WARNING:")) << log;
    EXPECT_NE(log.find("COULD NOT FIND SOUND:"), std::string::npos) << log;
    // The shift still runs with object 0 as it stands.
    EXPECT_EQ(Level.MatrixOffsetX, 30.0f);
    EXPECT_EQ(World.Objects[0].MapX, 0.0f);
    EXPECT_EQ(PfDoubleCount("Flip"), 0u);

    // Opened for its author (a collector listens: --watch, the editor, the checker), the
    // world is told once which file it lacks, though every layer's pass fails to open it.
    ContentCollector listening;
    listening.problem = [](const ContentProblem&) {};
    InstallContentCollector(listening);
    Load(5);
    InstallContentCollector(ContentCollector{});
    log = ReadWholeFile(World.WARNINGS);
    EXPECT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_EQ(log.find(warning), log.rfind(warning)) << log;
}

TEST_F(LevelLoad, StretchedObjectCoversTheScreenAndStopsClearing) {
    Type("BG", {"worldFStretch", "1"});
    Program.ScreenWidth = 800.0f;
    Program.ScreenHeight = 600.0f;
    World.SOURCEWIDTH = 400.0f;
    World.SOURCEHEIGHT = 300.0f;
    LevelFile(1, {Group("BG", "0", "0", "10", "10", "0")});
    Catalogues();
    Load(1);
    EXPECT_EQ(Level.ClearEachFrame, 0);
    EXPECT_EQ(World.Objects[0].Width, 20.0f);
    EXPECT_EQ(PfDoubleSpriteState(World.Objects[0].CurrentSprite).width, 800);
    EXPECT_EQ(PfDoubleSpriteState(World.Objects[0].CurrentSprite).height, 600);
}

TEST_F(LevelLoad, ObjectSoundsAndTheSlotsEarlierSound) {
    Type("S", {"worldFTileSoundFile", "buzz"});
    Sound("buzz");
    LevelFile(1, {Group("S", "0", "0", "8", "8", "0")});
    LevelFile(2, {Group("A", "0", "0", "8", "8", "0")});
    LevelFile(3, {Group("S", "0", "0", "8", "8", "0")});
    Catalogues();
    Load(1);
    const int32_t buzz = World.Objects[0].SoundIndex;
    ASSERT_TRUE(PfSoundValid(buzz));
    EXPECT_EQ(World.Objects[0].SoundStartTime, 0);
    // An object without a sound name keeps the handle its slot held.
    Load(2);
    EXPECT_EQ(World.Objects[0].SoundIndex, buzz);
    // An object with a sound replaces it; the earlier handle is released.
    Load(3);
    EXPECT_NE(World.Objects[0].SoundIndex, buzz);
    EXPECT_TRUE(PfSoundValid(World.Objects[0].SoundIndex));
    EXPECT_FALSE(PfSoundValid(buzz));
}

TEST_F(LevelLoad, MoreGroupsThanTheTablesHoldStopAtTheLimit) {
    World.MAXOBJECTS = 50;
    SizeWorldArrays();
    std::string text = "0\n0\n";
    for (int i = 0; i < 10000; ++i)
        text += "G\nB\n-\n" + std::to_string(i) + "\n0\n4\n4\n" + std::to_string(i % 3) + "\n";
    RawLevel(1, text);
    Catalogues();
    Load(1);
    EXPECT_EQ(Level.LastObjectIndex, 50);
    EXPECT_EQ(World.Objects.size(), 51u);
    EXPECT_EQ(Level.CollisionCount, 51);
    EXPECT_EQ(Level.LastCollisionIndex, 50);
    EXPECT_EQ(World.SnapshotSlot, 50);
    EXPECT_EQ(PfDoubleCount("Flip"), 51u);
    // All of them came from layer 0 (every third group), in file order.
    EXPECT_EQ(World.Objects[50].MapX + Level.MatrixOffsetX, 150.0f);
}

TEST_F(LevelLoad, BrokenLevelFilesLoadWhatTheyCan) {
    struct Case {
        const char* what;
        std::string bytes;
        int32_t lastIndex;
    };
    const std::string big(1 << 20, '7');
    const Case cases[] = {
        // The group is cut short: its missing lines read as empty, so layer 0.
        {"missing value lines", "0\n0\nTILE\nA\n-\n12\n", 0},
        {"non-numeric values", "x\ny\nTILE\nA\n-\nten\n1e\n-\n.\nzero\n", 0},
        {"huge numbers",
         "99999999999999\n-99999999999999\nTILE\nA\n-\n1e38\n-1e39\n3e38\n1e300\n0\n"
         "TILE\nA\n-\n1\n1\n1\n1\n4294967296\n",
         0},
        {"a 1 MB line", "0\n0\nTILE\n" + big + "\n-\n1\n1\n1\n1\n0\nTILE\nA\n-\n1\n1\n1\n1\n0\n", 0},
        {"CR-only line ends", "0\r0\rTILE\rA\r-\r1\r1\r1\r1\r0\rTILE\rB\r-\r1\r1\r1\r1\r0\r", 1},
        {"a NUL byte", std::string("0\n0\nTILE\nA") + '\0' + "junk\n-\n1\n1\n1\n1\n0\nTILE\nB\n-\n1\n1\n1\n1\n0\n", 0},
    };
    Catalogues();
    for (const Case& c : cases) {
        RawLevel(7, c.bytes);
        World.Objects[0] = WorldObject{};
        World.RequestedLevel = 7;
        World.CurrentLevel = 0;
        LoadLevel();
        EXPECT_EQ(Level.LastObjectIndex, c.lastIndex) << c.what;
        EXPECT_EQ(World.Objects[0].ObjectFile, "A") << c.what;
    }
    // The NUL byte split "A<NUL>junk" into two lines, so the rest of A's group moved up
    // by one (layer 1, y 1) and B's group, read out of step, named no type.
    EXPECT_EQ(World.Objects[0].MapY + Level.MatrixOffsetY, 1.0f);
    EXPECT_EQ(World.Objects[0].Height, 1.0f);
}

}  // namespace
