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
    float sourceWidth = SOURCEWIDTH;
    float sourceHeight = SOURCEHEIGHT;
    // Without a usable design size the content is taken as made for this screen.
    if (!(sourceWidth > 0.0f) || !(sourceHeight > 0.0f)) {
        sourceWidth = ScreenWidth;
        sourceHeight = ScreenHeight;
    }
    if (!(sourceWidth > 0.0f) || !(sourceHeight > 0.0f)) {
        ScaleX = ScaleY = 1.0f;
        return;
    }

    ScaleX = ScreenWidth / sourceWidth;
    ScaleY = ScreenHeight / sourceHeight;
    SourceAspect = sourceWidth / sourceHeight;
    ScreenAspect = ScreenHeight != 0.0f ? ScreenWidth / ScreenHeight : 0.0f;
    if (SourceAspect == ScreenAspect) return;

    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(SourceAspect));
    AspectText = text;
    BandUnit = ScreenWidth / 16.0f;
    BandHeight = BandUnit * 10.0f;
    BottomBarHeight = ScreenHeight - BandHeight;
    ScaleY = BandHeight / sourceHeight;

    bool listed = false;
    for (const char* t : BandAspectTexts) listed = listed || AspectText == t;
    if (!listed) {
        ScaleY = ScaleY - (ScreenAspect - SourceAspect);
        BottomBarHeight = sourceHeight - ScreenHeight;
    }
}

MapRect PlaceOnMap(float x, float y, float width, float height) {
    return {static_cast<float>(CeilToInt32(x * ScaleX)), static_cast<float>(CeilToInt32(y * ScaleY)),
            static_cast<float>(CeilToInt32(width * ScaleX)), static_cast<float>(CeilToInt32(height * ScaleY))};
}

void ScaleObject(int32_t object) {
    FAULT_MARK();
    ComputeScaleFactors();
    if (!ObjectInTable(object)) return;
    WorldObject& o = Objects[static_cast<size_t>(object)];
    const MapRect placed = PlaceOnMap(o.MapX, o.MapY, o.Width, o.Height);
    o.MapX = placed.x;
    o.MapY = placed.y;
    o.Width = placed.width;
    o.Height = placed.height;
    if (ScaleY != 0.0f) o.worldFTileVELO = o.worldFTileVELO * (ScaleX / ScaleY);
    o.VeloX = o.VeloX * ScaleX;
    o.VeloY = o.VeloY * ScaleY;
    PfSpriteZoom(o.CurrentSprite, RoundToInt32(o.Width), RoundToInt32(o.Height));
}
