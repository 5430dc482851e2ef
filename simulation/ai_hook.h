// The AI module's hook: targeting decisions for objects flagged AI.
#pragma once
#include <cstdint>

void AiDecide(int32_t target, int32_t follower, int32_t mode);
void AiFollow(int32_t target, int32_t follower);
