// Errors that end only a step. While halting is on (live reload, the editor), an error
// that would end the program ends only the step that met it: its text is kept to be shown
// on the screen, and the program goes on.
#pragma once
#include <functional>
#include <string>
#include <vector>

void StartHalting();
void StopHalting();
bool HaltingOn();
// Runs `step`. With halting on and a screen open, an error in it ends only the step: false
// is returned and the halt's text kept. Otherwise the error takes its usual path.
bool RunHalting(const std::function<void()>& step);
// True from a halt until a step run through RunHalting completes.
bool Halted();
// The last halt's text in paragraphs: the first error the readers met in the world's own
// files, when there was one (the line to fix, more often than not), then the error.
const std::vector<std::string>& HaltText();
