// Text files and folders on POSIX. Content names its files the way a case-insensitive
// system with "\" separators would, so every path goes through PfResolvePath first.
#include "pf_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pf_files_internal.h"
#include "pf_paths.h"

namespace {

bool NameExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// All names in a folder except "." and "..", unsorted; empty when it cannot be read.
std::vector<std::string> RawListing(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(std::move(name));
    }
    closedir(d);
    return names;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The bits a file created here would get: what the process's umask leaves of 0666.
mode_t NewFileMode() {
    const mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The rename is done either way; a file system that cannot sync a folder still has it.
    (void)fsync(fd);
    close(fd);
}

// Writes `bytes` to a new file beside `target` (a hidden name no content reads), with
// `mode`, and puts it on disk. Its name goes to `temp`; "" or the reason it failed, and
// then no file is left.
std::string WriteBeside(const std::string& target, const std::string& bytes, mode_t mode, std::string& temp) {
    const std::string folder = FolderOf(target);
    const size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string pattern = target.substr(0, target.size() - name.size()) + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return "the folder " + folder + " does not exist";
        if (error == EACCES || error == EPERM || error == EROFS) return "the folder " + folder + " is read-only";
        return "cannot create a file in the folder " + folder + ": " + std::strerror(error);
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    temp = buffer.data();
    int error = 0;
    for (size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            error = errno;
    }
    // mkstemp makes the file private; a file system without permission bits refusing to
    // change them is no reason to lose the save.
    (void)fchmod(fd, mode);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return std::string();
    unlink(temp.c_str());
    temp.clear();
    return error == ENOSPC ? "the disk is full" : "cannot write in the folder " + folder + ": " + std::strerror(error);
}

// Puts a file that is on disk in the place of `target` and makes the rename itself last.
std::string RenameOver(const std::string& temp, const std::string& target) {
    if (rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return std::strerror(error);
    }
    SyncFolder(FolderOf(target));
    return std::string();
}

}  // namespace

// Opens without blocking (a pipe or device could wait forever) and keeps only regular
// files: a folder opens fine for reading on POSIX but is no file.
FILE* PfOpenRegularStream(const std::string& path, PfOpenFor purpose) {
    if (path.empty()) return nullptr;
    const bool append = purpose == PfOpenFor::Append;
    const int flags = append ? (O_RDWR | O_CREAT | O_APPEND) : O_RDONLY;
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, append ? "a+b" : "rb");
    if (!stream) close(fd);
    return stream;
}

std::string PfReplaceFile(const std::string& path, const std::string& bytes, const std::string& backup) {
    const std::string cannot = "cannot save " + path + ": ";
    if (path.empty()) return "cannot save a file without a name";
    // A link stays a link: the file it leads to is the one replaced.
    std::string target = path;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return cannot + "it is no regular file";
    const mode_t mode = exists ? (st.st_mode & 07777) : NewFileMode();

    std::string temp;
    std::string failure = WriteBeside(target, bytes, mode, temp);
    if (!failure.empty()) return cannot + failure;

    if (exists && !backup.empty()) {
        // The old bytes are copied, never moved: until the rename below, the file must
        // stay where it is with all of them.
        std::string old;
        std::string backupTemp;
        if (!PfReadWholeFile(target, old))
            failure = "it cannot be read";
        else
            failure = WriteBeside(backup, old, mode, backupTemp);
        if (failure.empty()) failure = RenameOver(backupTemp, backup);
        if (!failure.empty()) {
            unlink(temp.c_str());
            return cannot + "the old file cannot be kept as " + backup + ": " + failure;
        }
    }

    PfRunReplaceHook();
    failure = RenameOver(temp, target);
    return failure.empty() ? std::string() : cannot + failure;
}

void PfRemoveFile(const std::string& path) {
    if (!path.empty()) unlink(path.c_str());
}

std::string PfResolvePath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty() || NameExists(p)) return p;

    std::string out;
    size_t i = 0;
    if (p[0] == '/') {
        out = "/";
        i = 1;
    }
    bool lost = false;  // once a component matches nothing, the rest is kept as written
    while (true) {
        size_t j = p.find('/', i);
        bool last = (j == std::string::npos);
        if (last) j = p.size();
        std::string comp = p.substr(i, j - i);
        if (comp.empty() || comp == "." || comp == ".." || lost || NameExists(out + comp)) {
            out += comp;
        } else {
            std::vector<std::string> names = RawListing(out);
            std::sort(names.begin(), names.end());
            auto hit =
                std::find_if(names.begin(), names.end(), [&](const std::string& n) { return PfEqualNoCase(n, comp); });
            if (hit != names.end()) {
                out += *hit;
            } else {
                out += comp;
                lost = true;
            }
        }
        if (last) break;
        out += '/';
        i = j + 1;
    }
    return out;
}

std::string PfWorkingFolder() {
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return "./";
        buf.resize(buf.size() * 2);
    }
    std::string dir = buf.data();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

bool PfSetWorkingFolder(const std::string& folder) { return !folder.empty() && chdir(folder.c_str()) == 0; }

bool PfMakeFolder(const std::string& folder) {
    const std::string path = PfResolvePath(folder);
    struct stat st;
    return mkdir(path.c_str(), 0755) == 0 || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

std::string PfPicturesFolder() {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    if (pictures && *pictures) return pictures;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/Pictures";
    return std::string();
}

std::vector<std::string> PfListFolder(const std::string& folder, const std::string& pattern) {
    std::string dir = PfResolvePath(folder);
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || !PfWildcardMatch(name, pattern)) continue;
        bool keep = (e->d_type == DT_REG || e->d_type == DT_DIR);
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            keep = stat((dir + name).c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
        }
        if (keep) names.push_back(std::move(name));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}
