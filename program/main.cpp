// Turns the command line into one run: parse, enter the world folder, set the window mode, then
// hand over to the editor or the main loop, whose result becomes the exit code.
#define FAULT_MODULE "Main Module"
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "editor.h"
#include "live_reload.h"
#include "main_loop.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_process.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args = PfArguments(argc, argv);
    std::vector<const char*> pointers;
    pointers.reserve(args.size());
    // These pointers borrow the strings in args, so args must stay unchanged while they are used.
    for (const std::string& a : args) pointers.push_back(a.c_str());
    const CommandLine c = ParseCommandLine(static_cast<int>(pointers.size()), pointers.data());
    // A negative exitCode means carry on; 0 prints to stdout, anything higher to stderr.
    if (c.exitCode >= 0) {
        std::fputs(c.text.c_str(), c.exitCode == 0 ? stdout : stderr);
        return c.exitCode;
    }
    // The engine works in the world folder as if it had been started there.
    if (!c.world.empty() && !PfSetWorkingFolder(c.world)) {
        std::fputs(CommandLineError("no world folder '" + c.world + "'").text.c_str(), stderr);
        return 2;
    }
    if (c.window) PfSetWindowMode(c.windowWidth, c.windowHeight);
    // The editor returns here, so the start level and watching below apply to the game only.
    if (c.edit) return EditorMain(c.editLevelGiven, c.editLevel);
    if (c.levelGiven) StartAtLevel(c.level);
    if (c.watch && !LiveReloadStart())
        std::fputs("tessara: the world folder cannot be watched; --watch is off\n", stderr);
    return TessaraMain();
}
