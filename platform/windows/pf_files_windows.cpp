// Text files and folders on Windows. Paths are UTF-8 in the engine and UTF-16 in every
// Win32 call; content's "\" and "/" both work, and the file system ignores case itself.
#include "pf_files.h"

#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "pf_files_internal.h"
#include "pf_paths.h"
#include "pf_text_windows.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// The folder a path names its file in: "C:\" for "C:\x", "." for a bare name.
std::string FolderOf(const std::string& path) {
    const size_t slash = LastSeparator(path);
    if (slash == std::string::npos) return ".";
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

// The part of a path that names no entry of a folder: "C:\", "\\server\share\", "\".
size_t RootLength(const std::string& p) {
    if (p.size() >= 2 && p[1] == ':') return (p.size() >= 3 && IsSeparator(p[2])) ? 3 : 2;
    if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        // "\\?\..." and "\\.\..." name exactly what they say: leave them whole.
        if (p.size() >= 3 && (p[2] == '?' || p[2] == '.')) return p.size();
        size_t end = p.find_first_of("\\/", 2);
        if (end != std::string::npos) end = p.find_first_of("\\/", end + 1);
        return end == std::string::npos ? p.size() : end + 1;
    }
    return (!p.empty() && IsSeparator(p[0])) ? 1 : 0;
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(PfWide(path).c_str()); }

// A handle on a disk file that is no folder, so a device such as NUL or CON, a pipe or a
// folder is refused before anyone reads or replaces it.
bool IsDiskFile(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The path a link leads to, without the "\\?\" the system puts before it.
std::string FinalPath(HANDLE h, const std::string& fallback) {
    const DWORD length = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return fallback;
    std::wstring wide(length, L'\0');
    const DWORD written = GetFinalPathNameByHandleW(h, wide.data(), length, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (written == 0 || written >= length) return fallback;
    wide.resize(written);
    if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0)
        wide = L"\\\\" + wide.substr(8);
    else if (wide.rfind(L"\\\\?\\", 0) == 0)
        wide = wide.substr(4);
    return PfNarrow(wide);
}

// What a replace needs to know of its target before it starts.
struct Target {
    std::string path;  // where the bytes go: through a link, the file it leads to
    bool exists = false;
    bool regular = true;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
};

Target Inspect(const std::string& path) {
    Target t;
    t.path = path;
    const DWORD attributes = Attributes(path);
    HANDLE h =
        CreateFileW(PfWide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        t.exists = attributes != INVALID_FILE_ATTRIBUTES;
        t.regular = !t.exists || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (t.exists) t.attributes = attributes;
        return t;
    }
    t.exists = true;
    t.regular = IsDiskFile(h);
    if (t.regular && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        t.path = FinalPath(h, path);
    BY_HANDLE_FILE_INFORMATION info;
    if (t.regular && GetFileInformationByHandle(h, &info)) t.attributes = info.dwFileAttributes;
    CloseHandle(h);
    return t;
}

// The attributes a replacing file takes over: hidden, system and the like stay as the
// author set them; read-only never comes this far.
DWORD KeptAttributes(DWORD attributes) {
    const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

bool IsFolderMissing(DWORD error) {
    return error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_DIRECTORY ||
           error == ERROR_BAD_NETPATH || error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NET_NAME;
}

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

// Six letters or digits for a temporary name, different on every call.
std::string TemporarySuffix() {
    static uint64_t state = 0;
    if (state == 0) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        state = static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
                0x9E3779B97F4A7C15ull;
    }
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        suffix.push_back(kLetters[state % (sizeof kLetters - 1)]);
    }
    return suffix;
}

// Writes `bytes` to a new hidden file beside `target` and puts it on disk. Its name goes
// to `temp`; "" or the reason it failed, and then no file is left.
std::string WriteBeside(const std::string& target, const std::string& bytes, std::string& temp) {
    const std::string folder = FolderOf(target);
    const size_t slash = LastSeparator(target);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string stem = target.substr(0, target.size() - name.size()) + "." + name + ".";
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS; ++attempt) {
        temp = stem + TemporarySuffix();
        h = CreateFileW(PfWide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (h == INVALID_HANDLE_VALUE) error = GetLastError();
    }
    if (h == INVALID_HANDLE_VALUE) {
        temp.clear();
        if (IsFolderMissing(error)) return "the folder " + folder + " does not exist";
        if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
            return "the folder " + folder + " is read-only";
        return "cannot create a file in the folder " + folder + ": " + PfSystemErrorText(error);
    }
    error = 0;
    for (size_t done = 0; done < bytes.size() && error == 0;) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr))
            error = GetLastError();
        else if (written == 0)
            error = ERROR_WRITE_FAULT;
        done += written;
    }
    if (error == 0 && !FlushFileBuffers(h)) error = GetLastError();
    if (!CloseHandle(h) && error == 0) error = GetLastError();
    if (error == 0) return std::string();
    DeleteFileW(PfWide(temp).c_str());
    temp.clear();
    return IsDiskFull(error) ? "the disk is full"
                             : "cannot write in the folder " + folder + ": " + PfSystemErrorText(error);
}

// Puts a file that is on disk in the place of `target`. A file that was there keeps what
// the system keeps of it (its permissions, its creation time) when ReplaceFileW can do
// it; otherwise, and for a new file, a rename that is on disk when it returns.
std::string RenameOver(const std::string& temp, const std::string& target, DWORD attributes, bool targetExists) {
    const std::wstring from = PfWide(temp);
    const std::wstring to = PfWide(target);
    SetFileAttributesW(from.c_str(), KeptAttributes(attributes));
    if (targetExists && ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr))
        return std::string();
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return std::string();
    const DWORD error = GetLastError();
    // A replace that failed half way can have taken the old file away: then the new bytes
    // are all there is, and they stay.
    if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileW(from.c_str());
    return PfSystemErrorText(error);
}

}  // namespace

FILE* PfOpenRegularStream(const std::string& path, PfOpenFor purpose) {
    if (path.empty()) return nullptr;
    const bool append = purpose == PfOpenFor::Append;
    // Opening a pipe or a device returns at once (a pipe with no free end fails), so only
    // reading from one could wait; it is refused before that.
    HANDLE h = CreateFileW(PfWide(path).c_str(), append ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           append ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    if (!IsDiskFile(h)) {
        CloseHandle(h);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h),
                                   append ? (_O_RDWR | _O_APPEND | _O_BINARY) : (_O_RDONLY | _O_BINARY));
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, append ? "a+b" : "rb");
    if (!stream) _close(fd);
    return stream;
}

std::string PfReplaceFile(const std::string& path, const std::string& bytes, const std::string& backup) {
    const std::string cannot = "cannot save " + path + ": ";
    if (path.empty()) return "cannot save a file without a name";
    const Target target = Inspect(path);
    if (target.exists && !target.regular) return cannot + "it is no regular file";
    if (target.exists && (target.attributes & FILE_ATTRIBUTE_READONLY) != 0) return cannot + "it is read-only";

    std::string temp;
    std::string failure = WriteBeside(target.path, bytes, temp);
    if (!failure.empty()) return cannot + failure;

    if (target.exists && !backup.empty()) {
        // The old bytes are copied, never moved: until the rename below, the file must
        // stay where it is with all of them.
        std::string old;
        std::string backupTemp;
        if (!PfReadWholeFile(target.path, old))
            failure = "it cannot be read";
        else
            failure = WriteBeside(backup, old, backupTemp);
        if (failure.empty()) {
            const Target kept = Inspect(backup);
            failure = RenameOver(backupTemp, backup, target.attributes, kept.exists);
        }
        if (!failure.empty()) {
            DeleteFileW(PfWide(temp).c_str());
            return cannot + "the old file cannot be kept as " + backup + ": " + failure;
        }
    }

    PfRunReplaceHook();
    failure = RenameOver(temp, target.path, target.attributes, target.exists);
    return failure.empty() ? std::string() : cannot + failure;
}

void PfRemoveFile(const std::string& path) {
    if (!path.empty()) DeleteFileW(PfWide(path).c_str());
}

// The file system already finds a name in any case; each component found is given as the
// file system spells it (one look-up each, no listing), so that paths compare equal
// however content wrote them. After the first component that is not there, the rest is
// kept as written.
std::string PfResolvePath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    const size_t root = RootLength(p);
    std::string out = p.substr(0, root);
    if (out.size() >= 2 && out[1] == ':' && out[0] >= 'a' && out[0] <= 'z')
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    bool lost = false;
    for (size_t i = root; i < p.size();) {
        size_t j = p.find('\\', i);
        const bool last = j == std::string::npos;
        if (last) j = p.size();
        const std::string comp = p.substr(i, j - i);
        std::string found = comp;
        if (!lost && !comp.empty() && comp != "." && comp != ".." && comp.find_first_of("*?") == std::string::npos) {
            WIN32_FIND_DATAW data;
            HANDLE h =
                FindFirstFileExW(PfWide(out + comp).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
            if (h == INVALID_HANDLE_VALUE) {
                lost = true;
            } else {
                // A short 8.3 name also finds its file: keep the name as written then.
                if (CompareStringOrdinal(data.cFileName, -1, PfWide(comp).c_str(), -1, TRUE) == CSTR_EQUAL)
                    found = PfNarrow(data.cFileName);
                FindClose(h);
            }
        }
        out += found;
        if (last) break;
        out += '\\';
        i = j + 1;
    }
    return out;
}

std::string PfWorkingFolder() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return ".\\";
    std::wstring wide(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, wide.data());
    if (written == 0 || written >= length) return ".\\";
    wide.resize(written);
    // Spelled as PfResolvePath spells the paths below it, so those start with it.
    std::string dir = PfResolvePath(PfNarrow(wide));
    if (dir.empty() || !IsSeparator(dir.back())) dir += '\\';
    return dir;
}

bool PfSetWorkingFolder(const std::string& folder) {
    return !folder.empty() && SetCurrentDirectoryW(PfWide(folder).c_str()) != 0;
}

bool PfMakeFolder(const std::string& folder) {
    const std::string path = PfResolvePath(folder);
    if (path.empty()) return false;
    if (CreateDirectoryW(PfWide(path).c_str(), nullptr)) return true;
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string PfPicturesFolder() {
    // FOLDERID_Pictures, spelled out so that no GUID library is needed.
    static const GUID kPictures = {0x33E28130, 0x4E1E, 0x4676, {0x83, 0x5A, 0x98, 0x39, 0x5C, 0x3B, 0xC3, 0xBB}};
    wchar_t* folder = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(kPictures, 0, nullptr, &folder)) && folder) result = PfNarrow(folder);
    if (folder) CoTaskMemFree(folder);
    return result;
}

std::vector<std::string> PfListFolder(const std::string& folder, const std::string& pattern) {
    std::string dir = PfResolvePath(folder);
    if (dir.empty()) dir = ".";
    if (!IsSeparator(dir.back())) dir += '\\';
    std::vector<std::string> names;
    // Every name, matched here as on every system: the system's own patterns would also
    // match short 8.3 names.
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(PfWide(dir + "*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = PfNarrow(data.cFileName);
        if (name.empty() || name == "." || name == ".." || !PfWildcardMatch(name, pattern)) continue;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) continue;
        // A link counts as what it leads to; one that leads nowhere is left out.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
            Attributes(dir + name) == INVALID_FILE_ATTRIBUTES)
            continue;
        names.push_back(std::move(name));
    } while (FindNextFileW(h, &data));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}
