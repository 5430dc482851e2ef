// The diagnostics overlay and the mouse dot, drawn on the back buffer after the world.
#pragma once
#include <string>

void DrawGridOverlay();
void DrawDiagnostics();
void DrawMouseDot();
// The sixteen engine lines of the overlay, exactly as drawn.
std::string DiagnosticsLine(int line);
