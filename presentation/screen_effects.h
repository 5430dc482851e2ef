// Effects over the whole screen, drawn by the world frame.
#pragma once
#include <cstdint>

// Copies the screen so far into the thumbnail image and sprite.
int32_t DrawPip();
// DrawPip, then the thumbnail drawn at a quarter size in the top-left corner.
void ShowPip();
// The finished picture copied and drawn back over itself with bilinear filtering.
int32_t SmoothScreen();
