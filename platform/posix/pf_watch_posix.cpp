// Watching a world folder on Linux: inotify tells of each change as it happens. Where it
// cannot be had (no inotify, or its watch limit reached) the shared part scans the tree,
// with the walk below.
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pf_watch_internal.h"

namespace {

// Deeper than any world; ends a walk early should a bind mount make a loop.
constexpr int kMaxDepth = 64;
// IN_MODIFY alone misses a rename over the file (editors' safe save), IN_CLOSE_WRITE alone
// misses a writer that keeps the file open; IN_ATTRIB catches `touch`.
constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

struct NotifyState {
    int fd = -1;
    std::unordered_map<int, std::string> folders;  // watch descriptor -> folder below root
    // The files inotify has told of; sorted, so that the files of a folder moved away are
    // one range.
    std::set<std::string> known;
    bool watchFailed = false;  // the watch limit was reached: go over to scanning
    bool overflowed = false;   // the kernel dropped events: look at everything again
};

NotifyState g_Notify;

std::string Join(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

std::string FullPath(const std::string& rel) { return rel.empty() ? g_PfWatch.root : g_PfWatch.root + "/" + rel; }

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
                if (!PfWatchIgnoredFolder(rel) && folder.depth < kMaxDepth)
                    toVisit.push_back({std::move(rel), folder.depth + 1});
            } else if (!PfWatchIgnoredFile(rel)) {
                file(rel, st);
            }
        }
        closedir(d);
    }
}

bool AddWatch(const std::string& rel) {
    // The root may be given as a symlink; below it, a folder replaced by a symlink between
    // the listing and this call must not be followed.
    const uint32_t flags = kEvents | IN_ONLYDIR | (rel.empty() ? 0u : static_cast<uint32_t>(IN_DONT_FOLLOW));
    const int wd = inotify_add_watch(g_Notify.fd, FullPath(rel).c_str(), flags);
    if (wd < 0) {
        // A folder that vanished or cannot be read is nothing to watch; running out of
        // watches means inotify cannot see the whole tree.
        if (errno == ENOSPC || errno == ENOMEM) g_Notify.watchFailed = true;
        return false;
    }
    auto [it, added] = g_Notify.folders.try_emplace(wd, rel);
    if (!added && it->second != rel) return false;  // the same folder by another way in
    return true;
}

// Watches every folder from `rel` down; the files found are new unless inotify knew them.
void AddTree(const std::string& rel, PfWatchClock::time_point when, bool report) {
    Walk(rel, AddWatch, [when, report](const std::string& file, const struct stat&) {
        if (report) PfWatchMarkChanged(file, g_Notify.known.count(file) > 0, when);
        g_Notify.known.insert(file);
    });
}

// A folder deleted or moved away: its files are gone, and watches that followed it
// elsewhere would report under wrong names.
void DropTree(const std::string& rel, PfWatchClock::time_point when) {
    const std::string prefix = rel + "/";
    auto it = g_Notify.known.lower_bound(prefix);
    while (it != g_Notify.known.end() && it->compare(0, prefix.size(), prefix) == 0) {
        PfWatchMarkChanged(*it, true, when);
        it = g_Notify.known.erase(it);
    }
    for (auto f = g_Notify.folders.begin(); f != g_Notify.folders.end();) {
        if (f->second == rel || f->second.compare(0, prefix.size(), prefix) == 0) {
            inotify_rm_watch(g_Notify.fd, f->first);
            f = g_Notify.folders.erase(f);
        } else {
            ++f;
        }
    }
}

void HandleEvent(const inotify_event& ev, const char* name, PfWatchClock::time_point when) {
    if ((ev.mask & IN_Q_OVERFLOW) != 0) {
        g_Notify.overflowed = true;
        return;
    }
    const auto folder = g_Notify.folders.find(ev.wd);
    if (folder == g_Notify.folders.end()) return;
    if ((ev.mask & IN_IGNORED) != 0) {
        g_Notify.folders.erase(folder);
        return;
    }
    if (ev.len == 0 || name[0] == '\0') return;  // about the watched folder itself
    const std::string rel = Join(folder->second, name);
    if ((ev.mask & IN_ISDIR) != 0) {
        if (PfWatchIgnoredFolder(rel)) return;
        if ((ev.mask & (IN_CREATE | IN_MOVED_TO)) != 0) AddTree(rel, when, true);
        if ((ev.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) DropTree(rel, when);
        return;
    }
    if (PfWatchIgnoredFile(rel)) return;
    PfWatchMarkChanged(rel, g_Notify.known.count(rel) > 0, when);
    if ((ev.mask & (IN_DELETE | IN_MOVED_FROM)) != 0)
        g_Notify.known.erase(rel);
    else
        g_Notify.known.insert(rel);
}

// After events were lost, or on going over to scanning: what inotify knew is compared
// with the tree as it is. Lost events may have been changes to any file, so after an
// overflow every file counts as changed.
void Resync(PfWatchClock::time_point when, bool everything) {
    std::set<std::string> before = std::move(g_Notify.known);
    const bool scan = g_Notify.watchFailed;
    PfWatchNativeStop();
    if (scan || !PfWatchNativeStart()) {
        PfWatchNativeStop();
        PfWatchStartScanning();
    }
    for (const std::string& rel : before)
        if (everything || !PfWatchExists(rel)) PfWatchMarkChanged(rel, true, when);
    auto markNew = [&](const std::string& rel) {
        const bool old = before.count(rel) > 0;
        if (everything || !old) PfWatchMarkChanged(rel, old, when);
    };
    if (g_PfWatch.mode == PfWatchMode::Notify)
        for (const std::string& rel : g_Notify.known) markNew(rel);
    else
        for (const auto& entry : g_PfWatch.scanned) markNew(entry.first);
}

}  // namespace

bool PfWatchNativeRoot(const std::string& folder, std::string& root) {
    root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    struct stat st;
    if (root.empty() || stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    DIR* probe = opendir(root.c_str());
    if (!probe) return false;
    closedir(probe);
    return true;
}

PfWatchTree PfWatchNativeScan() {
    PfWatchTree files;
    Walk(
        "", [](const std::string&) { return true; },
        [&files](const std::string& rel, const struct stat& st) {
            // The status-change time catches chmod and `touch -m` to an old time; the inode
            // a file renamed over another that kept its size and time.
            files[rel] = PfWatchStamp{Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
                                      static_cast<int64_t>(st.st_size), static_cast<uint64_t>(st.st_ino)};
        });
    return files;
}

bool PfWatchNativeStart() {
    g_Notify.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (g_Notify.fd < 0) return false;
    g_PfWatch.mode = PfWatchMode::Notify;
    AddTree("", PfWatchClock::time_point(), false);
    return !g_Notify.folders.empty() && !g_Notify.watchFailed;
}

void PfWatchNativeStop() {
    if (g_Notify.fd >= 0) close(g_Notify.fd);
    g_Notify.fd = -1;
    g_Notify.folders.clear();
    g_Notify.known.clear();
    g_Notify.watchFailed = false;
    g_Notify.overflowed = false;
}

bool PfWatchNativeKnows(const std::string& rel) { return g_Notify.known.count(rel) > 0; }

void PfWatchNativeDrain() {
    alignas(inotify_event) char buffer[64 * 1024];
    // Bounded by the kernel's queue; the cap only guards against a writer faster than us.
    for (int reads = 0; reads < 256; ++reads) {
        const ssize_t n = read(g_Notify.fd, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: nothing more for now
        // Read after the events were queued, so never earlier than the change itself.
        const PfWatchClock::time_point when = PfWatchClock::now();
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
    if (g_Notify.overflowed || g_Notify.watchFailed) Resync(PfWatchClock::now(), g_Notify.overflowed);
}
