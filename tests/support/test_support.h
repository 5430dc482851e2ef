// Small helpers shared by the tests: temporary folders and whole-file reads and writes.
#pragma once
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
