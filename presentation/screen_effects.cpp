#define FAULT_MODULE "FWORLD"
// Effects over the whole screen: the picture-in-picture thumbnail and the smoothing pass.
#include "screen_effects.h"

#include "numbers.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"

// Set by DrawPip when it made a fresh thumbnail sprite in this frame. A sprite made in
// an earlier frame uses pixels that were released since, so it is never drawn.
static bool PipMadeThisFrame = false;

int32_t DrawPip() {
    FAULT_MARK();
    PipMadeThisFrame = false;
    if (PfImageValid(World.PipImage)) PfImageFree(World.PipImage);
    World.PipImage = PfImageFromScreen(0, 0, RoundToInt32(Program.ScreenWidth * 0.9f),
                                       RoundToInt32((Program.ScreenHeight - World.BottomBarHeight) * 0.9f));
    if (PfImageValid(World.PipImage)) {
        PfImageSetTransparent(World.PipImage, 255, 0, 255);
        World.PipWidth = static_cast<float>(PfImageWidth(World.PipImage)) / 4.0f;
        World.PipHeight = static_cast<float>(PfImageHeight(World.PipImage)) / 4.0f;
        if (PfSpriteValid(World.PipSprite)) PfSpriteFree(World.PipSprite);
        World.PipSprite = PfSpriteCreate(World.PipImage);
        PfSpriteZoom(World.PipSprite, RoundToInt32(World.PipWidth), RoundToInt32(World.PipHeight));
        PipMadeThisFrame = World.PipSprite != 0;
    }
    return 0;
}

int32_t SmoothScreen() {
    FAULT_MARK();
    if (PfSpriteValid(World.SmoothSprite)) PfSpriteFree(World.SmoothSprite);
    if (PfImageValid(World.SmoothImage)) PfImageFree(World.SmoothImage);
    World.SmoothSprite = 0;
    World.SmoothImage = PfImageFromScreen(0, 0, RoundToInt32(Program.ScreenWidth), RoundToInt32(Program.ScreenHeight));
    if (PfImageValid(World.SmoothImage)) World.SmoothSprite = PfSpriteCreate(World.SmoothImage);
    if (PfSpriteValid(World.SmoothSprite)) {
        // The only bilinear draw of the run: the finished picture resampled onto itself.
        PfSetFiltering(1);
        PfSpriteDraw(World.SmoothSprite, 0, 0, 255);
        PfSetFiltering(0);
    }
    return 0;
}

void ShowPip() {
    FAULT_MARK();
    DrawPip();
    if (PipMadeThisFrame) PfSpriteDraw(World.PipSprite, 1, 1, 200);
}
