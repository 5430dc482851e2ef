// The program's own process: its arguments and its environment, in the engine's text,
// where file names are UTF-8 whatever the system's own encoding.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The command line's arguments, the program's name first. On a system whose argv is in a
// local code page, they are read afresh from the system in full Unicode.
std::vector<std::string> PfArguments(int argc, char** argv);
// Sets an environment variable; an existing value stays unless `replace`.
void PfSetEnvironment(const std::string& name, const std::string& value, bool replace);
// The path of an engine file name for std::filesystem (which reads a plain string in the
// system's local code page on some systems).
std::filesystem::path PfNativePath(const std::string& path);
// The memory the process holds in RAM, in KiB; -1 where it cannot be told.
long PfResidentKilobytes();
// Opens a file the program writes for the user (a report, a capture) with fopen's modes.
// Not for content: the engine's readers open through pf_files.h.
std::FILE* PfOpenOutputFile(const std::string& path, const char* mode);
