// What every object does in a frame: on-screen flags, animation and the behaviour
// sequence, which hands over to movement and collision, firing, the random step,
// following, rotation and steering.
#pragma once
#include <cstdint>

void UpdateObject(int32_t i);
// Whether the object is on the screen, partly and fully, where the view shows it now.
void UpdateScreenFlags(int32_t i);
void RunBehaviours(int32_t i);
void StepDefaultAnimation(int32_t i);
void RetireFirefly(int32_t i);
void StepFadeIn(int32_t i);
