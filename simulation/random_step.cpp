// Rolls the chances of one object: a new spin, a flicker and a change of direction, each enabled
// by its own field or type. RunBehaviours calls it before the collision pass and again after the
// move, so each chance is drawn twice a frame.
#define FAULT_MODULE "SGFXCORE"
#include "random_step.h"

#include "broad_phase.h"
#include "numbers.h"
#include "pf_system.h"
#include "state.h"

#include <cstddef>
#include <string_view>

using namespace std::string_view_literals;

void RandomStep(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];

    if (o.worldFTileIDString == "DEFAULTROTOR"sv) {
        // The spin is set in hundredths: a draw of 7 gives 0.07.
        if (PfRandom(100) == 5) o.worldFTileRotate = static_cast<float>(PfRandom(10)) / 100.0f;
    }

    if (o.worldFTileFlire != 0.0f) {
        const int32_t r = PfRandom(RoundToInt32(o.worldFTileFlire));
        // Hidden is -1, not 0: UpdateObject still runs the object, so a later draw can show it
        // again.
        o.IsActive = r == 0 ? -1 : 1;
    }

    if (o.worldFTileRandomMove != 0) {
        const int32_t r = PfRandom(o.worldFTileRandomMove);
        // An axis at 0 is not started: case 1 turns (-1, 0) into (1, 0).
        const bool h = o.worldFTileMoveH != 0.0f, v = o.worldFTileMoveV != 0.0f;
        switch (r) {
        case 1:
            if (h) o.worldFTileMoveH = 1.0f;
            if (v) o.worldFTileMoveV = 1.0f;
            break;
        case 2:
            if (h) o.worldFTileMoveH = -1.0f;
            if (v) o.worldFTileMoveV = -1.0f;
            break;
        case 3:
            if (v) o.worldFTileMoveV = -1.0f;
            break;
        case 4:
            if (h) o.worldFTileMoveH = -1.0f;
            break;
        case 5:
            if (h) o.worldFTileMoveH = 1.0f;
            break;
        case 6:
            if (v) o.worldFTileMoveV = 1.0f;
            break;
        default: break;
        }
    }
    BroadPhaseNoteChange(i);
}
