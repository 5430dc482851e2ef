// The palette: every type of the catalogue that has a picture, as a thumbnail and its
// name, in a column at the right of the screen that scrolls. It can be hidden, made wider
// or narrower by its edge, and cut to the types whose names start with what was typed.
#pragma once
#include <cstdint>
#include <string>

// Makes the thumbnails from the catalogue's pictures; again after the catalogue changed.
void StartPalette();
void StopPalette();
// The column's left edge on the screen: the screen's right edge while it is hidden.
int32_t PaletteLeft();
bool InPalette(int32_t x, int32_t y);
// The type whose row is at the screen point, or -1.
int32_t PaletteTypeAt(int32_t x, int32_t y);
// Scrolls by rows, positive down; kept within the list.
void ScrollPalette(int32_t rows);
// Draws the column over the world, the chosen type marked.
void DrawPalette(int32_t chosenType);

// Hides the column, or shows it again; true when it is shown now.
bool TogglePalette();
// Its edge, which a drag moves: within a few pixels of it.
bool OnPaletteEdge(int32_t x, int32_t y);
int32_t PaletteWidth();
// Sets the width, kept between a narrow column and half the screen.
void SetPaletteWidth(int32_t width);
// The start of a name the list is cut to: a letter, digit, '-' or '_' typed adds to it, a
// backspace takes the last away, and "" shows every type again.
const std::string& PaletteFilter();
void SetPaletteFilter(const std::string& start);
