// Screen scale factors.
#pragma once
#include <cstdint>

void ScaleObject(int32_t object);
// Computes ScaleX, ScaleY, BottomBarHeight and the aspect values from the screen size
// and the design size (the first steps of ScaleObject).
void ComputeScaleFactors();
