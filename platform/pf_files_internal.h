// What the file code of each system and the portable file code give each other. Private
// to the platform layer.
#pragma once
#include <cstdio>
#include <string>

enum class PfOpenFor {
    Read,    // reading from the start
    Append,  // reading and writing, created if needed, every write at the end
};
// Each system's: a stream on the file only if it is a regular file, opened at once (a
// pipe or device could wait forever); null otherwise. The path is used as given.
FILE* PfOpenRegularStream(const std::string& path, PfOpenFor purpose);
// The portable part's: runs the hook a test set with PfSetReplaceHook, if any.
void PfRunReplaceHook();
