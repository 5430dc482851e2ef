// Movement and collision: the random turn and the step on each axis, the walking
// animations, and the collision pass that freezes an axis and hands each contact to the
// reactions.
#pragma once
#include <cstdint>

void MoveObject(int32_t i);
void StepX(int32_t i);
void StepY(int32_t i);
void StepHorizontalAnimation(int32_t i);
void StepVerticalAnimation(int32_t i);
void CollideObject(int32_t i);
void TestContact(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2, int32_t h2,
                 int32_t mover, int32_t other);
