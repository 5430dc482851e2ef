// The game hook: per-level rules run for every live object on the screen.
#pragma once
#include <cstdint>

void GameHook(int32_t i);
void LevelHook(int32_t level);
