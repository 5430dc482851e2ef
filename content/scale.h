// Screen scale factors.
#pragma once
#include <cstdint>

void ScaleObject(int32_t object);

// Where the level load puts a record's rectangle on the map, before the map-start shift:
// its corner and size scaled from the design size and rounded up.
struct MapRect {
    float x, y, width, height;
};
MapRect PlaceOnMap(float x, float y, float width, float height);
// Puts object i at this map position (the editor's drag shows the object where it goes).
void PutObjectAt(int32_t object, float mapX, float mapY);
// Gives object i this size in map pixels, its picture drawn at it (the editor's resize).
void SizeObject(int32_t object, float width, float height);
// Computes ScaleX, ScaleY, BottomBarHeight and the aspect values from the screen size
// and the design size (the first steps of ScaleObject).
void ComputeScaleFactors();
