// Turns design-size coordinates into screen pixels. ComputeScaleFactors derives the factors from
// the screen and design sizes and leaves them in World; PlaceOnMap applies them to a rectangle.
// ScaleObject does both for one object and writes the result over its own fields, while
// PutObjectAt and SizeObject take values already in map pixels and use no factor. PlaceOnMap reads
// whatever factors World holds, so ComputeScaleFactors has to run before it.
#define FAULT_MODULE "IO"
// Screen scale factors: source pixels to screen pixels, with the band rule for screens
// whose shape differs from the source's.
#include "scale.h"

#include <cstdio>

#include "numbers.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"

static const char* const BandAspectTexts[] = {"1.25", "1.33", "1.60", "1.66", "1.67", "1.70", "1.77", "1.78", "1.80"};

void ComputeScaleFactors() {
    FAULT_MARK();
    float sourceWidth = World.SOURCEWIDTH;
    float sourceHeight = World.SOURCEHEIGHT;
    // Without a usable design size the content is taken as made for this screen.
    if (!(sourceWidth > 0.0f) || !(sourceHeight > 0.0f)) {
        sourceWidth = Program.ScreenWidth;
        sourceHeight = Program.ScreenHeight;
    }
    if (!(sourceWidth > 0.0f) || !(sourceHeight > 0.0f)) {
        World.ScaleX = World.ScaleY = 1.0f;
        return;
    }

    World.ScaleX = Program.ScreenWidth / sourceWidth;
    World.ScaleY = Program.ScreenHeight / sourceHeight;
    World.SourceAspect = sourceWidth / sourceHeight;
    World.ScreenAspect = Program.ScreenHeight != 0.0f ? Program.ScreenWidth / Program.ScreenHeight : 0.0f;
    // With equal shapes the plain ratios stand, and AspectText and the band fields keep their
    // former values.
    if (World.SourceAspect == World.ScreenAspect) return;

    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(World.SourceAspect));
    World.AspectText = text;
    // The band is 16:10 across the full screen width. A 1280x800 design on a 1600x1200 screen
    // gives unit 100, band 1000, bar 200 and ScaleY 1000 / 800 = 1.25, the same as ScaleX.
    World.BandUnit = Program.ScreenWidth / 16.0f;
    World.BandHeight = World.BandUnit * 10.0f;
    World.BottomBarHeight = Program.ScreenHeight - World.BandHeight;
    World.ScaleY = World.BandHeight / sourceHeight;

    bool listed = false;
    for (const char* t : BandAspectTexts) listed = listed || World.AspectText == t;
    if (!listed) {
        World.ScaleY = World.ScaleY - (World.ScreenAspect - World.SourceAspect);
        World.BottomBarHeight = sourceHeight - Program.ScreenHeight;
    }
}

MapRect PlaceOnMap(float x, float y, float width, float height) {
    // Rounding up keeps a thin positive size from vanishing: width 0.5 at ScaleX 1.25 is 0.625 and
    // becomes 1.
    return {static_cast<float>(CeilToInt32(x * World.ScaleX)), static_cast<float>(CeilToInt32(y * World.ScaleY)),
            static_cast<float>(CeilToInt32(width * World.ScaleX)),
            static_cast<float>(CeilToInt32(height * World.ScaleY))};
}

// Multiplies the object's fields in place, so a second call on the same object scales the scaled
// values again.
void ScaleObject(int32_t object) {
    FAULT_MARK();
    ComputeScaleFactors();
    if (!ObjectInTable(object)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(object)];
    const MapRect placed = PlaceOnMap(o.MapX, o.MapY, o.Width, o.Height);
    o.MapX = placed.x;
    o.MapY = placed.y;
    o.Width = placed.width;
    o.Height = placed.height;
    if (World.ScaleY != 0.0f) o.worldFTileVELO = o.worldFTileVELO * (World.ScaleX / World.ScaleY);
    o.VeloX = o.VeloX * World.ScaleX;
    o.VeloY = o.VeloY * World.ScaleY;
    PfSpriteZoom(o.CurrentSprite, RoundToInt32(o.Width), RoundToInt32(o.Height));
}

void PutObjectAt(int32_t object, float mapX, float mapY) {
    if (!ObjectInTable(object)) return;
    World.Objects[static_cast<size_t>(object)].MapX = mapX;
    World.Objects[static_cast<size_t>(object)].MapY = mapY;
}

void SizeObject(int32_t object, float width, float height) {
    if (!ObjectInTable(object)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(object)];
    o.Width = width;
    o.Height = height;
    PfSpriteZoom(o.CurrentSprite, RoundToInt32(o.Width), RoundToInt32(o.Height));
}
