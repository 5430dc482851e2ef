// What every object does in a frame: on-screen flags, animation, the behaviour sequence,
// movement and collision, firing, random step, following, rotation and steering.
#pragma once
#include <cstdint>
#include <string>

void UpdateObject(int32_t i);
void RunBehaviours(int32_t i);
void StepDefaultAnimation(int32_t i);
void RetireFirefly(int32_t i);
void StepFadeIn(int32_t i);

void MoveObject(int32_t i);
void StepX(int32_t i);
void StepY(int32_t i);
void StepHorizontalAnimation(int32_t i);
void StepVerticalAnimation(int32_t i);
void CollideObject(int32_t i);
void TestContact(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2, int32_t h2,
                 int32_t mover, int32_t other);

void FireWeapon(int32_t shooter, float x, float y);
void PlaceShot(int32_t shot, float x, float y, int32_t shooter);
void RestoreFromSnapshot(int32_t i);

void RandomStep(int32_t i);

void FollowTarget(const std::string& name, int32_t follower);
void SteerTowards(int32_t target, int32_t follower);
void ApplyRotation(int32_t i, float width, float height, float angle);

void SteerObject(int32_t i);
void SteerByKeyboard(int32_t i);
void SteerByJoystick(int32_t i);
void ScrollWithPlayer(int32_t i);

// Collision broad phase. The collision pass tests a mover against every entry of the
// collision list; with UseBroadPhase nonzero (the default) it first looks the entries up
// in uniform grids of the candidates' predicted boxes and tests only those near the
// mover, in list order and with the same exact rule, so every contact, reaction and
// random draw is the same as with the plain scan (UseBroadPhase 0).
//
// The grids are laid out from the object table whenever UpdateObject is called with an
// index other than the previous call's index + 1 (the start of a pass over the objects),
// and follow every change the simulation makes during a pass. Code outside the
// simulation that moves, resizes or switches collidable objects in the middle of a pass
// must call BroadPhaseInvalidate afterwards.
extern int8_t UseBroadPhase;
void BroadPhaseInvalidate();
// The simulation changed object k (position, size, direction, permissions or flags).
void BroadPhaseNoteChange(int32_t k);
