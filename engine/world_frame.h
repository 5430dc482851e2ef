// The world frame: clear, update every object, draw every object, picture-in-picture,
// frame-rate governor, presentation pass and smoothing.
#pragma once
#include <cstdint>

int32_t SizeWorldArrays();
int32_t WorldFrame();
