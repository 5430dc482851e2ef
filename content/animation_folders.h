#pragma once
#include <cstdint>

// Animation folders: frames of one direction of the object's animContainer, numbers 1 to
// the object's MaxAnimFrames (which the level loader caps at 31).
// After a load, the direction's count is the highest frame number that loaded, 0 when
// none did. Every slot 1..31 that holds no frame of this object (a gap in the numbers,
// a number above the limit) holds image 0, sprite 0 and size 0, never a handle of an
// earlier occupant; the frame steppers treat a 0 sprite as "keep the current sprite".
void LoadDirectionLeft(int32_t object);
void LoadDirectionRight(int32_t object);
void LoadDirectionUp(int32_t object);
void LoadDirectionDown(int32_t object);
void LoadDirectionDefault(int32_t object);
