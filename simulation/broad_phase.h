// Collision broad phase. The collision pass tests a mover against every entry of the
// collision list; with UseBroadPhase nonzero (the default) it first looks the entries up
// in uniform grids of the candidates' predicted boxes and tests only those near the
// mover, in list order and with the same exact rule, so every contact, reaction and
// random draw is the same as with the plain scan (UseBroadPhase 0).
//
// The grids are laid out from the object table whenever UpdateObject is called with an
// index other than the previous call's index + 1 (the start of a pass over the objects),
// and follow every change the simulation makes during a pass. Code outside the
// simulation that moves, resizes or switches collidable objects in the middle of a pass
// must call BroadPhaseInvalidate afterwards.
//
// The broad phase only answers which entries may touch a box; the collision pass tests
// them and reacts.
#pragma once
#include "sim_shared.h"

#include <cstddef>
#include <cstdint>

extern int8_t UseBroadPhase;
void BroadPhaseInvalidate();

// The index whose UpdateObject is running, -1 between updates; set by the broad phase
// alone.
extern int32_t BroadPhaseUpdating;
void BroadPhaseNoteOtherChange(int32_t k);
// The simulation changed object k (position, size, direction, permissions or flags).
// Most changes are the updating object's own, which the end of its update takes up:
// those cost no call.
inline void BroadPhaseNoteChange(int32_t k) {
    if (k < 0 || k != BroadPhaseUpdating) BroadPhaseNoteOtherChange(k);
}

// The start and the end of UpdateObject(i). The grids follow the update when
// UseBroadPhase is nonzero at its start: the start then lays them out if a new pass
// begins, and the end brings object i up to date.
void BroadPhaseStartUpdate(int32_t i);
void BroadPhaseEndUpdate(int32_t i);

// The list positions whose filed boxes touch the mover's box m, in list order; the
// mover's first listing is left out, a second one is not. The positions stay valid until
// the next query or layout. False, with nothing found, unless the grids are laid out and
// follow the running update of the mover: its collision pass then scans the whole list.
struct BroadPhaseFound {
    const int32_t* positions = nullptr;
    size_t count = 0;
};
bool BroadPhaseQuery(int32_t mover, sim::Box m, BroadPhaseFound& answer);

// The object listed at a position and the box filed for it now (a box that meets nothing
// while the object cannot be hit).
struct BroadPhaseEntry {
    int32_t object;
    sim::Box box;
};
BroadPhaseEntry BroadPhaseFiled(int32_t position);
