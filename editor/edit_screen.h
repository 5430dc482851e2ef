// The editor's screen over the world the engine draws.
#pragma once
#include <string>

// The editor's lines and outlines over the frame the engine drew.
void DrawEditorScreen();
// The status line: the file, the type chosen, the layer for new objects, what the keys
// act on, the grid.
std::string StatusLine();
// Lets the chosen type's half-seen picture go.
void FreeGhost();
