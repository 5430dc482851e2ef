// Firing: a shooter places the first inactive object of its weapon's type, restored to
// how the level loaded it.
#pragma once
#include <cstdint>

void FireWeapon(int32_t shooter, float x, float y);
void PlaceShot(int32_t shot, float x, float y, int32_t shooter);
void RestoreFromSnapshot(int32_t i);
