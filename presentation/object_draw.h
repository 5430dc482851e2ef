// Drawing one object and its effects: blending, opacity, mirror copies and sounds, and
// the presentation pass that ends its frame.
#pragma once
#include <cstdint>
#include <string>

int32_t SelectBlending(int32_t object);
int32_t ParsePostEffect(const std::string& text);
int32_t DrawObject(int32_t object);
int32_t PresentObject(int32_t object);
int32_t PlayObjectSound(int32_t object);
int32_t DrawMirror(int32_t object);
