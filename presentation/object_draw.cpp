#define FAULT_MODULE "OBJDRAW"
#include "object_draw.h"

#include "end_of_frame.h"
#include "numbers.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"

// Indices come from the world frame's loops, but tests and other modules call these
// directly too: an index outside the table is ignored rather than trusted.
static WorldObject* ObjectAt(int32_t object) {
    if (!ObjectInTable(object)) return nullptr;
    return &World.Objects[static_cast<size_t>(object)];
}

int32_t SelectBlending(int32_t object) {
    FAULT_MARK();
    WorldObject* o = ObjectAt(object);
    if (!o) return 0;
    if (o->postEFFECT.empty()) {
        PfSetBlend(5, 6);
        return 0;
    }
    const BlendFactors f = ParsePostEffect(o->postEFFECT);
    // A factor of 0 means the text was not understood: the blending set for the
    // previous object (or the frame's start) stays in force.
    if (f.source != 0 && f.destination != 0) PfSetBlend(f.source, f.destination);
    return 0;
}

BlendFactors ParsePostEffect(const std::string& text) {
    FAULT_MARK();
    const size_t x = text.find('x');
    std::string first;
    std::string second;
    if (x == std::string::npos) {
        second = text;
    } else {
        first = text.substr(0, x);
        second = text.substr(x + 1);
    }
    if (!first.empty() && !second.empty()) {
        World.BlendSource = LowByte(ReadInteger(first));
        World.BlendDestination = LowByte(ReadInteger(second));
    } else {
        World.BlendSource = 0;
        World.BlendDestination = 0;
    }
    return {World.BlendSource, World.BlendDestination};
}

int32_t DrawObject(int32_t object) {
    FAULT_MARK();
    WorldObject* o = ObjectAt(object);
    if (!o) return 0;
    const float alpha = o->worldFTileTransparency - o->worldFTileFadeIn;
    // Not clamped: the sprite service keeps only the low 8 bits.
    const int32_t opacity = RoundToInt32(alpha);

    if (o->IsActive > 0 && View.OverviewMode == 1) {
        PfSpriteDraw(o->CurrentSprite, RoundToInt32(o->MapX * View.OverviewZoomX),
                     RoundToInt32(o->MapY * View.OverviewZoomY), opacity);
    }
    // A full-screen picture is part of every frame, whatever its state and the view.
    if (o->worldFStretch == 1) PfSpriteDraw(o->CurrentSprite, 0, 0, opacity);
    if (o->IsInScreen == 1 && o->IsActive > 0 && View.OverviewMode == 0 && o->worldFStretch == 0) {
        PfSpriteDraw(o->CurrentSprite, RoundToInt32(o->MapX + Level.MatrixOffsetX),
                     RoundToInt32(o->MapY + Level.MatrixOffsetY), opacity);
    }
    return 0;
}

int32_t PresentObject(int32_t object) {
    FAULT_MARK();
    WorldObject* o = ObjectAt(object);
    if (!o) return 0;
    SettleObject(object);
    FAULT_MARK();
    if (o->SoundIndex != 0 && View.OverviewMode == 0 &&
        ClockLater(PfClock(), ClockAdd(o->worldFTileSoundDuration, o->SoundStartTime))) {
        PlayObjectSound(object);
    }
    return 0;
}

int32_t PlayObjectSound(int32_t object) {
    FAULT_MARK();
    WorldObject* o = ObjectAt(object);
    if (!o) return 0;
    // Levels from 1000 up are title and menu screens: their objects stay silent.
    if (World.CurrentLevel < 1000 && o->IsInScreen == 1 && PfSoundValid(o->SoundIndex)) {
        PfSoundVolume(o->SoundIndex, o->worldFTileSoundVolume);
        PfSoundPlay(o->SoundIndex, 0);
        o->SoundStartTime = PfClock();
    }
    return 0;
}

namespace {
struct MirrorRect {
    float left, top, width, height;
};
}  // namespace

// The screen strip a mirror copy is taken from, for the side named by the object.
// False for a text that names no side.
static bool MirrorRectangle(const std::string& side, float x, float y, float w, float h, MirrorRect& r) {
    if (side == "LEFT") {
        r = {x - w, y, 1.2f * w, h};
    } else if (side == "RIGHT") {
        r = {x + w, y, 1.2f * w, h};
    } else if (side == "TOP") {
        r = {x, y - h, w, 1.2f * h};
    } else if (side == "DOWN") {
        r = {x, y + h, w, 1.2f * h};
    } else if (side == "FLOOR") {
        r = {x, y, 1.1f * w, 1.1f * h};
    } else {
        return false;
    }
    return true;
}

int32_t DrawMirror(int32_t object) {
    FAULT_MARK();
    WorldObject* o = ObjectAt(object);
    if (!o) return 0;
    const float x = o->MapX + Level.MatrixOffsetX;
    const float y = o->MapY + Level.MatrixOffsetY;
    MirrorRect r;
    if (!MirrorRectangle(o->worldFTileMirrorAt, x, y, o->Width, o->Height, r)) return 0;
    if (o->worldFTileIsMirror <= 0) return 0;

    // One pair of handles serves every mirror, so copies never pile up.
    if (PfImageValid(World.MirrorImage)) PfImageFree(World.MirrorImage);
    World.MirrorImage =
        PfImageFromScreen(RoundToInt32(r.left), RoundToInt32(r.top), RoundToInt32(r.width), RoundToInt32(r.height));
    PfImageSetTransparent(World.MirrorImage, 255, 255, 255);
    if (PfSpriteValid(World.MirrorSprite)) PfSpriteFree(World.MirrorSprite);
    World.MirrorSprite = 0;
    if (PfImageValid(World.MirrorImage)) {
        World.MirrorSprite = PfSpriteCreate(World.MirrorImage);
        PfSpriteZoom(World.MirrorSprite, RoundToInt32(o->Width), RoundToInt32(o->Height));
    }
    if (View.OverviewMode == 0 && World.MirrorSprite != 0) {
        PfSpriteDraw(World.MirrorSprite, RoundToInt32(x), RoundToInt32(y), o->worldFTileIsMirror);
    }
    return 0;
}
