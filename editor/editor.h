// The level editor (tessara WORLD_FOLDER --edit [LEVEL]): the level drawn as the engine
// draws it, paused, with a palette of types, placing, moving and deleting with the mouse,
// undo and redo, a safe save, and a play of the level as edited.
#pragma once
#include <cstdint>
#include <string>

// The whole program in the editor: the engine's start-up, the editor's passes until the
// quit keys, the engine's shut-down.
int EditorMain(bool levelGiven, int32_t level);

// The same in steps, for tests: after the engine's start-up, start; then passes.
void EditorStart(bool levelGiven, int32_t level);
// One pass: input, the change it asks for, one frame. False once the author ended it.
bool EditorPass();
void EditorStop();
// The last message shown to the author ("" when none).
std::string EditorMessage();
// The status line: the file, the type chosen, the layer for new objects, what the keys act
// on ("keys act on: the selected ROCK" or "keys act on: new objects"), the grid.
std::string EditorStatus();
