// The loading screen drawn while a level loads.
#pragma once
#include <cstdint>

int32_t PrepareLoadingScreen();
int32_t DrawLoadingFrame();
