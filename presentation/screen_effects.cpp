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

void ShowPip() {
    FAULT_MARK();
    DrawPip();
    if (PipMadeThisFrame) PfSpriteDraw(PipSprite, 1, 1, 200);
}
