// Drawing one object and its effects: blending, opacity, mirror copies and sounds, and
// the presentation pass that ends its frame.
#pragma once
#include <cstdint>
#include <string>

int32_t SelectBlending(int32_t object);
struct BlendFactors {
    int8_t source, destination;  // 0 when the text is not understood
};
// Also kept in BlendSource and BlendDestination, which the blending of the next object
// falls back on.
BlendFactors ParsePostEffect(const std::string& text);
int32_t DrawObject(int32_t object);
int32_t PresentObject(int32_t object);
int32_t PlayObjectSound(int32_t object);
int32_t DrawMirror(int32_t object);
