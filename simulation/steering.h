// Following, rotation, steering by keyboard or joystick, and the scroll that keeps the
// player in view.
#pragma once
#include <cstdint>
#include <string>

void FollowTarget(const std::string& name, int32_t follower);
void SteerTowards(int32_t target, int32_t follower);
void ApplyRotation(int32_t i, float width, float height, float angle);

void SteerObject(int32_t i);
void SteerByKeyboard(int32_t i);
void SteerByJoystick(int32_t i);
void ScrollWithPlayer(int32_t i);
// Ends every player object (Left Alt + Left Ctrl + K).
int32_t DeactivatePlayers();
