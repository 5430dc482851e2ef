// Watching a world folder for changed files, so that a running engine can show an
// author's edits. Linux inotify where it works, else a portable scan of modification
// times; the caller sees no difference.
//
// The engine's own outputs never count as changes: files whose names end in ".log", and
// everything under "screenshots/" of the folder. Symlinked folders are not followed.
// Call from one thread.
//
// Setting the environment variable TESSARA_WATCH_POLL=1 before PfWatchStart forces the
// scan of modification times, so that tests can cover it on a system with inotify.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Watches `folder` and every folder below it (also folders created later). False when
// the folder cannot be watched at all. Starting again replaces the previous watch.
bool PfWatchStart(const std::string& folder);
void PfWatchStop();
// The files (paths relative to the folder, '/' separators, sorted, no duplicates) that
// were created, changed, removed or renamed, and have had no further change for
// `quietMs` milliseconds: a file still being written is held back until it settles.
// Each change is reported once. Never blocks; empty when nothing settled.
std::vector<std::string> PfWatchSettled(int32_t quietMs);
