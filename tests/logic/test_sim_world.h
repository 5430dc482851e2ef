// Small worlds for the simulation tests: objects set up directly in the tables, frames
// run through UpdateObject, the end-of-frame pass reduced to what the simulation relies
// on, and seeds chosen so the random draws come out as a case needs.
#pragma once
#include "broad_phase.h"
#include "double/pf_double.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"
#include "test_support.h"
#include "update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace simtest {

// A fresh engine state with `count` zeroed records, all of them live objects, an empty
// collision list and a 640 x 480 screen.
inline void FreshWorld(int32_t count) {
    PfDoubleReset();
    StartRun();
    StartWorld();
    World.Objects.assign(static_cast<size_t>(count), WorldObject{});
    World.Snapshots.assign(static_cast<size_t>(count), ObjectSnapshot{});
    World.CollisionList.assign(static_cast<size_t>(count), 0);
    Level.CollisionCount = 0;
    Level.LastCollisionIndex = 0;
    Level.LastObjectIndex = count - 1;
    Program.ScreenWidth = 640.0f;
    Program.ScreenHeight = 480.0f;
    UseBroadPhase = 1;
    BroadPhaseInvalidate();
}

// A live object with speed 1 on both axes and both permissions, standing still.
inline WorldObject& Place(int32_t i, const std::string& id, float x, float y, float w = 32.0f, float h = 32.0f) {
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    o.worldFTileIDString = id;
    o.MapX = x;
    o.MapY = y;
    o.Width = w;
    o.Height = h;
    o.IsActive = 1;
    o.CanMoveH = 1;
    o.CanMoveV = 1;
    o.VeloX = 1.0f;
    o.VeloY = 1.0f;
    o.worldFTileVELO = 1.0f;
    return o;
}

// A turn by a random draw: the object's random range, the draw r, and its heading factors
// before (h0, v0) and after (h1, v1).
struct TurnCase {
    int8_t range;
    int32_t r;
    float h0, v0, h1, v1;
};

// A one-object world: a ROCK at (100, 100) with the case's random range and first heading.
inline WorldObject& RockBeforeTurn(const TurnCase& c) {
    FreshWorld(1);
    WorldObject& o = Place(0, "ROCK", 100, 100);
    o.worldFTileRandomMove = c.range;
    o.worldFTileMoveH = c.h0;
    o.worldFTileMoveV = c.v0;
    return o;
}

// Puts an object into the collision list the way the level loader does.
inline void List(int32_t i) {
    World.Objects[static_cast<size_t>(i)].worldFTileCollision = 1;
    World.CollisionList[static_cast<size_t>(Level.CollisionCount)] = i;
    Level.LastCollisionIndex = Level.CollisionCount;
    ++Level.CollisionCount;
}

// One simulation pass over every live index, as the world frame runs it.
inline void Pass() {
    for (int32_t i = 0; i <= Level.LastObjectIndex; ++i) UpdateObject(i);
}

// The end-of-frame effects the simulation depends on: permissions back to 1, touch
// effects wearing off and the life countdown that sends pool objects back.
inline void EndFrame() {
    const int32_t now = PfClock();
    for (int32_t i = 0; i <= Level.LastObjectIndex; ++i) {
        WorldObject& o = World.Objects[static_cast<size_t>(i)];
        o.CanMoveH = 1;
        o.CanMoveV = 1;
        if (o.worldFTileTouchTransparency != 0) o.worldFTileTransparency = static_cast<float>(o.TransparencyStart);
        if (o.worldFTileTouchRotate != 0) {
            if (o.worldFTileRotate > 0.0f) o.worldFTileRotate = o.worldFTileRotate - 0.05f;
            if (o.worldFTileRotate < 0.0f) o.worldFTileRotate = o.worldFTileRotate + 0.05f;
        }
        if (o.worldFTileLifeTime > 0 && ClockLater(now, ClockAdd(o.LifeTimeStamp, o.worldFTileTimerMS))) {
            o.LifeTimeStamp = ClockAdd(now, o.worldFTileTimerMS);
            --o.worldFTileLifeTime;
            if (o.worldFTileLifeTime < 1) {
                o.IsActive = 0;
                if (o.OwnerIndex >= 0 && o.OwnerIndex <= Level.LastObjectIndex)
                    World.Objects[static_cast<size_t>(o.OwnerIndex)].HasLiveShot = 0;
            }
        }
    }
}

// A seed whose first draws are the given (max, value) pairs, in order; the generator is
// left seeded with it.
inline uint64_t SeedFor(const std::vector<std::pair<int32_t, int32_t>>& draws) {
    for (uint64_t seed = 1; seed < 2000000; ++seed) {
        PfRandomSeed(seed);
        bool all = true;
        for (const auto& d : draws) {
            if (PfRandom(d.first) != d.second) {
                all = false;
                break;
            }
        }
        if (all) {
            PfRandomSeed(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed gives the wanted draws";
    return 0;
}

// The draw with maximum nextMax that follows draws with the given maxima from a seed.
// Reseeds the generator.
inline int32_t DrawAfter(uint64_t seed, const std::vector<int32_t>& maxima, int32_t nextMax) {
    PfRandomSeed(seed);
    for (int32_t m : maxima) PfRandom(m);
    return PfRandom(nextMax);
}

// A 3D sprite of the double, made from a BMP header of the given size.
inline int32_t MakeSprite(const TempDir& dir, int32_t w, int32_t h) {
    static int counter = 0;
    const int32_t image = PfImageLoad(dir.write("s" + std::to_string(++counter) + ".bmp", BmpHeader(w, h)));
    return PfSpriteCreate(image);
}

// Live sprites of the double standing for the numbers a test writes in its tables, so
// that animation steps accept them. Reset after FreshWorld, which forgets every handle.
struct SpriteCodes {
    TempDir dir;
    std::map<int32_t, int32_t> handles;
    void Reset() { handles.clear(); }
    int32_t operator()(int32_t code) {
        auto it = handles.find(code);
        if (it != handles.end()) return it->second;
        return handles[code] = MakeSprite(dir, 4, 4);
    }
};

// A playing sound of the double.
inline int32_t MakePlayingSound(const TempDir& dir) {
    const int32_t sound = PfSoundLoad(dir.write("beep.wav", "RIFF...."));
    PfSoundPlay(sound, 0);
    return sound;
}

}  // namespace simtest
