// The type panel (T): every key a type's descriptor may hold, for the one selected object's
// type or the type chosen in the palette, each with its meaning in one line and the value
// its file gives. A value typed in rewrites the type's .dll (every other line kept byte for
// byte, the old file kept as .dll.bak) and the type is read again, so the view and the
// play show it at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "edit_fields.h"

// Opens the panel on the type of the one selected object, else of the chosen type, or
// closes it; true when it is open now.
bool ToggleTypePanel();
// The panel's row at the screen point, -1 when none (or the panel is closed).
int32_t TypeRowAt(int32_t x, int32_t y);
void StartTypingValue(int32_t row);
bool TypingValue();
void TypeIntoValue(const std::string& characters, TypedKey key);
// Scrolls by rows, positive down.
void ScrollTypePanel(int32_t rows);
void CloseTypePanel();
// The keys the panel lists, row by row: those the guide lists, in its order.
std::vector<std::string> TypePanelKeys();
void DrawTypePanel();
