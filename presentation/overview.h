// The zoomed-out overview of the whole level (the M key; the editor's too).
#pragma once
#include <cstdint>

// The sprites sized for the overview, a fifth of their size, and back.
int32_t EnterOverview();
int32_t LeaveOverview();
// The overview on or off, its sprites sized for it.
void ToggleOverview();
