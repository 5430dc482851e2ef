// Arguments and environment on Windows. argv holds the arguments in the local code page,
// which loses every letter outside it (a world under C:\Users\Jörg\ on a Greek system);
// the wide command line has them all.
#include "pf_process.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#include <shellapi.h>

#include "windows/pf_text_windows.h"

std::vector<std::string> PfArguments(int argc, char** argv) {
    std::vector<std::string> args;
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) args.push_back(PfNarrow(wide[i]));
        LocalFree(wide);
        if (count == argc) return args;
        args.clear();
    }
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return args;
}

void PfSetEnvironment(const std::string& name, const std::string& value, bool replace) {
    const std::wstring wname = PfWide(name);
    if (!replace && GetEnvironmentVariableW(wname.c_str(), nullptr, 0) > 0) return;
    SetEnvironmentVariableW(wname.c_str(), PfWide(value).c_str());
    // The C runtime keeps its own copy, which is what getenv reads.
    _wputenv_s(wname.c_str(), PfWide(value).c_str());
}

std::filesystem::path PfNativePath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

long PfResidentKilobytes() {
    PROCESS_MEMORY_COUNTERS counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<long>(counters.WorkingSetSize / 1024);
}

std::FILE* PfOpenOutputFile(const std::string& path, const char* mode) {
    return _wfopen(PfWide(path).c_str(), PfWide(mode).c_str());
}
