// Fires by reusing an object that already sits in the table; no object is created. FireWeapon
// searches the table for a shot, PlaceShot restores and positions it, and RestoreFromSnapshot
// copies the stored fields back. The position is written after the restore, and the broad phase is
// told once the shot is in place.
#define FAULT_MODULE "SGFXCORE"
#include "firing.h"

#include "broad_phase.h"
#include "pf_system.h"
#include "sim_shared.h"
#include "state.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

using namespace sim;
using namespace std::string_view_literals;

void FireWeapon(int32_t shooter, float x, float y) {
    FAULT_MARK();
    if (!ObjectInTable(shooter)) return;
    const WorldObject& s = World.Objects[static_cast<size_t>(shooter)];
    const int32_t last = LastLiveIndex();
    for (int32_t k = 0; k <= last; ++k) {
        const WorldObject& c = World.Objects[static_cast<size_t>(k)];
        if (c.IsActive != 0 || c.worldFTileIDString != s.useWeapon) continue;
        // The flag read is the one of the object that fired the shooter; for an object
        // never fired that is object 0. An owner outside the table has no flag set.
        const int32_t owner = s.OwnerIndex;
        if (!ObjectInTable(owner) || World.Objects[static_cast<size_t>(owner)].HasLiveShot == 0)
            PlaceShot(k, x, y, shooter);
        // Returning here even when the owner's flag refused the shot means later matches are not
        // tried, so one call places at most one shot.
        return;
    }
}

void PlaceShot(int32_t shot, float x, float y, int32_t shooter) {
    FAULT_MARK();
    if (!ObjectInTable(shot)) return;
    WorldObject& t = World.Objects[static_cast<size_t>(shot)];
    if (t.worldFTileIDString == "GREENFIREFLY"sv) {
        if (!ObjectInTable(shooter)) return;
        WorldObject& s = World.Objects[static_cast<size_t>(shooter)];
        RestoreFromSnapshot(shot);
        // The shot's corner lands on the shooter's middle: x 100 and width 32 give 116.
        t.MapX = x + s.Width / 2.0f;
        t.MapY = y + s.Height / 2.0f;
        t.OwnerIndex = shooter;
        // RetireFirefly finds the shooter through OwnerIndex and sets this flag back to 0, so the
        // two are written together.
        s.HasLiveShot = 1;
    } else if (t.worldFTileIDString == "WATERPIXEL"sv) {
        RestoreFromSnapshot(shot);
        t.MapX = x + t.Width / 2.0f;
        t.MapY = y + t.Height / 2.0f;
    } else {
        return;
    }
    BroadPhaseNoteChange(shot);
}

void RestoreFromSnapshot(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    // With no snapshots the bound is -1 and the loop does not run; signed 64 bits keep that -1
    // from wrapping.
    const int64_t top = std::min<int64_t>(Level.LastObjectIndex, static_cast<int64_t>(World.Snapshots.size()) - 1);
    for (int64_t m = 0; m <= top; ++m) {
        const ObjectSnapshot& s = World.Snapshots[static_cast<size_t>(m)];
        // The match is by type, not by index: the first snapshot of a type serves each object of
        // that type.
        if (s.worldFTileIDString != o.worldFTileIDString) continue;
        o.IsActive = s.IsActive;
        o.worldFTileCollision = s.worldFTileCollision;
        o.worldFTileTransparency = static_cast<float>(s.Transparency);
        o.worldFTileMoveV = s.worldFTileMoveV;
        o.worldFTileMoveH = s.worldFTileMoveH;
        o.VeloY = s.VeloY;
        o.VeloX = s.VeloX;
        o.worldFTileVELO = s.worldFTileVELO;
        o.worldFTileRotate = s.worldFTileRotate;
        o.useWeapon = s.useWeapon;
        o.worldFTileLifeTime = s.worldFTileLifeTime;
        o.LifeTimeStamp = s.LifeTimeStamp;
        o.worldFTileTimerMS = s.worldFTileTimerMS;
        o.worldFTileSoundFile = s.worldFTileSoundFile;
        o.worldFTileSoundDuration = s.worldFTileSoundDuration;
        BroadPhaseNoteChange(i);
        return;
    }
}
