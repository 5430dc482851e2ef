// What the folder watch of every system shares: the files seen at the last scan, the
// changes waiting to settle, and the rules for what is no author's change. A system's
// notifier tells of changes as they happen; where it cannot, the tree is scanned. Private
// to the platform layer.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

using PfWatchClock = std::chrono::steady_clock;

enum class PfWatchMode { Off, Notify, Scan };

// What a scan notes of a file; a change to any of it is a change to the file. The system
// fills what it has (on POSIX the modification and status-change times, the size and the
// inode).
struct PfWatchStamp {
    int64_t written;
    int64_t changed;
    int64_t size;
    uint64_t identity;
    bool operator==(const PfWatchStamp&) const = default;
};
using PfWatchTree = std::unordered_map<std::string, PfWatchStamp>;

struct PfWatchPending {
    PfWatchClock::time_point last;
    // A file that came and went again before settling (an editor's temporary file) is
    // no change at all.
    bool existedBefore;
};

struct PfWatchCore {
    PfWatchMode mode = PfWatchMode::Off;
    std::string root;     // as the system names it, without a trailing separator
    PfWatchTree scanned;  // the files at the last scan
    PfWatchClock::time_point scanStart;
    std::unordered_map<std::string, PfWatchPending> pending;
};
extern PfWatchCore g_PfWatch;

// The engine writes its screenshots and logs into the world folder; reloading on them
// would reload on every frame that logs. `rel` is relative to the root, '/' separators.
bool PfWatchIgnoredFolder(const std::string& rel);
bool PfWatchIgnoredFile(const std::string& rel);
void PfWatchMarkChanged(const std::string& rel, bool existedBefore, PfWatchClock::time_point when);
// Whether the file is there now, as the notifier or the last scan knows it.
bool PfWatchExists(const std::string& rel);
// Goes over to scanning; the first scan is the baseline.
void PfWatchStartScanning();
// Scans the tree and marks every file that differs from the last scan, or came or went.
void PfWatchScanForChanges();

// Each system's:
// The folder as the watch's root, or false when it is no folder that can be read.
bool PfWatchNativeRoot(const std::string& folder, std::string& root);
// Every file below the root (not following links, without what is ignored).
PfWatchTree PfWatchNativeScan();
// Starts the notifier (mode Notify); false when it cannot watch the whole tree.
bool PfWatchNativeStart();
// Stops the notifier and forgets what it knew; harmless when none runs.
void PfWatchNativeStop();
// Takes the notifier's news into `pending`; may go over to scanning.
void PfWatchNativeDrain();
// Whether the notifier knows the file to be there.
bool PfWatchNativeKnows(const std::string& rel);
