// The engine's command line: which world to run and how to show it. Without arguments
// the engine runs the world in the current folder, full screen.
#pragma once
#include <cstdint>
#include <string>

struct CommandLine {
    std::string world;    // folder to run in; empty: the current folder
    bool window = false;  // a window instead of the full screen
    int32_t windowWidth = 1280;
    int32_t windowHeight = 800;
    bool watch = false;  // live reload of edited level files
    bool edit = false;   // the level editor instead of the world running
    bool editLevelGiven = false;
    int32_t editLevel = 0;    // the level to edit when given; else the world's entry level
    bool levelGiven = false;  // --level: the run starts on `level` instead of APPENTRY
    int32_t level = 0;
    // -1: start the engine. Otherwise the program ends at once with this code, after
    // printing `text` (to standard output for 0, to standard error otherwise).
    int exitCode = -1;
    std::string text;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
// A result that ends the program with exit code 2 and the message and a hint.
CommandLine CommandLineError(const std::string& message);
// The usage and the key table, as --help prints them.
std::string UsageText();
