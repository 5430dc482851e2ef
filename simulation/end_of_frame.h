// The end of an object's frame, run by the presentation pass after the drawing.
#pragma once
#include <cstdint>

// Movement permissions back to 1, touch transparency back to its start, a touch spin
// one step nearer to 0.
void SettleObject(int32_t object);
// One life tick when its interval has passed; at 0 the object retires, its firing
// object may fire again and its sound stops.
int32_t CountDownLifeTime(int32_t object);
