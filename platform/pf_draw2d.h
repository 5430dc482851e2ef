// 2D drawing on the back buffer: text, boxes, pixels. Colours are 0..255 per channel.
#pragma once
#include <cstdint>
#include <string>

void Pf2DBegin();
void Pf2DEnd();
// Nonzero: text is drawn without a background (the engine's only mode); 0: on black.
void PfTextTransparent(int32_t on);
// Text in DejaVu Sans Mono; every byte is one Latin-1 character, control codes draw
// nothing. Without a font file no text is drawn, never a failure.
void PfDrawText(int32_t x, int32_t y, const std::string& text, int32_t r, int32_t g, int32_t b);
void PfDrawBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b, int32_t filled);
void PfDrawPixel(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);
// Height in pixels of one text line (for callers laying out text).
int32_t PfTextLineHeight();
