// Small helpers shared by the tests: temporary folders, whole-file reads and writes, the
// working folder, and the bytes of small image and sound files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with its contents when
// the object goes out of scope. path() ends with "/".
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    // Writes a file below the folder (creating sub-folders); returns its full path.
    std::string write(const std::string& relative, const std::string& bytes) const;
    std::string dir;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// Lines joined with CR LF, each line ended by it.
std::string CrLfLines(const std::vector<std::string>& lines);

// The process's working folder ("/" when it cannot be told), to go back to after a test
// that changes it.
std::string CurrentFolder();

#ifdef __linux__
// How many file descriptors the process holds open, to see that what was opened is closed.
size_t OpenDescriptors();
#endif

// A complete 24-bit BMP of w x h pixels in one colour (the double reads its header, the
// real backend decodes it).
std::string Bmp(int32_t w, int32_t h, uint8_t r = 200, uint8_t g = 50, uint8_t b = 50);
// Only the start of a BMP up to its size fields, no pixels: enough for the recording double.
std::string BmpHeader(int32_t w, int32_t h);
// A 16-bit PCM WAV at 44.1 kHz; frame i holds frames[i] in each of its channels.
std::string WavBytes(const std::vector<int16_t>& frames, int channels = 2);

// A path as the system writes it: "/" between names on POSIX, "\" on Windows, where the
// engine's messages name files with the system's separators.
std::string Native(std::string path);
