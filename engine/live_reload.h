// Live reload for authors (--watch): the engine watches its world folder and shows an
// edited world without a restart. The simulation and drawing know nothing of it. While it
// watches, errors halt the world instead of ending the program (halt.h) and what the
// readers find wrong is listed (problem_list.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "problem_list.h"

// Watches the working folder; false when it cannot be watched (the run goes on without).
bool LiveReloadStart();
void LiveReloadStop();
bool LiveReloadWatching();

// What the author's saved edits touched, the widest reach first: the configuration (the
// world starts again from it), the content the catalogues are read from (type images,
// descriptors, animation frames, sounds), or the file of the level shown.
enum class WorldEdit : int8_t { None, Level, Content, Configuration };
// The edits saved since the last call, once their files have been quiet for a moment;
// always None without a watch.
WorldEdit TakeWorldEdits();
// Lets the catalogue's images go, so that edited pictures are read from disk, and reads
// the type and sound catalogues again.
void RereadCatalogues();
// Whether the saved file of the level shown reads whole, so that it may be loaded again.
// When it does not (a record out of step, one short, no end line, no header: a file still
// being written, most likely), its problems are listed and the level shown stays.
bool SavedLevelReadsWhole();

// The halt message and the list of problems, as lines of at most `columns` characters;
// none without a watch or when there is nothing to say.
std::vector<std::string> WatchMessageLines(size_t columns);
// Draws those lines as many as the screen holds (2D drawing must have begun).
void DrawWatchMessages();
