// Turns the argument list into one CommandLine value. ParseCommandLine walks the arguments once
// from left to right, filling in fields as it recognises options, and hands sizes and levels to
// two strict number parsers. Help, version and the first error each return at once with a fresh
// value that carries only an exit code and a text. Rules that involve two options are checked
// after the walk, so the order in which those were typed does not matter.
#define FAULT_MODULE "Main Module"
// Reading the command line. Everything here happens before the engine starts, so errors
// are plain messages and exit codes, never error boxes.
#include "command_line.h"

#include <cstdlib>

#ifndef TESSARA_VERSION
// Used only when the build defines no version. A replacement must be a string literal too, since
// it is appended to a std::string in the --version answer.
#define TESSARA_VERSION "unknown"
#endif

namespace {

// One literal joined from adjacent pieces, which UsageText appends to its own text. Nothing ties
// it to the code that handles the keys, so a changed key has to be changed here by hand.
const char* const kKeys =
    "Keys:\n"
    "  Escape + Left Alt                    end the program\n"
    "  Arrows                               scroll (when the world allows it); steer player objects\n"
    "  Left Alt + Left Ctrl + D             diagnostics overlay on / off\n"
    "  Left Alt + Left Ctrl + Page Up/Down  next / previous level\n"
    "  Left Alt + Left Ctrl + S             level music off / on\n"
    "  Left Alt + Left Ctrl + K             end all player objects\n"
    "  Left Alt, M, Left Ctrl               no frame delay until the next level load\n"
    "  F10                                  mirror copies off / on\n"
    "  F12                                  screenshot into screenshots/ in the world folder\n"
    "                                       (a read-only world's into ~/Pictures)\n"
    "  M                                    overview of the whole level on / off\n"
    "  P                                    pause on / off\n"
    "  Space                                in the title level: go to level 0\n"
    "\n"
    "Editor (--edit):\n"
    "  click a type in the palette, then     place it at the mouse\n"
    "  click on the world\n"
    "  drag an object                       move it, with the others selected (click selects it)\n"
    "  Shift + click                        add an object to the selection / take it out\n"
    "  drag from where no object is         select the objects wholly inside the band\n"
    "  drag a handle of the selected        resize it; with Shift, its shape kept\n"
    "  Enter, or a click on a field         type into the field panel of the one object selected;\n"
    "                                       Enter writes it, Escape leaves it, Up / Down go on\n"
    "  T, then a click on a value           the selected object's type: every key, its meaning\n"
    "                                       and value; one typed in rewrites the type's .dll\n"
    "  Delete                               remove the selected objects\n"
    "  0 ... 8                              layer of the selected objects; with none selected\n"
    "                                       (choosing a type lets them go), of new objects\n"
    "  Arrows                               with objects selected, move them a pixel (a grid\n"
    "                                       step with G); with none, scroll\n"
    "  Ctrl + C, Ctrl + V                   copy the selected, paste them at the mouse\n"
    "  Ctrl + D                             duplicate the selected, a grid step away\n"
    "  H                                    fold the problem list away / show it\n"
    "  G                                    snap to the grid on / off\n"
    "  right-button drag                    scroll\n"
    "  Page Up / Page Down, wheel           scroll the palette\n"
    "  P, drag the palette's edge           hide / show the palette, make it wider or narrower\n"
    "  Ctrl + F, then the start of a name   list only those types (Enter keeps, Escape ends)\n"
    "  M                                    overview of the whole level on / off\n"
    "  Ctrl + Z, Ctrl + Y                   undo, redo (the message line says what)\n"
    "  Ctrl + S                             save (the old file kept as LVLn.dll.bak)\n"
    "  Tab                                  play the level as edited / back to editing\n"
    "  Escape + Left Alt                    end the editor\n";

// "WxH" with both between 1 and 16384; false otherwise.
bool ParseSize(const std::string& text, int32_t& width, int32_t& height) {
    // The split is at the first x: "1280x800" gives "1280" and "800". A second x stays in the
    // height part and fails the digit test there.
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](const std::string& digits, int32_t& out) {
        // The length is limited before the conversion, so strtol cannot overflow. Five digits are
        // enough for 16384; leading zeros count, so "00800" passes and "000800" does not.
        if (digits.empty() || digits.size() > 5) return false;
        for (char c : digits)
            if (c < '0' || c > '9') return false;
        const long v = std::strtol(digits.c_str(), nullptr, 10);
        if (v < 1 || v > 16384) return false;
        out = static_cast<int32_t>(v);
        return true;
    };
    // Width is stored before height is looked at: "640x0" returns false with width already 640.
    // Callers therefore have to drop the result on false, as both do by returning an error built
    // afresh.
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// A level number: an optional minus and up to nine digits.
bool ParseLevel(const std::string& text, int32_t& level) {
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // text begins with a minus. For "-12" it leaves 2 digits, and the loop below starts at index
    // 1.
    const size_t digits = text.size() - (text.rfind('-', 0) == 0 ? 1 : 0);
    // A lone "-" and an empty text both end here with no digits. The limit of nine keeps the value
    // within 999999999, which fits an int32_t, so the cast below loses nothing.
    if (digits == 0 || digits > 9) return false;
    for (size_t i = text.size() - digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // Written only once the whole text has passed, so a failed attempt leaves the caller's level
    // as it was. The optional level of --edit relies on this.
    level = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

}  // namespace

// Starts from a new CommandLine, so options read before the mistake do not reach the caller. Exit
// code 2 is the one the usage text promises for a bad command line.
CommandLine CommandLineError(const std::string& message) {
    CommandLine c;
    c.exitCode = 2;
    c.text = "tessara: " + message + "\nTry 'tessara --help'.\n";
    return c;
}

std::string UsageText() {
    // The explicit std::string is needed because kKeys is a plain pointer, and two C strings
    // cannot be joined with +.
    return std::string(
               "Usage: tessara [WORLD_FOLDER] [options]\n"
               "Runs the world in WORLD_FOLDER (by default the current folder), full screen.\n"
               "\n"
               "Options:\n"
               "  --window [WxH]  a window instead of the full screen, by default 1280x800;\n"
               "                  the world is scaled to it as to a screen of that size\n"
               "  --watch         live reload: show what an author saves in the world at once;\n"
               "                  errors in its files are shown on screen instead of ending\n"
               "  --level N       start on level N instead of the world's entry level (APPENTRY)\n"
               "  --edit [LEVEL]  the level editor, on LEVEL (by default the --level given, else\n"
               "                  the world's entry level); a level that does not exist yet starts\n"
               "                  empty (keys below)\n"
               "  --help          this text\n"
               "  --version       the engine's version\n"
               "\n"
               "Exit codes: 0 after a normal end (Escape + Left Alt, the window closed, an\n"
               "interrupt) and after --help or --version; 1 when an error ended the program\n"
               "(the error boxes were shown, or a fault was written to the fault log); 2 for a\n"
               "bad command line or a world folder that does not exist.\n"
               "\n") +
           kKeys;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine c;
    // Index 0 is the program's own name. A repeated option overwrites the earlier one, so "--level
    // 1 --level 2" leaves 2.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Whichever comes first decides: "--help --bogus" prints the help, while "--bogus --help"
        // reports the unknown option.
        if (a == "--help" || a == "-h") {
            CommandLine help;
            help.exitCode = 0;
            help.text = UsageText();
            return help;
        }
        if (a == "--version") {
            CommandLine version;
            version.exitCode = 0;
            version.text = std::string("tessara ") + TESSARA_VERSION + "\n";
            return version;
        }
        if (a == "--watch") {
            c.watch = true;
            continue;
        }
        if (a == "--edit") {
            c.edit = true;
            // The level is optional: a next argument that is a number is taken.
            if (i + 1 < argc && ParseLevel(argv[i + 1], c.editLevel)) {
                // In "--edit 3" the 3 is consumed here. In "--edit worlds" the word is left for
                // the next round, which takes it as the world folder. A folder named with digits
                // alone is read as a level when it follows --edit directly.
                c.editLevelGiven = true;
                ++i;
            }
            continue;
        }
        if (a.rfind("--edit=", 0) == 0) {
            c.edit = true;
            c.editLevelGiven = true;
            // After an equals sign the level is no longer optional: "--edit=" passes an empty
            // text, which is refused.
            if (!ParseLevel(a.substr(7), c.editLevel))
                return CommandLineError("bad level '" + a.substr(7) + "' (expected a whole number, e.g. --edit=3)");
            continue;
        }
        if (a == "--level" || a.rfind("--level=", 0) == 0) {
            std::string text;
            if (a == "--level") {
                if (i + 1 >= argc) return CommandLineError("--level needs a level number, e.g. --level 3");
                // The next argument is taken whatever it looks like, so "--level --watch"
                // complains about a bad level '--watch'.
                text = argv[++i];
            } else {
                text = a.substr(8);
            }
            if (!ParseLevel(text, c.level))
                return CommandLineError("bad level '" + text + "' (expected a whole number, e.g. --level 3)");
            c.levelGiven = true;
            continue;
        }
        if (a == "--window") {
            c.window = true;
            // The size is optional: a next argument that looks like one is taken.
            if (i + 1 < argc && std::string(argv[i + 1]).find('x') != std::string::npos && argv[i + 1][0] >= '0' &&
                argv[i + 1][0] <= '9') {
                // An argument gets here by starting with a digit and containing an x, and must
                // then be a valid size. "1280x" is an error rather than a folder name, and so is a
                // folder called "3xmaps" placed right after --window.
                if (!ParseSize(argv[i + 1], c.windowWidth, c.windowHeight))
                    return CommandLineError("bad window size '" + std::string(argv[i + 1]) +
                                            "' (expected WxH, e.g. 1280x800)");
                ++i;
            }
            continue;
        }
        if (a.rfind("--window=", 0) == 0) {
            c.window = true;
            if (!ParseSize(a.substr(9), c.windowWidth, c.windowHeight))
                return CommandLineError("bad window size '" + a.substr(9) + "' (expected WxH, e.g. 1280x800)");
            continue;
        }
        // Has to stay below the known options, since it refuses whatever else begins with a dash.
        if (!a.empty() && a[0] == '-') return CommandLineError("unknown option '" + a + "'");
        // An empty world stands for none given yet, so an empty argument does not count as a
        // folder and a later one is still accepted.
        if (!c.world.empty()) return CommandLineError("more than one world folder ('" + c.world + "' and '" + a + "')");
        c.world = a;
    }
    if (c.edit && c.watch) return CommandLineError("--watch and --edit do not go together: the editor saves the level");
    // --edit's own level and --level name the same thing.
    if (c.edit && c.levelGiven) {
        // "--edit 2 --level 3" is refused, "--edit 3 --level 3" passes, and "--edit --level 3"
        // edits level 3 through the copy below.
        if (c.editLevelGiven && c.editLevel != c.level)
            return CommandLineError("--edit " + std::to_string(c.editLevel) + " and --level " +
                                    std::to_string(c.level) + " name two levels; give one");
        c.editLevelGiven = true;
        c.editLevel = c.level;
    }
    return c;
}
