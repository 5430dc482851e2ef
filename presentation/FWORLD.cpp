#define FAULT_MODULE "FWORLD"
#include "FWORLD.h"

#include <climits>
#include <new>

#include "ENV.h"
#include "OBJDRAW.h"
#include "SGFXCORE.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "systemcore.h"

// Set by DrawPip when it made a fresh thumbnail sprite in this frame. A sprite made in
// an earlier frame uses pixels that were released since, so it is never drawn.
static bool PipMadeThisFrame = false;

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

// Every loop of the frame runs over 0..LastObjectIndex; the table bounds that too, so
// a last index the tables do not reach can never index past them.
static bool InObjects(int32_t i) { return i <= LastObjectIndex && static_cast<size_t>(i) < Objects.size(); }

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
        for (int32_t i = 0; InObjects(i); ++i) {
            FAULT_MARK();
            UpdateObject(i);
        }
    }

    // Index order is draw order: a higher index covers a lower one.
    for (int32_t i = 0; InObjects(i); ++i) {
        FAULT_MARK();
        SelectBlending(i);
        DrawObject(i);
    }

    if (PIP != 0) {
        DrawPip();
        if (PipMadeThisFrame) PfSpriteDraw(PipSprite, 1, 1, 200);
    }

    GovernFrameRate();

    if (OverviewMode == 0) {
        for (int32_t i = 0; InObjects(i); ++i) {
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

int32_t DrawPip() {
    FAULT_MARK();
    PipMadeThisFrame = false;
    if (PfImageValid(PipImage)) PfImageFree(PipImage);
    PipImage = PfImageFromScreen(0, 0, RoundToInt32(ScreenWidth * 0.9f),
                                 RoundToInt32((ScreenHeight - BottomBarHeight) * 0.9f));
    if (PfImageValid(PipImage)) {
        PfImageSetTransparent(PipImage, 255, 0, 255);
        PipWidth = static_cast<float>(PfImageWidth(PipImage)) / 4.0f;
        PipHeight = static_cast<float>(PfImageHeight(PipImage)) / 4.0f;
        if (PfSpriteValid(PipSprite)) PfSpriteFree(PipSprite);
        PipSprite = PfSpriteCreate(PipImage);
        PfSpriteZoom(PipSprite, RoundToInt32(PipWidth), RoundToInt32(PipHeight));
        PipMadeThisFrame = PipSprite != 0;
    }
    return 0;
}

int32_t SmoothScreen() {
    FAULT_MARK();
    if (PfSpriteValid(SmoothSprite)) PfSpriteFree(SmoothSprite);
    if (PfImageValid(SmoothImage)) PfImageFree(SmoothImage);
    SmoothSprite = 0;
    SmoothImage = PfImageFromScreen(0, 0, RoundToInt32(ScreenWidth), RoundToInt32(ScreenHeight));
    if (PfImageValid(SmoothImage)) SmoothSprite = PfSpriteCreate(SmoothImage);
    if (PfSpriteValid(SmoothSprite)) {
        // The only bilinear draw of the run: the finished picture resampled onto itself.
        PfSetFiltering(1);
        PfSpriteDraw(SmoothSprite, 0, 0, 255);
        PfSetFiltering(0);
    }
    return 0;
}
