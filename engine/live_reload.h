// Live reload for authors (--watch): the engine watches its world folder and shows an
// edited level without a restart. The simulation and drawing know nothing of it.
#pragma once

// Watches the working folder; false when it cannot be watched (the run goes on without).
bool LiveReloadStart();
void LiveReloadStop();
// True once when the current level's file was written and has settled since the last
// call, so the main loop loads the level again; always false without a watch.
bool LevelFileEdited();
