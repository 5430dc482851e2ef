// Firing pool objects and resetting them from the snapshots of the level load.
#include "test_sim_world.h"

#include "firing.h"

using namespace simtest;

namespace {

// Drives the object update through the firing of a shot: an inactive object of the weapon's type
// is taken from the pool, restored from the first snapshot with the same id and placed relative to
// its firer. Pool supplies the hidden objects and Snapshot the record to restore from; FreshWorld
// has to come before both, because they write into its tables. Pass and EndFrame run whole frames,
// while UpdateObject and RestoreFromSnapshot are called alone to look at a single step.
void Snapshot(int32_t slot, const std::string& id, float moveH, int32_t lifeTime = 0) {
    ObjectSnapshot& s = World.Snapshots[static_cast<size_t>(slot)];
    s.worldFTileIDString = id;
    s.IsActive = 1;
    s.worldFTileCollision = 1;
    s.Transparency = 200;
    s.worldFTileMoveH = moveH;
    s.worldFTileMoveV = 0.5f;
    s.VeloX = 0;  // fired objects stay where they are placed
    s.VeloY = 0;
    s.worldFTileVELO = 3;
    s.worldFTileRotate = 0.25f;
    s.useWeapon = "";
    s.worldFTileLifeTime = lifeTime;
    s.LifeTimeStamp = 17;
    s.worldFTileTimerMS = 40;
    s.worldFTileSoundFile = "zap";
    s.worldFTileSoundDuration = 300;
}

// Pool objects of a type, created hidden, placed on the screen.
void Pool(int32_t from, int32_t to, const std::string& id) {
    // Both ends are included, so Pool(3, 3) makes one object, at y = 50 + 10 * 3 = 80.
    for (int32_t k = from; k <= to; ++k) {
        WorldObject& o = Place(k, id, 500, 50 + 10.0f * static_cast<float>(k), 6, 6);
        o.IsActive = 0;
        // A firefly whose flag is 0 is retired by its own update, so it would vanish in the very
        // pass that fired it.
        o.IsInScreen = 1;
    }
}

TEST(SimFire, FiringObjectOtherThanZeroEmptiesAPoolOnePerFrame) {
    FreshWorld(6);
    Place(0, "ROCK", 10, 10);
    WorldObject& shooter = Place(1, "SHOOTER", 100, 200, 40, 20);
    shooter.useWeapon = "GREENFIREFLY";
    Pool(2, 4, "GREENFIREFLY");
    Snapshot(5, "GREENFIREFLY", 1);
    for (int32_t frame = 1; frame <= 4; ++frame) {
        Pass();
        EndFrame();
        for (int32_t k = 2; k <= 4; ++k) {
            const WorldObject& fly = World.Objects[static_cast<size_t>(k)];
            // Object 2 goes out in frame 1, object 3 in frame 2 and object 4 in frame 3; frame 4
            // finds the pool empty and must change nothing.
            const bool fired = k - 1 <= frame;
            EXPECT_EQ(fly.IsActive, fired ? 1 : 0) << "frame " << frame << " object " << k;
            if (!fired) continue;
            EXPECT_FLOAT_EQ(fly.MapX, 120) << "top-left corner at the firer's centre";
            EXPECT_FLOAT_EQ(fly.MapY, 210);
            EXPECT_EQ(fly.OwnerIndex, 1);
        }
        // Set since frame 1, yet the shots of frames 2 and 3 still went out: the flag does not
        // hold back this firer, unlike object 0 in the next test.
        EXPECT_EQ(shooter.HasLiveShot, 1);
    }
}

TEST(SimFire, ObjectZeroHasOneLiveFireflyAtATime) {
    FreshWorld(4);
    WorldObject& shooter = Place(0, "SHOOTER", 100, 200, 40, 20);
    shooter.useWeapon = "GREENFIREFLY";
    Pool(1, 2, "GREENFIREFLY");
    Snapshot(3, "GREENFIREFLY", 1);
    for (int frame = 0; frame < 3; ++frame) {
        Pass();
        EndFrame();
    }
    EXPECT_EQ(World.Objects[1].IsActive, 1);
    EXPECT_EQ(World.Objects[2].IsActive, 0) << "its own HasLiveShot blocks object 0";

    // The firefly leaves the screen: found off it at one update, retired at the next.
    World.Objects[1].MapX = -100;
    Pass();
    EndFrame();
    EXPECT_EQ(World.Objects[1].IsActive, 1);
    Pass();
    EndFrame();
    EXPECT_EQ(World.Objects[1].IsActive, 0);
    // The firer comes first in the pass and still saw the flag set, so the shot it may now fire
    // has to wait for the next pass.
    EXPECT_EQ(shooter.HasLiveShot, 0);
    // The lowest pool object is taken again, but it is updated after its firer with the
    // on-screen flag of the place it left: it is retired in the same pass.
    Pass();
    EndFrame();
    EXPECT_EQ(World.Objects[1].IsActive, 0);
    // No longer -100: the object was fired and placed at 100 + 40 / 2 before its own update
    // retired it.
    EXPECT_FLOAT_EQ(World.Objects[1].MapX, 120);
    EXPECT_EQ(shooter.HasLiveShot, 0);
    Pass();
    EXPECT_EQ(World.Objects[1].IsActive, 1);
    EXPECT_EQ(shooter.HasLiveShot, 1);
    EXPECT_EQ(World.Objects[2].IsActive, 0);
}

TEST(SimFire, WhatCanBeTakenFromThePoolAndWhereItGoes) {
    struct Case {
        const char* what;
        const char* weapon;
        const char* poolType;
        int8_t poolActive;
        // Without a snapshot the shot is still placed but stays inactive, since it is the restore
        // that sets IsActive.
        bool snapshot;
        int8_t active;
        // A water pixel lands half its own size from the firer's corner: 100 + 6 / 2 = 103 and 200
        // + 6 / 2 = 203. 500, 80 is where Pool put it, so it was not taken.
        float x, y;
    } cases[] = {
        {"water pixel", "WATERPIXEL", "WATERPIXEL", 0, true, 1, 103, 203},
        {"water pixel without snapshot", "WATERPIXEL", "WATERPIXEL", 0, false, 0, 103, 203},
        {"pool object hidden by flicker", "WATERPIXEL", "WATERPIXEL", -1, true, -1, 500, 80},
        {"no inactive object of the type", "WATERPIXEL", "ROCK", 0, true, 0, 500, 80},
        {"a type that cannot be fired", "ROCK", "ROCK", 0, true, 0, 500, 80},
        {"names compared case-sensitively", "waterpixel", "WATERPIXEL", 0, true, 0, 500, 80},
    };
    for (const Case& c : cases) {
        FreshWorld(4);
        Place(0, "SHOOTER", 100, 200, 40, 20).useWeapon = c.weapon;
        Pool(3, 3, c.poolType);
        World.Objects[3].IsActive = c.poolActive;
        if (c.snapshot) Snapshot(1, c.poolType, 1);
        World.Objects[1].IsActive = 0;  // a spare zero record
        // Updates the firer alone, so the shot is seen as firing left it, before any update of its
        // own.
        UpdateObject(0);
        const WorldObject& shot = World.Objects[3];
        EXPECT_EQ(shot.IsActive, c.active) << c.what;
        EXPECT_FLOAT_EQ(shot.MapX, c.x) << c.what;
        EXPECT_FLOAT_EQ(shot.MapY, c.y) << c.what;
        EXPECT_EQ(World.Objects[0].HasLiveShot, 0) << c.what << ": only fireflies set the flag";
    }
}

TEST(SimFire, RestoreCopiesTheFirstSnapshotOfTheTypeAndLeavesTheRest) {
    FreshWorld(4);
    WorldObject& o = Place(2, "GREENFIREFLY", 7, 8, 6, 6);
    o.IsActive = 0;
    o.Angle = 2;
    o.CanMoveH = 0;
    o.worldFTileFadeIn = 50;
    o.worldFTilePlayerID = 4;
    o.worldFTileUseMoveLogic = 23;
    o.SoundIndex = 66;
    o.AnimFrame = 3;
    Snapshot(1, "GREENFIREFLY", -1, 12);
    // The object sits in slot 2 itself, but slot 1 comes first in the search, so -1 and 12 are
    // expected rather than 1 and 99.
    Snapshot(2, "GREENFIREFLY", 1, 99);
    Snapshot(3, "WATERPIXEL", 1);
    RestoreFromSnapshot(2);
    EXPECT_EQ(o.IsActive, 1);
    EXPECT_EQ(o.worldFTileCollision, 1);
    EXPECT_FLOAT_EQ(o.worldFTileTransparency, 200);
    EXPECT_FLOAT_EQ(o.worldFTileMoveH, -1);
    EXPECT_FLOAT_EQ(o.worldFTileMoveV, 0.5f);
    EXPECT_FLOAT_EQ(o.worldFTileVELO, 3);
    EXPECT_FLOAT_EQ(o.worldFTileRotate, 0.25f);
    EXPECT_EQ(o.worldFTileLifeTime, 12);
    EXPECT_EQ(o.LifeTimeStamp, 17);
    EXPECT_EQ(o.worldFTileTimerMS, 40);
    EXPECT_EQ(o.worldFTileSoundFile, "zap");
    EXPECT_EQ(o.worldFTileSoundDuration, 300);
    // Untouched.
    EXPECT_FLOAT_EQ(o.MapX, 7);
    EXPECT_FLOAT_EQ(o.Angle, 2);
    EXPECT_EQ(o.CanMoveH, 0);
    EXPECT_FLOAT_EQ(o.worldFTileFadeIn, 50);
    EXPECT_EQ(o.worldFTilePlayerID, 4);
    EXPECT_EQ(o.worldFTileUseMoveLogic, 23);
    EXPECT_EQ(o.SoundIndex, 66);
    EXPECT_EQ(o.AnimFrame, 3);
}

TEST(SimFire, RestoreLooksOnlyAtSlotsUpToTheLastObjectIndex) {
    FreshWorld(4);
    World.Snapshots.resize(10);
    WorldObject& o = Place(1, "GREENFIREFLY", 7, 8, 6, 6);
    o.IsActive = 0;
    Snapshot(6, "GREENFIREFLY", 1);
    RestoreFromSnapshot(1);
    // Slot 6 exists and matches, but lies past the last object index of the four-object world.
    EXPECT_EQ(o.IsActive, 0);
    Level.LastObjectIndex = 6;  // beyond the object table, still within the snapshots
    // Growing the table can move its elements and leave o dangling, so the object is reached by
    // index from here on.
    World.Objects.resize(7);
    RestoreFromSnapshot(1);
    EXPECT_EQ(World.Objects[1].IsActive, 1);
    Level.LastObjectIndex = 500;  // beyond both tables
    World.Objects[1].IsActive = 0;
    RestoreFromSnapshot(1);
    EXPECT_EQ(World.Objects[1].IsActive, 1);
}

}  // namespace
