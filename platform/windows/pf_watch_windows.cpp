// Watching a world folder on Windows. ReadDirectoryChangesW, over the whole tree, tells
// that something changed; the tree is then scanned and compared with the scan before, so
// what changed is always named as the folder listing names it (the notices may give short
// 8.3 names, and say nothing of the files of a folder renamed). Where the notices cannot
// be had (some network drives) the shared part scans on its own.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pf_text_windows.h"
#include "pf_watch_internal.h"

namespace {

// Deeper than any world; ends a walk early should a link make a loop.
constexpr int kMaxDepth = 64;
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_ATTRIBUTES;

struct NotifyState {
    HANDLE folder = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    OVERLAPPED overlapped{};
    bool reading = false;
    // 64 KB at most: a network drive refuses more.
    alignas(DWORD) BYTE notices[64 * 1024];
};

NotifyState g_Notify;

std::string FullPath(const std::string& rel) {
    if (rel.empty()) return g_PfWatch.root;
    std::string path = g_PfWatch.root;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    for (char c : rel) path += c == '/' ? '\\' : c;
    return path;
}

int64_t Ticks(const FILETIME& t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

bool IssueRead() {
    ResetEvent(g_Notify.event);
    g_Notify.overlapped = OVERLAPPED{};
    g_Notify.overlapped.hEvent = g_Notify.event;
    g_Notify.reading = ReadDirectoryChangesW(g_Notify.folder, g_Notify.notices, sizeof g_Notify.notices, TRUE, kChanges,
                                             nullptr, &g_Notify.overlapped, nullptr) != 0;
    return g_Notify.reading;
}

// Whether the notices name anything but the engine's own outputs. None at all means the
// system had more than the buffer held and dropped them: anything may have changed.
bool NamesAuthorsFile(DWORD length) {
    if (length == 0) return true;
    for (size_t at = 0; at + sizeof(FILE_NOTIFY_INFORMATION) <= length;) {
        FILE_NOTIFY_INFORMATION notice;
        std::memcpy(&notice, g_Notify.notices + at, sizeof notice);
        const size_t nameAt = at + offsetof(FILE_NOTIFY_INFORMATION, FileName);
        if (nameAt + notice.FileNameLength > length) return true;
        std::wstring wide(notice.FileNameLength / sizeof(wchar_t), L'\0');
        std::memcpy(wide.data(), g_Notify.notices + nameAt, wide.size() * sizeof(wchar_t));
        std::string rel = PfNarrow(wide);
        for (char& c : rel)
            if (c == '\\') c = '/';
        if (!PfWatchIgnoredFile(rel)) return true;
        if (notice.NextEntryOffset == 0) break;
        at += notice.NextEntryOffset;
    }
    return false;
}

void GoOverToScanning() {
    PfWatchTree known = std::move(g_PfWatch.scanned);
    PfWatchNativeStop();
    PfWatchStartScanning();
    // What changed between the last notice and the baseline scan is found here.
    const PfWatchClock::time_point now = PfWatchClock::now();
    for (const auto& [rel, stamp] : known) {
        const auto found = g_PfWatch.scanned.find(rel);
        if (found == g_PfWatch.scanned.end() || !(found->second == stamp)) PfWatchMarkChanged(rel, true, now);
    }
    for (const auto& entry : g_PfWatch.scanned)
        if (known.count(entry.first) == 0) PfWatchMarkChanged(entry.first, false, now);
}

}  // namespace

bool PfWatchNativeRoot(const std::string& folder, std::string& root) {
    root = folder;
    // "C:\" stays whole: "C:" alone is the working folder of drive C.
    while (root.size() > 1 && (root.back() == '\\' || root.back() == '/') && !(root.size() == 3 && root[1] == ':'))
        root.pop_back();
    if (root.empty()) return false;
    const DWORD attributes = GetFileAttributesW(PfWide(root).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    const std::string probe = root + ((root.back() == '\\' || root.back() == '/') ? "*" : "\\*");
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(PfWide(probe).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return true;
}

// Every file below the root, without entering links (a link is noted as an entry of its
// own) or what is ignored. Its stamp: the last write, the creation (a file put in the
// place of another), the size and the attributes.
PfWatchTree PfWatchNativeScan() {
    PfWatchTree files;
    struct Folder {
        std::string rel;
        int depth;
    };
    std::vector<Folder> toVisit{{std::string(), 0}};
    while (!toVisit.empty()) {
        const Folder folder = std::move(toVisit.back());
        toVisit.pop_back();
        const std::string pattern =
            FullPath(folder.rel) + (folder.rel.empty() && (g_PfWatch.root.back() == '\\') ? "*" : "\\*");
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileExW(PfWide(pattern).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            const std::string name = PfNarrow(data.cFileName);
            if (name.empty() || name == "." || name == "..") continue;
            std::string rel = folder.rel.empty() ? name : folder.rel + "/" + name;
            const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link) {
                if (!PfWatchIgnoredFolder(rel) && folder.depth < kMaxDepth)
                    toVisit.push_back({std::move(rel), folder.depth + 1});
            } else if (!PfWatchIgnoredFile(rel)) {
                const int64_t size =
                    static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
                files[rel] = PfWatchStamp{Ticks(data.ftLastWriteTime), Ticks(data.ftCreationTime), size,
                                          static_cast<uint64_t>(data.dwFileAttributes)};
            }
        } while (FindNextFileW(h, &data));
        FindClose(h);
    }
    return files;
}

bool PfWatchNativeStart() {
    g_Notify.folder = CreateFileW(PfWide(g_PfWatch.root).c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (g_Notify.folder == INVALID_HANDLE_VALUE) return false;
    g_Notify.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Asked before the baseline scan, so that a change during it is told of.
    if (!g_Notify.event || !IssueRead()) return false;
    g_PfWatch.mode = PfWatchMode::Notify;
    g_PfWatch.scanStart = PfWatchClock::now();
    g_PfWatch.scanned = PfWatchNativeScan();
    return true;
}

void PfWatchNativeStop() {
    if (g_Notify.folder != INVALID_HANDLE_VALUE) {
        if (g_Notify.reading) {
            // The system writes into the buffer until the cancel is through.
            CancelIoEx(g_Notify.folder, &g_Notify.overlapped);
            DWORD ignored = 0;
            GetOverlappedResult(g_Notify.folder, &g_Notify.overlapped, &ignored, TRUE);
        }
        CloseHandle(g_Notify.folder);
    }
    if (g_Notify.event) CloseHandle(g_Notify.event);
    g_Notify.folder = INVALID_HANDLE_VALUE;
    g_Notify.event = nullptr;
    g_Notify.reading = false;
}

bool PfWatchNativeKnows(const std::string& rel) { return g_PfWatch.scanned.count(rel) > 0; }

void PfWatchNativeDrain() {
    bool changed = false;
    // Bounded: a writer faster than us must not hold the engine here.
    for (int reads = 0; reads < 256; ++reads) {
        DWORD length = 0;
        if (!GetOverlappedResult(g_Notify.folder, &g_Notify.overlapped, &length, FALSE)) {
            if (GetLastError() == ERROR_IO_INCOMPLETE) break;  // nothing more for now
            g_Notify.reading = false;
            GoOverToScanning();
            return;
        }
        g_Notify.reading = false;
        changed = NamesAuthorsFile(length) || changed;
        // Asked again before the scan, so that a change during the scan is told of.
        if (!IssueRead()) {
            GoOverToScanning();
            return;
        }
    }
    if (changed) PfWatchScanForChanges();
}
