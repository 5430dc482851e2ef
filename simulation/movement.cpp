// Moves an object and finds what it runs into. CollideObject tests the box the object is about to
// reach, and TestContact clears the movement permission of an axis in motion before the reactions
// run. MoveObject then steps with the same prediction, in which a permission of 0 adds nothing. A
// freeze therefore holds back the step only if CollideObject runs before MoveObject.
#define FAULT_MODULE "SGFXCORE"
#include "movement.h"

#include "broad_phase.h"
#include "numbers.h"
#include "pf_system.h"
#include "react.h"
#include "sim_shared.h"
#include "state.h"

#include <cstddef>

using namespace sim;

namespace {

// Both axes are predicted here, for AI objects too, whereas CandidateBox predicts a single axis
// for those.
Box MoverBox(const WorldObject& o) {
    return {RoundPixel(PredictX(o)), RoundPixel(PredictY(o)), RoundPixel(o.Width), RoundPixel(o.Height)};
}

// One entry of the collision pass, exactly as the plain scan takes it.
void TestEntry(int32_t mover, const Box& m, int32_t position) {
    FAULT_MARK();
    const int32_t k = World.CollisionList[static_cast<size_t>(position)];
    // The list may name the mover itself, which would always overlap its own box.
    if (k == mover || !ObjectInTable(k)) return;
    const WorldObject& c = World.Objects[static_cast<size_t>(k)];
    if (!IsCandidate(c)) return;
    const Box b = CandidateBox(c);
    TestContact(m.x, m.y, m.w, m.h, b.x, b.y, b.w, b.h, mover, k);
}

}  // namespace

void MoveObject(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];

    if (o.worldFTilePlayerID == 0) {
        // The draw forces a sign instead of toggling it: 1 turns a horizontal 1 into -1 but leaves
        // -1 alone. Results outside 1 to 4 change nothing.
        const int32_t r = PfRandom(o.worldFTileRandomMove != 0 ? o.worldFTileRandomMove : 5);
        switch (r) {
        case 1:
            if (o.worldFTileMoveH > 0.0f) o.worldFTileMoveH = -o.worldFTileMoveH;
            break;
        case 2:
            if (o.worldFTileMoveH < 0.0f) o.worldFTileMoveH = -o.worldFTileMoveH;
            break;
        case 3:
            if (o.worldFTileMoveV < 0.0f) o.worldFTileMoveV = -o.worldFTileMoveV;
            break;
        case 4:
            if (o.worldFTileMoveV > 0.0f) o.worldFTileMoveV = -o.worldFTileMoveV;
            break;
        default: break;
        }
    }

    if (o.worldFTilePlayerID != 0) {
        StepX(i);
        StepY(i);
        return;
    }

    // The chosen axis is stored in the field itself, 23 for horizontal and 24 for vertical, and
    // holds until another draw of 1 or 2. With any other non-zero value the object stands still
    // until then.
    if (o.worldFTileUseMoveLogic != 0) {
        const int32_t r = PfRandom(100);
        if (r == 1) {
            o.worldFTileUseMoveLogic = 23;
        } else if (r == 2) {
            o.worldFTileUseMoveLogic = 24;
        }
        if (o.worldFTileUseMoveLogic == 23) {
            StepX(i);
            if (HasAnimation(o)) StepHorizontalAnimation(i);
        } else if (o.worldFTileUseMoveLogic == 24) {
            StepY(i);
            if (HasAnimation(o)) StepVerticalAnimation(i);
        }
        return;
    }

    StepX(i);
    StepY(i);
}

void StepX(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    o.MapX = PredictX(o);
    BroadPhaseNoteChange(i);
}

void StepY(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    o.MapY = PredictY(o);
    BroadPhaseNoteChange(i);
}

void StepHorizontalAnimation(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    // A due check restarts the timer, so it is made once per step, and the time is used up even
    // when no direction matches below.
    if (!AnimationDue(o)) return;
    const ObjectFrames& f = FramesOf(o);
    // Rounding lets 0.6 count as 1, while 0 or 2 selects no list and keeps the frame.
    const int32_t d = RoundToInt32(o.worldFTileMoveH);
    if (d == 1) {
        StepFrame(o, o.AnimFramesRight, f.RightSprites, f.RightWidths, f.RightHeights);
    } else if (d == -1) {
        StepFrame(o, o.AnimFramesLeft, f.LeftSprites, f.LeftWidths, f.LeftHeights);
    }
    // A new frame can change Width and Height, and with them the object's box.
    BroadPhaseNoteChange(i);
}

void StepVerticalAnimation(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    if (!AnimationDue(o)) return;
    const ObjectFrames& f = FramesOf(o);
    const int32_t d = RoundToInt32(o.worldFTileMoveV);
    if (d == 1) {
        StepFrame(o, o.AnimFramesDown, f.DownSprites, f.DownWidths, f.DownHeights);
    } else if (d == -1) {
        StepFrame(o, o.AnimFramesUp, f.UpSprites, f.UpWidths, f.UpHeights);
    }
    BroadPhaseNoteChange(i);
}

void CollideObject(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    // The mover's box is predicted once; a contact that freezes an axis does not move it.
    const Box m = MoverBox(World.Objects[static_cast<size_t>(i)]);
    BroadPhaseFound found;
    if (BroadPhaseQuery(i, m, found)) {
        // The entries near the mover, in list order. Their filed boxes stay right while
        // the contacts are handled: the reactions change only the mover (and the look of
        // the other), never what makes a candidate.
        for (size_t j = 0; j < found.count; ++j) {
            const BroadPhaseEntry e = BroadPhaseFiled(found.positions[j]);
            if (e.object == i) continue;  // a second listing of the mover
            TestContact(m.x, m.y, m.w, m.h, e.box.x, e.box.y, e.box.w, e.box.h, i, e.object);
        }
        return;
    }
    // Without an answer from the broad phase every listed entry is tested, by the same rules and
    // in list order.
    const int32_t count = ListedCount();
    for (int32_t p = 0; p < count; ++p) TestEntry(i, m, p);
}

void TestContact(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2, int32_t h2,
                 int32_t mover, int32_t other) {
    FAULT_MARK();
    // Boxes that merely share an edge do not touch: x 0 with width 10 against x 10 fails, as 10 >
    // 10 is false.
    if (!Overlap({x1, y1, w1, h1}, {x2, y2, w2, h2}) || !ObjectInTable(mover)) return;
    WorldObject& m = World.Objects[static_cast<size_t>(mover)];
    if (m.worldFTileMoveH != 0.0f) m.CanMoveH = 0;
    if (m.worldFTileMoveV != 0.0f) m.CanMoveV = 0;
    BroadPhaseNoteChange(mover);
    // The reaction comes after the freeze because it may release the axes again; in the other
    // order the freeze would undo the release.
    ReactToContact(mover, other);
}
