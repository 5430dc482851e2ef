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
    int32_t last = MAXOBJECTS < 0 ? 0 : (MAXOBJECTS > MaxObjectsLimit ? MaxObjectsLimit : MAXOBJECTS);
    const size_t size = static_cast<size_t>(last) + 1;
    try {
        Objects.resize(size);
        CollisionList.resize(size);
        Snapshots.resize(size);
    } catch (const std::bad_alloc&) {
        // A machine without the memory for the configured tables gets a clear message
        // instead of a crash.
        ErrorTexts[ErrorCodeBadConfiguration] =
            "NOT ENOUGH MEMORY FOR MAXOBJECTS " + std::to_string(MAXOBJECTS) + " OBJECTS";
        SystemError(ErrorCodeBadConfiguration);
    }
    LastCollisionIndex = MAXOBJECTS;
    return 0;
}

// Lowers the frame delay by 1 ms once a second while fewer than 50 frames a second
// are drawn. NextRateCheck starts at 1000, so the first check comes in the first frame.
static void GovernFrameRate() {
    FAULT_MARK();
    if (FramesThisSecond < INT32_MAX) ++FramesThisSecond;
    const int32_t now = PfClock();
    if (ClockLater(now, NextRateCheck)) {
        if (FramesThisSecond < 50 && MultitaskDelay > 0) --MultitaskDelay;
        FramesThisSecond = 0;
        NextRateCheck = ClockAdd(now, 1000);
    }
}

int32_t WorldFrame() {
    FAULT_MARK();
    if (ClearEachFrame == 1) PfClear(1, 1, 1);
    // The overview draws everything smaller, so the last frame's picture must go.
    if (OverviewMode == 1) PfClear(1, 1, 1);

    if (OverviewMode == 0 && Paused == 0) {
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

    if (PIP != 0) ShowPip();

    GovernFrameRate();

    if (OverviewMode == 0) {
        for (int32_t i = 0; LiveObjectIndex(i); ++i) {
            FAULT_MARK();
            PresentObject(i);
            const WorldObject& o = Objects[static_cast<size_t>(i)];
            if (o.worldFTileIsMirror > 0 && MirrorsOff == 0 && o.IsFullyInScreen == 1) DrawMirror(i);
            if (Paused == 0) CountDownLifeTime(i);
        }
    }

    if (APPSMOOTH > 0) SmoothScreen();
    return 0;
}
