// The palette: every type of the catalogue that has a picture, as a thumbnail and its
// name, in a column at the right of the screen that scrolls.
#pragma once
#include <cstdint>

// Makes the thumbnails from the catalogue's pictures; again after the catalogue changed.
void StartPalette();
void StopPalette();
// The column's left edge on the screen.
int32_t PaletteLeft();
bool InPalette(int32_t x, int32_t y);
// The type whose row is at the screen point, or -1.
int32_t PaletteTypeAt(int32_t x, int32_t y);
// Scrolls by rows, positive down; kept within the list.
void ScrollPalette(int32_t rows);
// Draws the column over the world, the chosen type marked.
void DrawPalette(int32_t chosenType);
