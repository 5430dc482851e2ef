// Helpers that several parts of the object update share: the predicted boxes that the
// collision pass and the broad phase must agree on to the pixel, the contact rule, and
// the animation step. Inline, as they sit in the hot loops of both.
#pragma once
#include "numbers.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace sim {

inline bool HasAnimation(const WorldObject& o) {
    return !o.animContainer.empty() && o.animContainer != std::string_view("NOPE");
}

// The position the object reaches with its next step on each axis; StepX/StepY use the
// same expression, so a prediction is exactly where the move ends up.
inline float PredictX(const WorldObject& o) {
    return o.MapX + o.worldFTileMoveH * o.VeloX * static_cast<float>(o.CanMoveH);
}
inline float PredictY(const WorldObject& o) {
    return o.MapY + o.worldFTileMoveV * o.VeloY * static_cast<float>(o.CanMoveV);
}

// Nearest whole pixel, ties to even, exactly as RoundToInt32; values in range take a
// single conversion (it rounds by the current mode, which is nearest-even like
// nearbyint's), the rest - far out, NaN - go the saturating way.
inline int32_t RoundPixel(float v) {
#if defined(__SSE2__)
    if (v > -2147483648.0f && v < 2147483648.0f) return _mm_cvtss_si32(_mm_set_ss(v));
#endif
    return RoundToInt32(v);
}

// Whole-pixel box as the contact test takes it.
struct Box {
    int32_t x, y, w, h;
    bool operator==(const Box&) const = default;
};

// The contact rule: overlap with positive area, in 64 bits so that boxes at the edge of
// the integer range cannot overflow.
inline bool Overlap(const Box& a, const Box& b) {
    const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
    return ax < bx + b.w && ax + a.w > bx && ay < by + b.h && ay + a.h > by;
}

// A candidate of the collision pass. An AI object predicts one axis only: x while it may
// move horizontally, else y while it may move vertically; the other coordinate is where
// it stands now.
inline Box CandidateBox(const WorldObject& o) {
    float qx = o.MapX, qy = o.MapY;
    if (o.AI == 0) {
        qx = PredictX(o);
        qy = PredictY(o);
    } else if (o.CanMoveH != 0) {
        qx = PredictX(o);
    } else if (o.CanMoveV != 0) {
        qy = PredictY(o);
    }
    return {RoundPixel(qx), RoundPixel(qy), RoundPixel(o.Width), RoundPixel(o.Height)};
}

// Others can hit this object (the mover itself is excluded separately).
inline bool IsCandidate(const WorldObject& o) {
    return o.IsInScreen == 1 && o.IsActive == 1 && o.worldFTileCollision != 0;
}

// Entries of CollisionList stored by the last level load.
inline int32_t ListedCount() {
    const int64_t stored = static_cast<int64_t>(World.CollisionList.size());
    return static_cast<int32_t>(std::clamp<int64_t>(Level.CollisionCount, 0, stored));
}

// Moves to the next frame of one direction's list. A direction without frames changes
// nothing; a frame number outside the table, a frame that was never loaded or one whose
// sprite has been released keeps the sprite and size shown now, so a missing or freed
// handle is never drawn.
inline void StepFrame(WorldObject& o, int32_t count, const int32_t* sprites, const int32_t* widths,
                      const int32_t* heights) {
    if (count <= 0) return;
    if (o.AnimFrame < count) {
        ++o.AnimFrame;
    } else {
        o.AnimFrame = 1;
    }
    if (o.AnimFrame < 1 || o.AnimFrame >= FrameSlots) return;
    const size_t f = static_cast<size_t>(o.AnimFrame);
    if (sprites[f] == 0 || !PfSpriteValid(sprites[f])) return;
    // The sprite of the object's type is never shown again once a frame replaces it.
    if (o.BoundSprite != 0 && o.CurrentSprite == o.BoundSprite && o.BoundSprite != sprites[f]) {
        PfSpriteFree(o.BoundSprite);
        o.BoundSprite = 0;
    }
    o.CurrentSprite = sprites[f];
    o.Width = static_cast<float>(widths[f]);
    o.Height = static_cast<float>(heights[f]);
}

// The timing rule shared by every animation: due when the clock has passed the last step
// by more than the timer; a due step restarts the timer.
inline bool AnimationDue(WorldObject& o) {
    const int32_t now = PfClock();
    if (o.animTimer == 0 || !ClockLater(now, ClockAdd(o.AnimLastStep, o.animTimer))) return false;
    o.AnimLastStep = PfClock();
    return true;
}

}  // namespace sim
