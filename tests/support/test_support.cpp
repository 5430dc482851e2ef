#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {
// Runs before any test: headless video and sound unless the caller chose otherwise, and
// the folders of the build and of the sources for tests that need files from them.
struct HeadlessDefaults {
    HeadlessDefaults() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "disk", 0);
#ifdef TESSARA_TEST_BINARY_DIR_DEFAULT
        setenv("TESSARA_TEST_BINARY_DIR", TESSARA_TEST_BINARY_DIR_DEFAULT, 0);
#endif
#ifdef TESSARA_SOURCE_DIR_DEFAULT
        setenv("TESSARA_SOURCE_DIR", TESSARA_SOURCE_DIR_DEFAULT, 0);
#endif
    }
} g_HeadlessDefaults;
}  // namespace

TempDir::TempDir() {
    std::string templ = (fs::temp_directory_path() / "tessara-test-XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    dir = std::string(buf.data()) + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    fs::path p = fs::path(dir) / relative;
    fs::create_directories(p.parent_path());
    WriteWholeFile(p.string(), bytes);
    return p.string();
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}
