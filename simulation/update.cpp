// Runs one object through its frame, between the start and end calls of the broad phase.
// UpdateObject refreshes the screen flags and lets active objects on the screen go through
// RunBehaviours and the game hook. In RunBehaviours the order carries the result: directions are
// chosen first, the collision pass may then freeze an axis, and the move applies what is left.
#define FAULT_MODULE "SGFXCORE"
#include "update.h"

#include "broad_phase.h"
#include "firing.h"
#include "game_hook.h"
#include "movement.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "random_step.h"
#include "sim_shared.h"
#include "state.h"
#include "steering.h"

#include <cstddef>
#include <string_view>

using namespace sim;
using namespace std::string_view_literals;

void UpdateObject(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    BroadPhaseStartUpdate(i);

    // This comes before the flags are refreshed, so it judges by the flag of the previous update.
    RetireFirefly(i);

    UpdateScreenFlags(i);
    WorldObject& o = World.Objects[static_cast<size_t>(i)];

    if (HasAnimation(o) && o.animAutoPlay != 0) StepDefaultAnimation(i);

    if (o.IsActive != 0 && o.IsInScreen == 1) {
        RunBehaviours(i);
        GameHook(i);
    } else if (o.IsInScreen == 0 && PfSoundValid(o.SoundIndex)) {
        PfSoundStop(o.SoundIndex);
    }

    BroadPhaseEndUpdate(i);
}

void UpdateScreenFlags(int32_t i) {
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    const float sx = Level.MatrixOffsetX, sy = Level.MatrixOffsetY;
    const float w = Program.ScreenWidth, h = Program.ScreenHeight;
    // The edges count as on the screen: at offset 0, MapX -10 with width 10 gives 0 and passes.
    // The full test below is strict, so an object at exactly 0 is not fully inside.
    o.IsInScreen =
        (o.MapX + o.Width + sx >= 0.0f && o.MapX + sx <= w && o.MapY + o.Height + sy >= 0.0f && o.MapY + sy <= h) ? 1
                                                                                                                  : 0;
    o.IsFullyInScreen =
        (o.MapX + sx > 0.0f && o.MapX + sx + o.Width < w && o.MapY + sy > 0.0f && o.MapY + sy + o.Height < h) ? 1 : 0;
}

void RunBehaviours(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    // The shot starts from where the shooter stands before this frame's move.
    if (!o.useWeapon.empty()) FireWeapon(i, o.MapX, o.MapY);
    if (o.worldFTileFadeIn != 0.0f) StepFadeIn(i);
    if (o.worldFTileFollowObject != 0) FollowTarget(o.worldFTileFollow, i);
    if (o.worldFTileRotate != 0.0f) ApplyRotation(i, o.Width, o.Height, o.Angle);
    if (o.worldFTilePlayerID != 0) SteerObject(i);
    RandomStep(i);
    if (o.worldFTileCollision != 0 && o.worldFTileVELO != 0.0f) CollideObject(i);
    MoveObject(i);
    // The scroll must come before the second RandomStep, which could change the direction the
    // player has just moved in.
    if (o.worldFTilePlayerID != 0 && World.DYNAMICSCROLL != 0) ScrollWithPlayer(i);
    RandomStep(i);
}

void StepDefaultAnimation(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    if (!AnimationDue(o)) return;
    const ObjectFrames& f = FramesOf(o);
    StepFrame(o, o.AnimFramesDefault, f.DefaultSprites, f.DefaultWidths, f.DefaultHeights);
    BroadPhaseNoteChange(i);
}

void RetireFirefly(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    if (o.IsInScreen != 0 || o.IsActive == 0 || o.worldFTileIDString != "GREENFIREFLY"sv) return;
    o.IsActive = 0;
    // The owner is freed before OwnerIndex is reset, since the index is the only way to reach it
    // here.
    if (ObjectInTable(o.OwnerIndex)) World.Objects[static_cast<size_t>(o.OwnerIndex)].HasLiveShot = 0;
    o.OwnerIndex = 0;
    if (o.SoundIndex != 0) PfSoundStop(o.SoundIndex);
    BroadPhaseNoteChange(i);
}

void StepFadeIn(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    if (o.worldFTileFadeIn > 0.0f) {
        // The value may pass below 0 and is set to 0 on the next call: 5 with step 2 runs 3, 1,
        // -1, 0. At 0 RunBehaviours stops calling.
        o.worldFTileFadeIn -= o.worldFTileFadeInStep;
    } else {
        o.worldFTileFadeIn = 0.0f;
    }
}
