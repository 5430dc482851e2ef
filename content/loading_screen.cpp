#define FAULT_MODULE "ENGINE_INTERNALS"
#include "loading_screen.h"

#include "numbers.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"

// Entry 0 is the LOAD picture, entry 1 the LOADCIRCLE picture.
static void PreparePicture(LoadScreenItem& item, const std::string& name) {
    FAULT_MARK();
    item.Image = PfImageLoad(World.GFX + name + World.GFXCODEC);
    item.Sprite = 0;
    if (item.Image == 0) return;
    PfImageSetTransparent(item.Image, 255, 255, 255);
    item.Sprite = PfSpriteCreate(item.Image);
    PfSpriteZoom(item.Sprite, PfImageWidth(item.Image), PfImageHeight(item.Image));
}

int32_t PrepareLoadingScreen() {
    FAULT_MARK();
    if (World.LoadScreenItems.size() < 2) World.LoadScreenItems.resize(2);
    PreparePicture(World.LoadScreenItems[0], "LOAD");
    PreparePicture(World.LoadScreenItems[1], "LOADCIRCLE");
    return 0;
}

int32_t DrawLoadingFrame() {
    FAULT_MARK();
    // Once the level holds an object stretched over the screen, the world stops clearing,
    // and its first frame draws over this one: from then on the picture is kept.
    PfSetPictureKept(Level.ClearEachFrame == 0 ? 1 : 0);
    PfBeginScene();
    PfClear(0, 0, 0);
    if (World.LoadScreenItems.size() >= 2) {
        const LoadScreenItem& load = World.LoadScreenItems[0];
        const LoadScreenItem& circle = World.LoadScreenItems[1];
        const float loadW = static_cast<float>(PfImageWidth(load.Image));
        const float loadH = static_cast<float>(PfImageHeight(load.Image));
        const float circleW = static_cast<float>(PfImageWidth(circle.Image));
        const float circleH = static_cast<float>(PfImageHeight(circle.Image));

        // Zooming resets the corners; the turn then sets them for the whole angle.
        if (load.Sprite != 0)
            PfSpriteZoom(load.Sprite, RoundToInt32(loadW * World.ScaleX), RoundToInt32(loadH * World.ScaleY));
        if (circle.Sprite != 0)
            PfSpriteZoom(circle.Sprite, RoundToInt32(circleW * World.ScaleX), RoundToInt32(circleH * World.ScaleY));
        if (circle.Sprite != 0) PfSpriteTurn(circle.Sprite, 1.0f);
        if (load.Sprite != 0) PfSpriteTurn(load.Sprite, -1.0f);

        // Placed by the pictures' own sizes, so LOAD is centred exactly at scale 1.
        if (load.Sprite != 0)
            PfSpriteDraw(load.Sprite, RoundToInt32(Program.ScreenWidth / 2.0f - loadW / 2.0f),
                         RoundToInt32(Program.ScreenHeight / 2.0f - loadH / 2.0f), 255);
        if (circle.Sprite != 0)
            PfSpriteDraw(circle.Sprite, RoundToInt32(Program.ScreenWidth / 2.0f + circleW / 2.0f),
                         RoundToInt32(Program.ScreenHeight / 2.0f - circleH / 2.0f), 255);
    }
    PfEndScene();
    PfFlip(Program.FlipSync);
    return 0;
}
