// Watching a world folder. inotify tells of each change as it happens; where it cannot be
// had (no inotify, or its watch limit reached) the whole tree is scanned at most every
// 250 ms and compared with the scan before. Either way a change is held in `pending`
// until the file has been quiet long enough, so that a file being written is reported
// once, whole.
#include "pf_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kScanInterval = std::chrono::milliseconds(250);
// Deeper than any world; ends a walk early should a bind mount make a loop.
constexpr int kMaxDepth = 64;
// IN_MODIFY alone misses a rename over the file (editors' safe save), IN_CLOSE_WRITE alone
// misses a writer that keeps the file open; IN_ATTRIB catches `touch`.
constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

enum class Mode { Off, Notify, Scan };

struct Stamp {
    int64_t mtimeNs;
    int64_t ctimeNs;  // chmod and touch -m to an old time change only this
    int64_t size;
    uint64_t inode;  // a file renamed over another may keep its size and time
    bool operator==(const Stamp&) const = default;
};

struct Pending {
    Clock::time_point last;
    // A file that came and went again before settling (an editor's temporary file) is
    // no change at all.
    bool existedBefore;
};

struct WatchState {
    Mode mode = Mode::Off;
    std::string root;  // without a trailing '/'
    int fd = -1;
    std::unordered_map<int, std::string> folders;  // watch descriptor -> folder below root
    // The files inotify has told of; sorted, so that the files of a folder moved away are
    // one range.
    std::set<std::string> known;
    bool watchFailed = false;                        // the watch limit was reached: go over to scanning
    bool overflowed = false;                         // the kernel dropped events: look at everything again
    std::unordered_map<std::string, Stamp> scanned;  // the files at the last scan
    Clock::time_point scanStart;
    std::unordered_map<std::string, Pending> pending;
};

WatchState g_Watch;

unsigned char LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(static_cast<unsigned char>(a[i])) != LowerAscii(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The engine writes its screenshots and logs into the world folder; reloading on them
// would reload on every frame that logs.
bool IgnoredFolder(const std::string& rel) {
    return EqualNoCase(std::string_view(rel).substr(0, rel.find('/')), "screenshots");
}

bool IgnoredFile(const std::string& rel) {
    return (rel.size() >= 4 && EqualNoCase(std::string_view(rel).substr(rel.size() - 4), ".log")) || IgnoredFolder(rel);
}

std::string Join(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

std::string FullPath(const std::string& rel) { return rel.empty() ? g_Watch.root : g_Watch.root + "/" + rel; }

int64_t Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// Walks the tree from `start` without following symlinks. `enter` is asked before a
// folder is listed (so a watch is in place before its files are seen) and may refuse it;
// `file` gets every entry that is not a folder. Folders that vanish or cannot be read
// are passed over.
void Walk(const std::string& start, const std::function<bool(const std::string&)>& enter,
          const std::function<void(const std::string&, const struct stat&)>& file) {
    struct Folder {
        std::string rel;
        int depth;
    };
    std::vector<Folder> toVisit{{start, 0}};
    std::set<std::pair<dev_t, ino_t>> visited;
    while (!toVisit.empty()) {
        const Folder folder = std::move(toVisit.back());
        toVisit.pop_back();
        if (!enter(folder.rel)) continue;
        DIR* d = opendir(FullPath(folder.rel).c_str());
        if (!d) continue;
        struct stat self;
        if (fstat(dirfd(d), &self) != 0 || !visited.insert({self.st_dev, self.st_ino}).second) {
            closedir(d);
            continue;
        }
        while (const dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            struct stat st;
            if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            std::string rel = Join(folder.rel, e->d_name);
            if (S_ISDIR(st.st_mode)) {
                if (!IgnoredFolder(rel) && folder.depth < kMaxDepth)
                    toVisit.push_back({std::move(rel), folder.depth + 1});
            } else if (!IgnoredFile(rel)) {
                file(rel, st);
            }
        }
        closedir(d);
    }
}

void MarkChanged(const std::string& rel, bool existedBefore, Clock::time_point when) {
    auto [it, added] = g_Watch.pending.try_emplace(rel, Pending{when, existedBefore});
    if (!added) it->second.last = std::max(it->second.last, when);
}

bool Exists(const std::string& rel) {
    return g_Watch.mode == Mode::Notify ? g_Watch.known.count(rel) > 0 : g_Watch.scanned.count(rel) > 0;
}

// ---- Scanning

std::unordered_map<std::string, Stamp> ScanTree() {
    std::unordered_map<std::string, Stamp> files;
    Walk(
        "", [](const std::string&) { return true; },
        [&files](const std::string& rel, const struct stat& st) {
            files[rel] = Stamp{Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim), static_cast<int64_t>(st.st_size),
                               static_cast<uint64_t>(st.st_ino)};
        });
    return files;
}

void ScanForChanges() {
    const Clock::time_point start = Clock::now();
    std::unordered_map<std::string, Stamp> now = ScanTree();
    // Stamped with the end of the scan: a change may have happened at any moment of it.
    const Clock::time_point end = Clock::now();
    for (const auto& [rel, stamp] : now) {
        const auto old = g_Watch.scanned.find(rel);
        if (old == g_Watch.scanned.end() || !(old->second == stamp))
            MarkChanged(rel, old != g_Watch.scanned.end(), end);
    }
    for (const auto& entry : g_Watch.scanned)
        if (now.count(entry.first) == 0) MarkChanged(entry.first, true, end);
    g_Watch.scanned = std::move(now);
    g_Watch.scanStart = start;
}

// The first scan is the baseline.
void StartScanning() {
    g_Watch.mode = Mode::Scan;
    g_Watch.scanStart = Clock::now();
    g_Watch.scanned = ScanTree();
}

// ---- inotify

void CloseNotify() {
    if (g_Watch.fd >= 0) close(g_Watch.fd);
    g_Watch.fd = -1;
    g_Watch.folders.clear();
    g_Watch.known.clear();
    g_Watch.watchFailed = false;
    g_Watch.overflowed = false;
}

bool AddWatch(const std::string& rel) {
    // The root may be given as a symlink; below it, a folder replaced by a symlink between
    // the listing and this call must not be followed.
    const uint32_t flags = kEvents | IN_ONLYDIR | (rel.empty() ? 0u : static_cast<uint32_t>(IN_DONT_FOLLOW));
    const int wd = inotify_add_watch(g_Watch.fd, FullPath(rel).c_str(), flags);
    if (wd < 0) {
        // A folder that vanished or cannot be read is nothing to watch; running out of
        // watches means inotify cannot see the whole tree.
        if (errno == ENOSPC || errno == ENOMEM) g_Watch.watchFailed = true;
        return false;
    }
    auto [it, added] = g_Watch.folders.try_emplace(wd, rel);
    if (!added && it->second != rel) return false;  // the same folder by another way in
    return true;
}

// Watches every folder from `rel` down; the files found are new unless inotify knew them.
void AddTree(const std::string& rel, Clock::time_point when, bool report) {
    Walk(rel, AddWatch, [when, report](const std::string& file, const struct stat&) {
        if (report) MarkChanged(file, g_Watch.known.count(file) > 0, when);
        g_Watch.known.insert(file);
    });
}

// A folder deleted or moved away: its files are gone, and watches that followed it
// elsewhere would report under wrong names.
void DropTree(const std::string& rel, Clock::time_point when) {
    const std::string prefix = rel + "/";
    auto it = g_Watch.known.lower_bound(prefix);
    while (it != g_Watch.known.end() && it->compare(0, prefix.size(), prefix) == 0) {
        MarkChanged(*it, true, when);
        it = g_Watch.known.erase(it);
    }
    for (auto f = g_Watch.folders.begin(); f != g_Watch.folders.end();) {
        if (f->second == rel || f->second.compare(0, prefix.size(), prefix) == 0) {
            inotify_rm_watch(g_Watch.fd, f->first);
            f = g_Watch.folders.erase(f);
        } else {
            ++f;
        }
    }
}

bool StartNotify() {
    g_Watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (g_Watch.fd < 0) return false;
    g_Watch.mode = Mode::Notify;
    AddTree("", Clock::time_point(), false);
    return !g_Watch.folders.empty() && !g_Watch.watchFailed;
}

void HandleEvent(const inotify_event& ev, const char* name, Clock::time_point when) {
    if ((ev.mask & IN_Q_OVERFLOW) != 0) {
        g_Watch.overflowed = true;
        return;
    }
    const auto folder = g_Watch.folders.find(ev.wd);
    if (folder == g_Watch.folders.end()) return;
    if ((ev.mask & IN_IGNORED) != 0) {
        g_Watch.folders.erase(folder);
        return;
    }
    if (ev.len == 0 || name[0] == '\0') return;  // about the watched folder itself
    const std::string rel = Join(folder->second, name);
    if ((ev.mask & IN_ISDIR) != 0) {
        if (IgnoredFolder(rel)) return;
        if ((ev.mask & (IN_CREATE | IN_MOVED_TO)) != 0) AddTree(rel, when, true);
        if ((ev.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) DropTree(rel, when);
        return;
    }
    if (IgnoredFile(rel)) return;
    MarkChanged(rel, g_Watch.known.count(rel) > 0, when);
    if ((ev.mask & (IN_DELETE | IN_MOVED_FROM)) != 0)
        g_Watch.known.erase(rel);
    else
        g_Watch.known.insert(rel);
}

// After events were lost, or on going over to scanning: what inotify knew is compared
// with the tree as it is. Lost events may have been changes to any file, so after an
// overflow every file counts as changed.
void Resync(Clock::time_point when, bool everything) {
    std::set<std::string> before = std::move(g_Watch.known);
    const bool scan = g_Watch.watchFailed;
    CloseNotify();
    if (scan || !StartNotify()) {
        CloseNotify();
        StartScanning();
    }
    for (const std::string& rel : before)
        if (everything || !Exists(rel)) MarkChanged(rel, true, when);
    auto markNew = [&](const std::string& rel) {
        const bool old = before.count(rel) > 0;
        if (everything || !old) MarkChanged(rel, old, when);
    };
    if (g_Watch.mode == Mode::Notify)
        for (const std::string& rel : g_Watch.known) markNew(rel);
    else
        for (const auto& entry : g_Watch.scanned) markNew(entry.first);
}

void DrainEvents() {
    alignas(inotify_event) char buffer[64 * 1024];
    // Bounded by the kernel's queue; the cap only guards against a writer faster than us.
    for (int reads = 0; reads < 256; ++reads) {
        const ssize_t n = read(g_Watch.fd, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: nothing more for now
        // Read after the events were queued, so never earlier than the change itself.
        const Clock::time_point when = Clock::now();
        const auto length = static_cast<size_t>(n);
        for (size_t at = 0; at + sizeof(inotify_event) <= length;) {
            inotify_event ev;
            std::memcpy(&ev, buffer + at, sizeof ev);
            const char* name = buffer + at + sizeof(inotify_event);
            if (at + sizeof(inotify_event) + ev.len > length) break;
            HandleEvent(ev, name, when);
            at += sizeof(inotify_event) + ev.len;
        }
    }
    if (g_Watch.overflowed || g_Watch.watchFailed) Resync(Clock::now(), g_Watch.overflowed);
}

}  // namespace

bool PfWatchStart(const std::string& folder) {
    PfWatchStop();
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    struct stat st;
    if (root.empty() || stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    DIR* probe = opendir(root.c_str());
    if (!probe) return false;
    closedir(probe);
    g_Watch.root = root;
    const char* poll = std::getenv("TESSARA_WATCH_POLL");
    if (poll && std::strcmp(poll, "1") == 0) {
        StartScanning();
        return true;
    }
    if (!StartNotify()) {
        CloseNotify();
        StartScanning();
    }
    return true;
}

void PfWatchStop() {
    CloseNotify();
    g_Watch = WatchState();
}

std::vector<std::string> PfWatchSettled(int32_t quietMs) {
    std::vector<std::string> settled;
    if (g_Watch.mode == Mode::Off) return settled;
    // Changes are known up to this moment: inotify's queue is read after it, a scan lists
    // files after its start.
    Clock::time_point seenUpTo = Clock::now();
    if (g_Watch.mode == Mode::Notify) DrainEvents();
    if (g_Watch.mode == Mode::Scan) {
        if (Clock::now() - g_Watch.scanStart >= kScanInterval) ScanForChanges();
        seenUpTo = g_Watch.scanStart;
    }
    const auto quiet = std::chrono::milliseconds(std::max(quietMs, int32_t{0}));
    for (auto it = g_Watch.pending.begin(); it != g_Watch.pending.end();) {
        if (seenUpTo - it->second.last < quiet) {
            ++it;
            continue;
        }
        if (it->second.existedBefore || Exists(it->first)) settled.push_back(it->first);
        it = g_Watch.pending.erase(it);
    }
    std::sort(settled.begin(), settled.end());
    return settled;
}
