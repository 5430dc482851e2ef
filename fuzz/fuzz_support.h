// What every fuzz target shares: a private folder for the files the readers open by
// name, a fresh engine state for every run, and a fatal error that returns instead of
// ending the process.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

#include "double/pf_double.h"
#include "errors.h"
#include "fuzz_files.h"
#include "state.h"

namespace fuzz {

// SystemError ends the program on a file it refuses; for a fuzzed file that is a
// normal outcome, so EndProgram throws this and the run unwinds back to the target.
struct ProgramEnded {};

inline void ThrowInsteadOfEnding() { throw ProgramEnded{}; }

// The start of every run, as a logic test starts each case: the double forgets every
// call and handle, and every state record takes its start values.
inline void StartRun() {
    PfDoubleReset();
    ::StartRun();
    StartWorld();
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
