// Draws only the mouse dot, one white pixel; the grid, the diagnostics and every diagnostics line
// are empty here.
#define FAULT_MODULE "OUTPUT"
#include "OUTPUT.h"

#include "ENV.h"
#include "pf_draw2d.h"
#include "systemcore.h"

void DrawGridOverlay() {}
void DrawDiagnostics() {}
void DrawMouseDot() { PfDrawPixel(RoundToInt32(MouseX), RoundToInt32(MouseY), 255, 255, 255); }
std::string DiagnosticsLine(int) { return std::string(); }
