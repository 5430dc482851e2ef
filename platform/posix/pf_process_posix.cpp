// Arguments and environment on POSIX, where both are bytes handed through as they are.
#include "pf_process.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>

// Independent wrappers over the C library and /proc that share no state of their own.
std::vector<std::string> PfArguments(int argc, char** argv) {
    std::vector<std::string> args;
    args.reserve(static_cast<size_t>(argc > 0 ? argc : 0));
    // A null entry becomes an empty string, so later arguments keep their positions.
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return args;
}

void PfSetEnvironment(const std::string& name, const std::string& value, bool replace) {
    // Without replace, a variable that already exists keeps its value, even an empty one.
    setenv(name.c_str(), value.c_str(), replace ? 1 : 0);
}

std::filesystem::path PfNativePath(const std::string& path) { return std::filesystem::path(path); }

long PfResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = -1;
    if (!(statm >> size >> resident)) return -1;
    // statm counts pages: with 4096-byte pages, 500 resident pages give 500 * 4 = 2000.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::FILE* PfOpenOutputFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }
