// Watching a world folder, the part every system shares. The system's notifier tells of
// each change as it happens; where it cannot be had, the whole tree is scanned at most
// every 250 ms and compared with the scan before. Either way a change is held in
// `pending` until the file has been quiet long enough, so that a file being written is
// reported once, whole.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "pf_paths.h"
#include "pf_watch.h"
#include "pf_watch_internal.h"

PfWatchCore g_PfWatch;

namespace {

constexpr auto kScanInterval = std::chrono::milliseconds(250);

}  // namespace

void PfWatchScanForChanges() {
    const PfWatchClock::time_point start = PfWatchClock::now();
    PfWatchTree now = PfWatchNativeScan();
    // Stamped with the end of the scan: a change may have happened at any moment of it.
    const PfWatchClock::time_point end = PfWatchClock::now();
    for (const auto& [rel, stamp] : now) {
        const auto old = g_PfWatch.scanned.find(rel);
        if (old == g_PfWatch.scanned.end() || !(old->second == stamp))
            PfWatchMarkChanged(rel, old != g_PfWatch.scanned.end(), end);
    }
    for (const auto& entry : g_PfWatch.scanned)
        if (now.count(entry.first) == 0) PfWatchMarkChanged(entry.first, true, end);
    g_PfWatch.scanned = std::move(now);
    g_PfWatch.scanStart = start;
}

bool PfWatchIgnoredFolder(const std::string& rel) {
    return PfEqualNoCase(std::string_view(rel).substr(0, rel.find('/')), "screenshots");
}

bool PfWatchIgnoredFile(const std::string& rel) {
    return (rel.size() >= 4 && PfEqualNoCase(std::string_view(rel).substr(rel.size() - 4), ".log")) ||
           PfWatchIgnoredFolder(rel);
}

void PfWatchMarkChanged(const std::string& rel, bool existedBefore, PfWatchClock::time_point when) {
    auto [it, added] = g_PfWatch.pending.try_emplace(rel, PfWatchPending{when, existedBefore});
    if (!added) it->second.last = std::max(it->second.last, when);
}

bool PfWatchExists(const std::string& rel) {
    return g_PfWatch.mode == PfWatchMode::Notify ? PfWatchNativeKnows(rel) : g_PfWatch.scanned.count(rel) > 0;
}

void PfWatchStartScanning() {
    g_PfWatch.mode = PfWatchMode::Scan;
    g_PfWatch.scanStart = PfWatchClock::now();
    g_PfWatch.scanned = PfWatchNativeScan();
}

bool PfWatchStart(const std::string& folder) {
    PfWatchStop();
    std::string root;
    if (!PfWatchNativeRoot(folder, root)) return false;
    g_PfWatch.root = root;
    const char* poll = std::getenv("TESSARA_WATCH_POLL");
    if (poll && std::strcmp(poll, "1") == 0) {
        PfWatchStartScanning();
        return true;
    }
    if (!PfWatchNativeStart()) {
        PfWatchNativeStop();
        PfWatchStartScanning();
    }
    return true;
}

void PfWatchStop() {
    PfWatchNativeStop();
    g_PfWatch = PfWatchCore();
}

std::vector<std::string> PfWatchSettled(int32_t quietMs) {
    std::vector<std::string> settled;
    if (g_PfWatch.mode == PfWatchMode::Off) return settled;
    // Changes are known up to this moment: the notifier's news is read after it, a scan
    // lists files after its start.
    PfWatchClock::time_point seenUpTo = PfWatchClock::now();
    if (g_PfWatch.mode == PfWatchMode::Notify) PfWatchNativeDrain();
    if (g_PfWatch.mode == PfWatchMode::Scan) {
        if (PfWatchClock::now() - g_PfWatch.scanStart >= kScanInterval) PfWatchScanForChanges();
        seenUpTo = g_PfWatch.scanStart;
    }
    const auto quiet = std::chrono::milliseconds(std::max(quietMs, int32_t{0}));
    for (auto it = g_PfWatch.pending.begin(); it != g_PfWatch.pending.end();) {
        if (seenUpTo - it->second.last < quiet) {
            ++it;
            continue;
        }
        if (it->second.existedBefore || PfWatchExists(it->first)) settled.push_back(it->first);
        it = g_PfWatch.pending.erase(it);
    }
    std::sort(settled.begin(), settled.end());
    return settled;
}
