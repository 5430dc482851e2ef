#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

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

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "/";
}

namespace {
std::string Le16(uint32_t v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }
std::string Le32(uint32_t v) {
    return std::string{char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255), char(v >> 24)};
}
}  // namespace

std::string Bmp(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(h);
    std::string s = "BM" + Le32(54 + pixelBytes) + Le32(0) + Le32(54);
    s += Le32(40) + Le32(static_cast<uint32_t>(w)) + Le32(static_cast<uint32_t>(h)) + Le16(1) + Le16(24) + Le32(0) +
         Le32(pixelBytes) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
    std::string row;
    for (int32_t x = 0; x < w; ++x) row += {char(b), char(g), char(r)};
    row.resize(rowBytes, '\0');
    for (int32_t y = 0; y < h; ++y) s += row;
    return s;
}

std::string BmpHeader(int32_t w, int32_t h) {
    return "BM" + std::string(12, '\0') + Le32(40) + Le32(static_cast<uint32_t>(w)) + Le32(static_cast<uint32_t>(h)) +
           std::string(28, '\0');
}

std::string WavBytes(const std::vector<int16_t>& frames, int channels) {
    const uint32_t frameBytes = 2 * static_cast<uint32_t>(channels);
    const uint32_t data = static_cast<uint32_t>(frames.size()) * frameBytes;
    std::string s = "RIFF" + Le32(36 + data) + "WAVEfmt " + Le32(16) + Le16(1) /* PCM */ +
                    Le16(static_cast<uint32_t>(channels)) + Le32(44100) + Le32(44100 * frameBytes) + Le16(frameBytes) +
                    Le16(16) + "data" + Le32(data);
    for (int16_t v : frames)
        for (int c = 0; c < channels; ++c) s += Le16(static_cast<uint16_t>(v));
    return s;
}
