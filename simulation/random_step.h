// Random spin, flicker and direction jumps.
#pragma once
#include <cstdint>

void RandomStep(int32_t i);
