#define FAULT_MODULE "OBJDRAW"
// What the simulation leaves to the end of each frame: movement permissions given back,
// touch effects wearing off, and the life countdown that retires objects.
#include "end_of_frame.h"

#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"

static WorldObject* ObjectAt(int32_t object) {
    return ObjectInTable(object) ? &World.Objects[static_cast<size_t>(object)] : nullptr;
}

void SettleObject(int32_t object) {
    FAULT_MARK();
    WorldObject* o = ObjectAt(object);
    if (!o) return;
    o->CanMoveH = 1;
    o->CanMoveV = 1;
    if (o->worldFTileTouchTransparency != 0) o->worldFTileTransparency = static_cast<float>(o->TransparencyStart);
    if (o->worldFTileTouchRotate != 0) {
        // Both steps run: a spin smaller than one step overshoots and comes back, so it
        // settles near zero instead of reaching it.
        if (o->worldFTileRotate > 0.0f) o->worldFTileRotate += -0.05f;
        if (o->worldFTileRotate < 0.0f) o->worldFTileRotate += 0.05f;
    }
}

int32_t CountDownLifeTime(int32_t object) {
    FAULT_MARK();
    WorldObject* o = ObjectAt(object);
    if (!o) return 0;
    if (o->worldFTileLifeTime <= 0) return 0;
    const int32_t now = PfClock();
    // The stamp already holds the interval and the test adds it again, so after the
    // first tick the ticks come two intervals apart.
    if (!ClockLater(now, ClockAdd(o->LifeTimeStamp, o->worldFTileTimerMS))) return 0;
    o->LifeTimeStamp = ClockAdd(now, o->worldFTileTimerMS);
    o->worldFTileLifeTime -= 1;
    if (o->worldFTileLifeTime < 1) {
        o->IsActive = 0;
        // The firing object may fire again once its shot is gone.
        if (WorldObject* owner = ObjectAt(o->OwnerIndex)) owner->HasLiveShot = 0;
        if (o->SoundIndex != 0) PfSoundStop(o->SoundIndex);
    }
    return 0;
}
