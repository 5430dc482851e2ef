// Decides what a contact does to both objects. ReactToContact first applies what the touched
// object brings, namely transport, transparency and spin, and then takes one branch by the mover's
// type. The reactions work through the permissions and directions that the later move reads.
// TestContact has already frozen the mover's moving axes, so a branch that changes no permission
// leaves it blocked.
#define FAULT_MODULE "ACTIONS"
#include "react.h"

#include "broad_phase.h"
#include "pf_system.h"
#include "state.h"

#include <string_view>

using namespace std::string_view_literals;

namespace {

// Both axes open again, including one frozen by an earlier contact of the same pass; a later
// contact can freeze them anew.
void Release(WorldObject& m) {
    m.CanMoveH = 1;
    m.CanMoveV = 1;
}

void Reverse(WorldObject& m) {
    m.worldFTileMoveH = -m.worldFTileMoveH;
    m.worldFTileMoveV = -m.worldFTileMoveV;
}

}  // namespace

void ReactToContact(int32_t mover, int32_t other) {
    FAULT_MARK();
    if (!ObjectInTable(mover) || !ObjectInTable(other)) return;
    WorldObject& m = World.Objects[static_cast<size_t>(mover)];
    WorldObject& o = World.Objects[static_cast<size_t>(other)];

    // Transport goes first because it sets the mover's direction, which the spin below reads and
    // the type branch may still turn.
    if (o.worldFTileTransport != 0) ReactTransport(mover, other);

    if (o.worldFTileTouchTransparency != 0 && m.worldFTileIDString != "LIGHTBLUE"sv)
        o.worldFTileTransparency = static_cast<float>(o.worldFTileTouchTransparency);

    if (o.worldFTileTouchRotate != 0) {
        // The push is a tenth of the summed directions: a spin of 0.95 hit by (1, 1) becomes 1.15
        // and is held at 1, while (1, -1) cancels out and adds nothing.
        float spin = o.worldFTileRotate + (m.worldFTileMoveH + m.worldFTileMoveV) / 10.0f;
        if (spin > 1.0f) {
            spin = 1.0f;
        } else if (spin < -1.0f) {
            spin = -1.0f;
        }
        o.worldFTileRotate = spin;
    }

    const std::string& type = m.worldFTileIDString;
    // The branches exclude one another, and the named types come before the player test.
    if (type == "LIGHTBLUE"sv) {
        ReactLightBlue(mover, other);
    } else if (type == "BASEWANZE"sv || type == "YELLOWSPIDER"sv) {
        ReactCrawler(mover, other);
    } else if (m.worldFTilePlayerID != 0) {
        ReactPlayer(mover, other);
    } else {
        // Both draws are made whatever the first gives.
        if (PfRandom(10) == 5) m.worldFTileMoveH = -m.worldFTileMoveH;
        if (PfRandom(10) == 1) m.worldFTileMoveV = -m.worldFTileMoveV;
    }
    BroadPhaseNoteChange(mover);
}

void ReactTransport(int32_t mover, int32_t other) {
    FAULT_MARK();
    if (!ObjectInTable(mover) || !ObjectInTable(other)) return;
    WorldObject& m = World.Objects[static_cast<size_t>(mover)];
    const std::string& type = World.Objects[static_cast<size_t>(other)].worldFTileIDString;
    if (type == "WALKDOWN"sv || type == "WALKUP"sv) {
        // One axis is opened and the other closed, whatever the freeze left. The direction is
        // written even if the mover had none on that axis, so a mover standing still is carried
        // along.
        m.CanMoveH = 0;
        m.CanMoveV = 1;
        m.worldFTileMoveV = type == "WALKDOWN"sv ? 1.0f : -1.0f;
    } else if (type == "WALKLEFT"sv || type == "WALKRIGHT"sv) {
        m.CanMoveH = 1;
        m.CanMoveV = 0;
        m.worldFTileMoveH = type == "WALKRIGHT"sv ? 1.0f : -1.0f;
    } else {
        return;
    }
    BroadPhaseNoteChange(mover);
}

void ReactLightBlue(int32_t mover, int32_t other) {
    FAULT_MARK();
    if (!ObjectInTable(mover) || !ObjectInTable(other)) return;
    WorldObject& m = World.Objects[static_cast<size_t>(mover)];
    const std::string& type = World.Objects[static_cast<size_t>(other)].worldFTileIDString;
    if (type == "LIGHTBLUE"sv) {
        // Two of a kind pass each other.
        Release(m);
        if (PfRandom(10) > 5) Reverse(m);
    } else if (type == "TRANSVEGI"sv) {
        Release(m);
    } else {
        // Frozen for this frame; a reversed creature leaves the obstacle in the next.
        if (PfRandom(10) > 5) Reverse(m);
    }
    BroadPhaseNoteChange(mover);
}

void ReactCrawler(int32_t mover, int32_t other) {
    FAULT_MARK();
    if (!ObjectInTable(mover) || !ObjectInTable(other)) return;
    // This type lets crawlers through; on any other the freeze stays.
    if (World.Objects[static_cast<size_t>(other)].worldFTileIDString == "TRANSVEGI"sv) {
        Release(World.Objects[static_cast<size_t>(mover)]);
        BroadPhaseNoteChange(mover);
    }
}

void ReactPlayer(int32_t mover, int32_t other) {
    FAULT_MARK();
    if (!ObjectInTable(mover) || !ObjectInTable(other)) return;
    // Players pass the same type as crawlers do, and keep the freeze or the transport's
    // permissions on the rest.
    if (World.Objects[static_cast<size_t>(other)].worldFTileIDString == "TRANSVEGI"sv) {
        Release(World.Objects[static_cast<size_t>(mover)]);
        BroadPhaseNoteChange(mover);
    }
}
