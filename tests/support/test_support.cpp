/*
 * Gives tests their surroundings and their sample data. A global object fills in environment
 * defaults before main runs; after that, temporary folders and whole-file helpers handle the disk,
 * and the image and sound builders return complete byte strings that a test can hand to
 * TempDir::write. The builders share two little-endian encoders, so their output does not depend
 * on the machine's byte order.
 */
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "pf_process.h"

namespace fs = std::filesystem;

namespace {
// Runs before any test: headless video and sound unless the caller chose otherwise, and
// the folders of the build and of the sources for tests that need files from them.
struct HeadlessDefaults {
    HeadlessDefaults() {
        PfSetEnvironment("SDL_VIDEODRIVER", "offscreen", false);
        PfSetEnvironment("SDL_AUDIODRIVER", "disk", false);
#ifdef TESSARA_TEST_BINARY_DIR_DEFAULT
        PfSetEnvironment("TESSARA_TEST_BINARY_DIR", TESSARA_TEST_BINARY_DIR_DEFAULT, false);
#endif
#ifdef TESSARA_SOURCE_DIR_DEFAULT
        PfSetEnvironment("TESSARA_SOURCE_DIR", TESSARA_SOURCE_DIR_DEFAULT, false);
#endif
    }
} g_HeadlessDefaults;
}  // namespace

TempDir::TempDir() {
    // A new folder of a random name: creating it fails if another process has it.
    static std::mt19937_64 random{std::random_device{}()};
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        // The low 24 bits make six hex digits, so 0xAB becomes "0000ab"; the 19 characters and the
        // terminator fit the buffer.
        std::snprintf(name, sizeof name, "tessara-test-%06llx", static_cast<unsigned long long>(random() & 0xFFFFFF));
        std::error_code ec;
        // False both for a name already taken and for an error; either way another name is tried,
        // up to 100 times.
        if (fs::create_directory(base / name, ec)) {
            dir = (base / name).string() + "/";
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports failure without throwing, which a destructor must not do.
    fs::remove_all(dir, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    // Keep the argument relative: joining an absolute path would replace the folder instead of
    // extending it.
    fs::path p = fs::path(dir) / relative;
    fs::create_directories(p.parent_path());
    WriteWholeFile(p.string(), bytes);
    return p.string();
}

// A file that cannot be opened gives an empty string, just as an empty file does. Binary mode
// keeps CR LF as it is.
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
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    return ec ? std::string("/") : here.string();
}

#ifdef __linux__
size_t OpenDescriptors() {
    size_t n = 0;
    // The listing itself holds a descriptor, which is counted too, so compare two results rather
    // than trust one number.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}
#endif

namespace {
std::string Le16(uint32_t v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }
std::string Le32(uint32_t v) {
    return std::string{char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255), char(v >> 24)};
}
}  // namespace

std::string Bmp(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored as 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(h);
    // Pixels start after the 14-byte file header and the 40-byte info header, hence 54.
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
    // The 12 zero bytes cover the file size, reserved and data offset fields, which puts the width
    // at byte 18 and the height at byte 22.
    return "BM" + std::string(12, '\0') + Le32(40) + Le32(static_cast<uint32_t>(w)) + Le32(static_cast<uint32_t>(h)) +
           std::string(28, '\0');
}

std::string WavBytes(const std::vector<int16_t>& frames, int channels) {
    const uint32_t frameBytes = 2 * static_cast<uint32_t>(channels);
    const uint32_t data = static_cast<uint32_t>(frames.size()) * frameBytes;
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. Three
    // stereo frames make 12 data bytes and a size of 48.
    std::string s = "RIFF" + Le32(36 + data) + "WAVEfmt " + Le32(16) + Le16(1) /* PCM */ +
                    Le16(static_cast<uint32_t>(channels)) + Le32(44100) + Le32(44100 * frameBytes) + Le16(frameBytes) +
                    Le16(16) + "data" + Le32(data);
    for (int16_t v : frames)
        for (int c = 0; c < channels; ++c) s += Le16(static_cast<uint16_t>(v));
    return s;
}

std::string Native(std::string path) {
#if defined(_WIN32)
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}
