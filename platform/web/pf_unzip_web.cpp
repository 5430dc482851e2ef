// A world handed to the page as a zip (the demo, one named in the address, one dropped
// onto the page) is unpacked into the page's file system, where the engine reads it as it
// reads a folder on a desktop. The zip is an author's file and may be anything: a name
// that would leave the folder, or more than the page can hold, is refused with a message.
#include <emscripten.h>
#include <minizip/unzip.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The page's memory holds the whole world; more than this is no world of this engine.
constexpr uint64_t kMostBytes = 768ull * 1024 * 1024;

std::string g_Answer;

// The entry's name as a path below the folder, or "" when it would not stay there.
std::string SafeName(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.empty() || name[0] == '/' || name.find(':') != std::string::npos) return "";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") return "";
        start = end + 1;
    }
    return name;
}

// The folder that holds CORE/ini.crc: the unpacked folder itself, or the one folder in it
// (a zip of the world folder rather than of its contents).
std::string WorldFolder(const fs::path& root) {
    std::error_code ec;
    if (fs::is_regular_file(root / "CORE" / "ini.crc", ec)) return root.string();
    std::string found;
    for (const fs::directory_entry& e : fs::directory_iterator(root, ec)) {
        if (!e.is_directory(ec) || !fs::is_regular_file(e.path() / "CORE" / "ini.crc", ec)) continue;
        if (!found.empty()) return "";
        found = e.path().string();
    }
    return found;
}

std::string Unpack(const char* zipPath, const char* folder) {
    unzFile zip = unzOpen(zipPath);
    if (!zip) return "error: this is not a zip file";
    const fs::path root(folder);
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    uint64_t total = 0;
    std::vector<char> buffer(64 * 1024);
    std::string problem;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK && problem.empty(); at = unzGoToNextFile(zip)) {
        char raw[1024];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof raw) {
            problem = "error: the zip's list of files cannot be read";
            break;
        }
        const std::string given(raw);
        if (given.rfind("__MACOSX/", 0) == 0) continue;  // a Mac's resource forks, no author's file
        const std::string name = SafeName(given);
        if (name.empty()) {
            problem = "error: the zip names a file outside its folder: " + given;
            break;
        }
        const fs::path target = root / name;
        if (name.back() == '/') {
            fs::create_directories(target, ec);
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            problem = "error: " + name + " cannot be unpacked (encrypted, or a method zip readers do not know)";
            break;
        }
        FILE* out = std::fopen(target.c_str(), "wb");
        if (!out) problem = "error: " + name + " cannot be written";
        int n = 0;
        while (problem.empty() &&
               (n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
            total += static_cast<uint64_t>(n);
            if (total > kMostBytes) {
                problem = "error: the world unpacks to more than 768 MB";
            } else if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
                problem = "error: " + name + " cannot be written";
            }
        }
        if (problem.empty() && n < 0) problem = "error: " + name + " is damaged in the zip";
        if (out && std::fclose(out) != 0 && problem.empty()) problem = "error: " + name + " cannot be written";
        // A damaged entry reads as such at its end, where its checksum is compared.
        if (unzCloseCurrentFile(zip) != UNZ_OK && problem.empty())
            problem = "error: " + name + " is damaged in the zip";
    }
    unzClose(zip);
    if (!problem.empty()) return problem;
    const std::string world = WorldFolder(root);
    if (world.empty()) return "error: the zip holds no world: no folder in it has CORE/ini.crc";
    return world;
}

}  // namespace

// The world's folder, or a message that begins with "error: ".
extern "C" EMSCRIPTEN_KEEPALIVE const char* TessaraUnpackWorld(const char* zipPath, const char* folder) {
    g_Answer = Unpack(zipPath ? zipPath : "", folder ? folder : "/world");
    return g_Answer.c_str();
}

// The world's folder in a folder the page filled itself (a world folder dropped onto it),
// or a message that begins with "error: ".
extern "C" EMSCRIPTEN_KEEPALIVE const char* TessaraFindWorld(const char* folder) {
    g_Answer = WorldFolder(fs::path(folder ? folder : "/world"));
    if (g_Answer.empty()) g_Answer = "error: this holds no world: no folder in it has CORE/ini.crc";
    return g_Answer.c_str();
}
