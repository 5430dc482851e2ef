// Turns a target, the keys or a joystick into movement directions, turns sprites and scrolls the
// view. The steering functions write worldFTileMoveH and worldFTileMoveV and leave the position to
// the movement step. ScrollWithPlayer shifts the shared level offsets by the product that step
// uses, so direction and permissions must not change between the two.
#define FAULT_MODULE "SGFXCORE"
#include "steering.h"

#include "ai_hook.h"
#include "broad_phase.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_keycodes.h"
#include "pf_system.h"
#include "sim_shared.h"
#include "state.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace sim;

namespace {

constexpr float Pi = 3.1415927f;

}  // namespace

// ---------------------------------------------------------------------------
// Following and rotation

void FollowTarget(const std::string& name, int32_t follower) {
    FAULT_MARK();
    const int32_t last = LastLiveIndex();
    for (int32_t k = 0; k <= last; ++k) {
        const WorldObject& c = World.Objects[static_cast<size_t>(k)];
        // The first match in table order wins, and one hidden by flicker (-1) still counts.
        // Without a match the follower keeps its direction.
        if (c.IsActive != 0 && c.worldFTileIDString == name) {
            SteerTowards(k, follower);
            return;
        }
    }
}

void SteerTowards(int32_t target, int32_t follower) {
    FAULT_MARK();
    if (!ObjectInTable(target) || !ObjectInTable(follower)) return;
    WorldObject& f = World.Objects[static_cast<size_t>(follower)];
    // An AI follower leaves the whole decision to AiDecide; the sign steering below is for the
    // others.
    if (f.AI != 0) {
        AiDecide(target, follower, 15);
        return;
    }
    const WorldObject& t = World.Objects[static_cast<size_t>(target)];
    // An axis at 0 stays at 0, so a follower that moves on one axis is not started on the other.
    // Equal coordinates keep the present direction.
    if (f.worldFTileMoveH != 0.0f) {
        if (t.MapX > f.MapX) {
            f.worldFTileMoveH = 1.0f;
        } else if (t.MapX < f.MapX) {
            f.worldFTileMoveH = -1.0f;
        }
    }
    if (f.worldFTileMoveV != 0.0f) {
        if (t.MapY > f.MapY) {
            f.worldFTileMoveV = 1.0f;
        } else if (t.MapY < f.MapY) {
            f.worldFTileMoveV = -1.0f;
        }
    }
    BroadPhaseNoteChange(follower);
}

void ApplyRotation(int32_t i, float width, float height, float angle) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    // The angle advances before the size check, so an empty box goes on turning. The corners below
    // use the angle passed in, which is the one before this advance when RunBehaviours calls.
    o.Angle = o.Angle + o.worldFTileRotate;
    // An empty box has no diagonal to turn about: the corners stay as they are.
    if (width == 0.0f || height == 0.0f) return;

    // The corners lie on a circle round the middle of the box. For 30 x 40 the radius is 25 and
    // alpha about 0.64; an angle of -Pi/2 gives (0, 0), (30, 0), (30, 40) and (0, 40).
    const float r = std::sqrt(width * width + height * height) / 2.0f;
    const float alpha = std::atan(width / height);
    const float cx = width / 2.0f, cy = height / 2.0f;
    const float a1 = angle - alpha, a2 = angle + alpha;
    const float a3 = angle - alpha + Pi, a4 = angle + alpha + Pi;
    const float c[8] = {cx + r * std::cos(a1), cy + r * std::sin(a1), cx + r * std::cos(a2), cy + r * std::sin(a2),
                        cx + r * std::cos(a3), cy + r * std::sin(a3), cx + r * std::cos(a4), cy + r * std::sin(a4)};
    // Sizes or angles beyond the float range give no usable corners.
    for (float v : c)
        if (!std::isfinite(v)) return;
    PfSpriteSetCorners(o.CurrentSprite, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
}

// ---------------------------------------------------------------------------
// Steering and scrolling

void SteerObject(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    if (World.Objects[static_cast<size_t>(i)].worldFTileUseJoyStick != 0 && Program.JoystickPresent == 1) {
        SteerByJoystick(i);
    } else {
        SteerByKeyboard(i);
    }
}

void SteerByKeyboard(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    // Starting from 0 each frame is what stops the player when a key is let go.
    o.worldFTileMoveH = 0.0f;
    o.worldFTileMoveV = 0.0f;
    // A player hidden by flicker stands still for the frame.
    if (o.IsActive == 1) {
        if (PfKeyHeld(KeyLeft)) o.worldFTileMoveH = -1.0f;
        // The later test wins: Left and Right together go right, Up and Down together go down.
        if (PfKeyHeld(KeyRight)) o.worldFTileMoveH = 1.0f;
        if (PfKeyHeld(KeyUp)) o.worldFTileMoveV = -1.0f;
        if (PfKeyHeld(KeyDown)) o.worldFTileMoveV = 1.0f;
    }
    BroadPhaseNoteChange(i);
}

void SteerByJoystick(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(i)];
    o.worldFTileMoveH = static_cast<float>(std::clamp(PfJoyAxisX(), -1, 1));
    o.worldFTileMoveV = static_cast<float>(std::clamp(PfJoyAxisY(), -1, 1));
    BroadPhaseNoteChange(i);
}

void ScrollWithPlayer(int32_t i) {
    FAULT_MARK();
    if (!ObjectInTable(i)) return;
    const WorldObject& o = World.Objects[static_cast<size_t>(i)];
    // The offset moves against the player: a step from 100 to 102 takes it from 0 to -2, so the
    // player stays at 100 on the screen.
    if (o.CanMoveH != 0)
        Level.MatrixOffsetX = Level.MatrixOffsetX - o.worldFTileMoveH * o.VeloX * static_cast<float>(o.CanMoveH);
    if (o.CanMoveV != 0)
        Level.MatrixOffsetY = Level.MatrixOffsetY - o.worldFTileMoveV * o.VeloY * static_cast<float>(o.CanMoveV);
}

int32_t DeactivatePlayers() {
    FAULT_MARK();
    for (int32_t i = 0; LiveObjectIndex(i); ++i) {
        WorldObject& o = World.Objects[static_cast<size_t>(i)];
        // With 0 instead of the flicker's -1, UpdateObject skips the behaviours, so no random draw
        // there brings the player back.
        if (o.worldFTilePlayerID != 0) o.IsActive = 0;
    }
    return 0;
}
