// Live reload for authors (--watch): the engine watches its world folder and shows an
// edited level without a restart. The simulation and drawing know nothing of it.
#pragma once

// Watches the working folder; false when it cannot be watched (the run goes on without).
bool LiveReloadStart();
void LiveReloadStop();
// Reads again what the author's saved edits touched: the type and sound catalogues when a
// type image, descriptor, animation frame or sound changed. True when the level shown must
// be loaded again (its file or anything it is made of changed); always false without a
// watch.
bool ApplyWorldEdits();
