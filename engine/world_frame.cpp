#define FAULT_MODULE "FWORLD"
#include "world_frame.h"

#include <climits>
#include <new>

#include "end_of_frame.h"
#include "errors.h"
#include "numbers.h"
#include "object_draw.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "screen_effects.h"
#include "state.h"
#include "update.h"

int32_t SizeWorldArrays() {
    FAULT_MARK();
    // The configuration refuses values outside 0..MaxObjectsLimit; the tables never
    // take a size outside that range either way.
    int32_t last = World.MAXOBJECTS < 0 ? 0 : (World.MAXOBJECTS > MaxObjectsLimit ? MaxObjectsLimit : World.MAXOBJECTS);
    const size_t size = static_cast<size_t>(last) + 1;
    try {
        World.Objects.resize(size);
        World.CollisionList.resize(size);
        World.Snapshots.resize(size);
    } catch (const std::bad_alloc&) {
        // A machine without the memory for the configured tables gets a clear message
        // instead of a crash.
        World.ErrorTexts[ErrorCodeBadConfiguration] =
            "NOT ENOUGH MEMORY FOR MAXOBJECTS " + std::to_string(World.MAXOBJECTS) + " OBJECTS";
        SystemError(ErrorCodeBadConfiguration);
    }
    Level.LastCollisionIndex = World.MAXOBJECTS;
    return 0;
}

// Lowers the frame delay by 1 ms once a second while fewer than 50 frames a second
// are drawn. NextRateCheck starts at 1000, so the first check comes in the first frame.
static void GovernFrameRate() {
    FAULT_MARK();
    if (World.FramesThisSecond < INT32_MAX) ++World.FramesThisSecond;
    const int32_t now = PfClock();
    if (ClockLater(now, World.NextRateCheck)) {
        if (World.FramesThisSecond < 50 && World.MultitaskDelay > 0) --World.MultitaskDelay;
        World.FramesThisSecond = 0;
        World.NextRateCheck = ClockAdd(now, 1000);
    }
}

int32_t WorldFrame() {
    FAULT_MARK();
    if (Level.ClearEachFrame == 1) PfClear(1, 1, 1);
    // The overview draws everything smaller, so the last frame's picture must go.
    if (View.OverviewMode == 1) PfClear(1, 1, 1);

    if (View.OverviewMode == 0 && View.Paused == 0) {
        for (int32_t i = 0; LiveObjectIndex(i); ++i) {
            FAULT_MARK();
            UpdateObject(i);
        }
    }

    // Index order is draw order: a higher index covers a lower one.
    for (int32_t i = 0; LiveObjectIndex(i); ++i) {
        FAULT_MARK();
        SelectBlending(i);
        DrawObject(i);
    }

    if (World.PIP != 0) ShowPip();

    GovernFrameRate();

    if (View.OverviewMode == 0) {
        for (int32_t i = 0; LiveObjectIndex(i); ++i) {
            FAULT_MARK();
            PresentObject(i);
            const WorldObject& o = World.Objects[static_cast<size_t>(i)];
            if (o.worldFTileIsMirror > 0 && View.MirrorsOff == 0 && o.IsFullyInScreen == 1) DrawMirror(i);
            if (View.Paused == 0) CountDownLifeTime(i);
        }
    }

    if (World.APPSMOOTH > 0) SmoothScreen();
    return 0;
}
