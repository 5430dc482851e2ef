// The engine's command line as the program reads it: what each accepted line asks for,
// and the message and exit code of each refused one. The binary's exits and its window
// are run for real in tests/e2e/command_line.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

// As main gets it: the program's name first, and a null after the last argument.
CommandLine Parse(std::vector<const char*> args) {
    // The list is taken by value, so the name and the null go into a copy and the caller's case
    // still shows only its own arguments.
    args.insert(args.begin(), "tessara");
    args.push_back(nullptr);
    // The count leaves out the closing null: {"w"} becomes three entries and is passed as 2.
    return ParseCommandLine(static_cast<int>(args.size()) - 1, args.data());
}

std::string Show(const std::vector<const char*>& args) {
    std::string text;
    // Quotes keep an empty argument visible; {"--window", "w"} reads " '--window' 'w'", and an
    // empty line gives an empty text.
    for (const char* a : args) text += std::string(" '") + a + "'";
    return text;
}

// The rows below fill this struct by position, so a field added or moved here has to be added or
// moved in each row as well.
struct Accepted {
    std::vector<const char*> args;
    // Empty when the line names no world folder.
    std::string world;
    bool window;
    int32_t width, height;
    // editLevelGiven tells "--edit 0" from a bare "--edit", since editLevel is 0 in both.
    bool watch, edit, editLevelGiven;
    int32_t editLevel;
    // Separates "--level 0" from a line without --level in the same way.
    bool levelGiven;
    int32_t level;
};

// Each row lists the complete result, defaults included, so an option that disturbs an unrelated
// field fails too. Several rows differ in one argument to show where a word goes: after --window,
// "640x480" is the size, while "640" has no x and becomes the world folder.
TEST(CommandLine, AcceptedLinesSayWhatTheyAskFor) {
    const std::vector<Accepted> cases = {
        // args, world, window, width, height, watch, edit, editLevelGiven, editLevel, levelGiven, level
        {{}, "", false, 1280, 800, false, false, false, 0, false, 0},
        {{"w"}, "w", false, 1280, 800, false, false, false, 0, false, 0},
        {{"--watch", "w"}, "w", false, 1280, 800, true, false, false, 0, false, 0},
        {{"--window"}, "", true, 1280, 800, false, false, false, 0, false, 0},
        // A size is taken only when the next argument starts with a digit and has an x.
        {{"--window", "640x480", "w"}, "w", true, 640, 480, false, false, false, 0, false, 0},
        {{"--window", "960x540", "w"}, "w", true, 960, 540, false, false, false, 0, false, 0},  // digits to 9
        {{"--window", "w"}, "w", true, 1280, 800, false, false, false, 0, false, 0},
        {{"--window", "x1"}, "x1", true, 1280, 800, false, false, false, 0, false, 0},
        {{"--window", "640"}, "640", true, 1280, 800, false, false, false, 0, false, 0},
        {{"--watch", "--window", "640x480"}, "", true, 640, 480, true, false, false, 0, false, 0},
        // The bounds of a side: 1 and 16384, at most five digits.
        {{"--window=1x16384"}, "", true, 1, 16384, false, false, false, 0, false, 0},
        {{"--window=16384x1"}, "", true, 16384, 1, false, false, false, 0, false, 0},
        {{"--window=00001x09999"}, "", true, 1, 9999, false, false, false, 0, false, 0},
        // --edit takes a next argument that is a whole number, and nothing else.
        {{"--edit"}, "", false, 1280, 800, false, true, false, 0, false, 0},
        {{"--edit", "3"}, "", false, 1280, 800, false, true, true, 3, false, 0},
        {{"--edit", "-2", "w"}, "w", false, 1280, 800, false, true, true, -2, false, 0},
        {{"--edit", "0", "w"}, "w", false, 1280, 800, false, true, true, 0, false, 0},
        {{"--edit", "w"}, "w", false, 1280, 800, false, true, false, 0, false, 0},
        {{"--edit", "3x"}, "3x", false, 1280, 800, false, true, false, 0, false, 0},
        {{"--edit=7"}, "", false, 1280, 800, false, true, true, 7, false, 0},
        // A level number has at most nine digits after an optional minus.
        {{"--level", "999999999"}, "", false, 1280, 800, false, false, false, 0, true, 999999999},
        {{"--level=-123456789"}, "", false, 1280, 800, false, false, false, 0, true, -123456789},
        {{"--level", "0", "w", "--window"}, "w", true, 1280, 800, false, false, false, 0, true, 0},
        // --level names the level to edit when --edit names none, or the same one.
        {{"--edit", "--level", "4"}, "", false, 1280, 800, false, true, true, 4, true, 4},
        {{"--level", "4", "--edit", "4"}, "", false, 1280, 800, false, true, true, 4, true, 4},
        {{"--level=5", "--watch"}, "", false, 1280, 800, true, false, false, 0, true, 5},
    };
    for (const Accepted& want : cases) {
        // Names the command line in any failure of this round; the trace ends with the loop body.
        SCOPED_TRACE(Show(want.args));
        const CommandLine c = Parse(want.args);
        // An exit code of -1 means the line was accepted and the program goes on. If a line is
        // refused instead, its text is printed with the failure.
        EXPECT_EQ(c.exitCode, -1) << c.text;
        // EXPECT lets the round continue, so one run reports each field that differs.
        EXPECT_EQ(c.world, want.world);
        EXPECT_EQ(c.window, want.window);
        EXPECT_EQ(c.windowWidth, want.width);
        EXPECT_EQ(c.windowHeight, want.height);
        EXPECT_EQ(c.watch, want.watch);
        EXPECT_EQ(c.edit, want.edit);
        EXPECT_EQ(c.editLevelGiven, want.editLevelGiven);
        // For "--edit --level 4" this is 4 as well: the level is carried over to the editor, and
        // both given flags are set.
        EXPECT_EQ(c.editLevel, want.editLevel);
        EXPECT_EQ(c.levelGiven, want.levelGiven);
        EXPECT_EQ(c.level, want.level);
    }
}

// A line that must be refused, with the part of the message that is particular to it.
struct Refused {
    std::vector<const char*> args;
    // Held without the program name in front and the hint line after it, which the test adds.
    std::string message;
};

// The first fault on the line decides: "--bogus" before "--help" is refused and no help is shown.
// Options that clash are tried in both orders, and the message on two levels names --edit first
// whichever came first on the line.
TEST(CommandLine, RefusedLinesEndWithCodeTwoAndSayWhy) {
    // Many rows sit just past a limit. 16385 is one above the largest side, "000640" has six
    // digits although its value is 640, and 1234567890 has ten where nine are allowed. The
    // characters '/' and ':' are the neighbours of '0' and '9' in ASCII, so a digit test that is
    // one too wide would accept them.
    const std::vector<Refused> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-"}, "unknown option '-'"},
        {{"--bogus", "--help"}, "unknown option '--bogus'"},
        {{"w", "--watch", "--Watch"}, "unknown option '--Watch'"},
        {{"a", "b"}, "more than one world folder ('a' and 'b')"},
        {{"--window", "0x600"}, "bad window size '0x600' (expected WxH, e.g. 1280x800)"},
        {{"--window", "640x0"}, "bad window size '640x0' (expected WxH, e.g. 1280x800)"},
        {{"--window", "16385x600"}, "bad window size '16385x600' (expected WxH, e.g. 1280x800)"},
        {{"--window", "640x16385"}, "bad window size '640x16385' (expected WxH, e.g. 1280x800)"},
        {{"--window", "000640x480"}, "bad window size '000640x480' (expected WxH, e.g. 1280x800)"},
        {{"--window", "640x"}, "bad window size '640x' (expected WxH, e.g. 1280x800)"},
        {{"--window", "6a0x480"}, "bad window size '6a0x480' (expected WxH, e.g. 1280x800)"},
        {{"--window", "640x4/0"}, "bad window size '640x4/0' (expected WxH, e.g. 1280x800)"},
        {{"--window", "640x4:0"}, "bad window size '640x4:0' (expected WxH, e.g. 1280x800)"},
        {{"--window=x480"}, "bad window size 'x480' (expected WxH, e.g. 1280x800)"},
        {{"--window="}, "bad window size '' (expected WxH, e.g. 1280x800)"},
        {{"--window=800y600"}, "bad window size '800y600' (expected WxH, e.g. 1280x800)"},
        {{"--window=800"}, "bad window size '800' (expected WxH, e.g. 1280x800)"},
        {{"--edit=x"}, "bad level 'x' (expected a whole number, e.g. --edit=3)"},
        {{"--edit="}, "bad level '' (expected a whole number, e.g. --edit=3)"},
        {{"--edit=1234567890"}, "bad level '1234567890' (expected a whole number, e.g. --edit=3)"},
        {{"--level"}, "--level needs a level number, e.g. --level 3"},
        {{"w", "--level"}, "--level needs a level number, e.g. --level 3"},
        {{"--level", "3x"}, "bad level '3x' (expected a whole number, e.g. --level 3)"},
        {{"--level", "-"}, "bad level '-' (expected a whole number, e.g. --level 3)"},
        {{"--level", "--3"}, "bad level '--3' (expected a whole number, e.g. --level 3)"},
        {{"--level", "3-"}, "bad level '3-' (expected a whole number, e.g. --level 3)"},
        {{"--level", "/"}, "bad level '/' (expected a whole number, e.g. --level 3)"},
        {{"--level", ":"}, "bad level ':' (expected a whole number, e.g. --level 3)"},
        {{"--level", "-1234567890"}, "bad level '-1234567890' (expected a whole number, e.g. --level 3)"},
        {{"--level="}, "bad level '' (expected a whole number, e.g. --level 3)"},
        {{"--edit", "3", "--watch"}, "--watch and --edit do not go together: the editor saves the level"},
        {{"--watch", "--edit"}, "--watch and --edit do not go together: the editor saves the level"},
        {{"--edit", "2", "--level", "3"}, "--edit 2 and --level 3 name two levels; give one"},
        {{"--level", "-1", "--edit=0"}, "--edit 0 and --level -1 name two levels; give one"},
    };
    for (const Refused& want : cases) {
        SCOPED_TRACE(Show(want.args));
        const CommandLine c = Parse(want.args);
        // Refusals share the code 2, so the text below is what tells them apart.
        EXPECT_EQ(c.exitCode, 2);
        // The whole text is compared, which also fixes the prefix, the hint and the final newline.
        EXPECT_EQ(c.text, "tessara: " + want.message + "\nTry 'tessara --help'.\n");
    }
}

// In "a --edit --help b" the word after --edit is not taken as a level, and the second folder b,
// which would be refused, is not reached. The same holds for the unknown option after --help.
TEST(CommandLine, HelpAndVersionEndAtOnceWithCodeZero) {
    // Whatever stands before them on the line, and before anything after them is read.
    for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
             {"--help"}, {"-h"}, {"a", "--edit", "--help", "b"}, {"--help", "--bogus"}}) {
        SCOPED_TRACE(Show(args));
        const CommandLine c = Parse(args);
        EXPECT_EQ(c.exitCode, 0);
        // Comparing with UsageText leaves the wording free to change; the fragments it must
        // contain are checked further down.
        EXPECT_EQ(c.text, UsageText());
    }
    // An ordinary option in front does not hold --version back, and the unknown one behind it is
    // not read.
    const CommandLine version = Parse({"--watch", "--version", "--bogus"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix: 0
    // on a match, npos otherwise. The version after the name is left open.
    EXPECT_EQ(version.text.rfind("tessara ", 0), 0u) << version.text;
    EXPECT_EQ(version.text.back(), '\n');
    const std::string usage = UsageText();
    // Only the presence of these fragments is required, not their order or layout; a failure
    // prints the one that is absent.
    for (const char* part : {"Usage: tessara [WORLD_FOLDER] [options]", "--window [WxH]", "--watch", "--level N",
                             "--edit [LEVEL]", "Exit codes: 0", "F12", "Ctrl + S"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
}

}  // namespace
