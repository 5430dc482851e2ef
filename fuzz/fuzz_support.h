// What every fuzz target shares: a private folder for the files the readers open by
// name, a fresh engine state for every run, and a fatal error that returns instead of
// ending the process.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "double/pf_double.h"
#include "errors.h"
#include "state.h"

namespace fuzz {

// SystemError ends the program on a file it refuses; for a fuzzed file that is a
// normal outcome, so EndProgram throws this and the run unwinds back to the target.
struct ProgramEnded {};

inline void ThrowInsteadOfEnding() { throw ProgramEnded{}; }

// The folder, with a trailing "/", made once and removed when the fuzzer exits.
// Kept behind a pointer that is never freed: it must outlive the exit handler.
inline const std::string& Folder() {
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessara-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        auto* made = new std::string(pattern + "/");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return made;
    }();
    return *folder;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// The start of every run, as a logic test starts each case: the double forgets every
// call and handle, and every global and table takes its start value.
inline void StartRun() {
    PfDoubleReset();
    SetStartValues();
    EndProgramOverride = ThrowInsteadOfEnding;
}

// Runs a reader; an ending through SystemError counts as a normal return.
template <class Reader>
void Read(Reader reader) {
    try {
        reader();
    } catch (const ProgramEnded&) {}
}

}  // namespace fuzz
