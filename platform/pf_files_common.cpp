// The file code every system shares: the numbered handles with their line reader and
// writer, whole-file reads, and the hook before a replace. The system's own part opens
// the files (pf_files_internal.h).
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "pf_files.h"
#include "pf_files_internal.h"
#include "pf_testhooks.h"

namespace {

struct FileRecord {
    FILE* stream;
    bool lastWasWrite;  // update streams need a seek between writing and reading
};

std::unordered_map<int32_t, FileRecord> g_Files;
int32_t g_NextFileHandle = 1;
void (*g_ReplaceHook)() = nullptr;

// The line reader's byte: without the stream's lock where the C library has such a read.
inline int ReadByte(FILE* f) {
#if defined(_WIN32)
    return _getc_nolock(f);
#else
    return getc_unlocked(f);
#endif
}

FileRecord* FindFile(int32_t file) {
    auto it = g_Files.find(file);
    return it == g_Files.end() ? nullptr : &it->second;
}

void PrepareForRead(FileRecord& r) {
    if (r.lastWasWrite) {
        std::fseek(r.stream, 0, SEEK_CUR);
        r.lastWasWrite = false;
    }
}

int32_t OpenRegular(const std::string& path, PfOpenFor purpose) {
    if (path.empty()) return 0;
    FILE* stream = PfOpenRegularStream(PfResolvePath(path), purpose);
    if (!stream) return 0;
    int32_t handle = g_NextFileHandle;
    while (handle <= 0 || g_Files.count(handle)) handle = (handle <= 0) ? 1 : handle + 1;
    g_NextFileHandle = (handle == INT32_MAX) ? 1 : handle + 1;
    g_Files[handle] = FileRecord{stream, false};
    return handle;
}

}  // namespace

FILE* PfOpenRegularFile(const std::string& path) { return PfOpenRegularStream(path, PfOpenFor::Read); }

bool PfReadWholeFile(const std::string& path, std::string& bytes) {
    FILE* f = PfOpenRegularFile(path);
    if (!f) return false;
    std::string read;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) read.append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok) bytes = std::move(read);
    return ok;
}

void PfSetReplaceHook(void (*hook)()) { g_ReplaceHook = hook; }

void PfFilesSetNextHandleForTest(int32_t next) { g_NextFileHandle = next; }

void PfRunReplaceHook() {
    if (g_ReplaceHook) g_ReplaceHook();
}

std::string PfPathInWorkingFolder(const std::string& path) {
    std::string p = PfResolvePath(path);
    const std::string folder = PfWorkingFolder();
    if (p.compare(0, folder.size(), folder) == 0) p = p.substr(folder.size());
    while (p.size() >= 2 && p[0] == '.' && (p[1] == '/' || p[1] == '\\')) p = p.substr(2);
    return p;
}

void PfFilesStart() {}

void PfFilesShutdown() {
    for (auto& entry : g_Files) std::fclose(entry.second.stream);
    g_Files.clear();
}

int32_t PfFileOpenRead(const std::string& path) { return OpenRegular(path, PfOpenFor::Read); }

// Reads start at the beginning; every write goes to the end, however far reading got.
int32_t PfFileOpenAppend(const std::string& path) { return OpenRegular(path, PfOpenFor::Append); }

std::string PfFileReadLine(int32_t file) {
    std::string line;
    FileRecord* r = FindFile(file);
    if (!r) return line;
    PrepareForRead(*r);
    FILE* f = r->stream;
    int c;
    while ((c = ReadByte(f)) != EOF) {
        if (c == '\n' || c == '\0') break;
        if (c == '\r') {
            int next = ReadByte(f);
            if (next != '\n' && next != EOF) ungetc(next, f);
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return line;
}

int32_t PfFileEof(int32_t file) {
    FileRecord* r = FindFile(file);
    if (!r) return 1;  // a loop reading a bad handle must still end
    PrepareForRead(*r);
    int c = ReadByte(r->stream);
    if (c == EOF) {
        std::clearerr(r->stream);
        return 1;
    }
    ungetc(c, r->stream);
    return 0;
}

void PfFileWriteLine(int32_t file, const std::string& text) {
    FileRecord* r = FindFile(file);
    if (!r) return;
    if (!r->lastWasWrite) {
        std::fseek(r->stream, 0, SEEK_CUR);
        r->lastWasWrite = true;
    }
    std::fwrite(text.data(), 1, text.size(), r->stream);
    std::fwrite("\r\n", 1, 2, r->stream);
    // Logs are written just before the program ends on a fault: keep them on disk.
    std::fflush(r->stream);
}

void PfFileClose(int32_t file) {
    auto it = g_Files.find(file);
    if (it == g_Files.end()) return;
    std::fclose(it->second.stream);
    g_Files.erase(it);
}
