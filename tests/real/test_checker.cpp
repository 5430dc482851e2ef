// tessara-check on small worlds with one fault each: the exact "path:line: severity:
// message" line the author is shown, and the exit code. The demo and tutorial worlds
// check clean.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "headless.h"
#include "test_support.h"

namespace {

using Files = std::map<std::string, std::string>;

// What one run of the checker gave: its exit code and the text it wrote to the stream that the
// shell redirection left connected to the pipe. RunCommand fills it and RunCheck may rewrite the
// text afterwards.
struct CheckResult {
    // Stays -1 when the command could not be started or did not end by a normal exit. No test
    // expects a negative code, so such a run fails its comparison instead of passing for a quiet
    // success.
    int exitCode = -1;
    std::string out;
};

// The other checker's report as this one's, for the table: CR LF line ends read as LF, and
// "\\" read as "/" (the expected lines are read the same way, by Comparable). Paths the
// author wrote are quoted as written on both systems, the files found are named with the
// system's separators; that each line's location has Windows separators only is checked
// here.
const bool g_OtherChecker = std::getenv("TESSARA_CHECK_COMMAND") != nullptr;

// Both sides of a comparison go through this: the expected lines directly, the report by way of
// FromWindowsReport. With this build's own checker the text comes back untouched, so there the
// separators are compared exactly; with the other one a difference between '\' and '/' is
// invisible here.
std::string Comparable(std::string text) {
    if (g_OtherChecker) std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Cuts the report at each LF, drops one CR before it and puts the lines together again with plain
// LF. A last line without a line end is kept and gets one, which HasLine needs in order to find
// it.
std::string FromWindowsReport(const std::string& report) {
    std::string out;
    size_t start = 0;
    // When no further LF is found, end becomes the size of the report, so start moves one past the
    // size and the loop stops. An empty report skips the loop and gives an empty string.
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The search for the colon starts at index 2 so that the colon of a drive letter would not
        // end the location. "GFX\ROCK.dll:6: error: ..." gives "GFX\ROCK.dll"; a line without such
        // a colon is taken whole. This has to look at the line before Comparable turns its
        // backslashes round, or every location would seem to hold a '/'.
        const std::string location = line.substr(0, line.find(':', 2));
        EXPECT_EQ(location.find('/'), std::string::npos) << "a location with '/': " << line;
        out += Comparable(line) + "\n";
        start = end + 1;
    }
    return out;
}

// TESSARA_CHECK_COMMAND runs another build of the checker on the same table (the Windows
// one under Wine).
CheckResult RunCommand(const std::string& command) {
    // The command goes through a shell, so quotes and redirections in it take effect. The pipe
    // carries standard output alone; error output arrives here only if the command itself
    // redirects it.
    CheckResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    // Reads to the end of the output before pclose waits for the process, so a long report cannot
    // leave the child stuck on a full pipe. The byte count n goes to append, since fread does not
    // end the buffer with a zero.
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = pclose(pipe);
    // The status from pclose is a packed wait status, not the exit code, so it has to be unpacked.
    // A process ended by a signal has no exit code and gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Runs the checker on a folder and returns its report. The options are pasted in unquoted before
// the folder, so one string may hold several words or a quoted second folder; the folder stands in
// single quotes and reaches the program as one argument even when it is empty. The third argument
// is a shell redirection, by default one that throws the error stream away.
CheckResult RunCheck(const std::string& folder, const std::string& options = "",
                     const std::string& errors = "2>/dev/null") {
    // The directory of the built programs comes from the environment; without it the checker is
    // looked for under the current directory, so the tests then have to be started from the build
    // directory.
    const char* dir = std::getenv("TESSARA_TEST_BINARY_DIR");
    const char* other = std::getenv("TESSARA_CHECK_COMMAND");
    if (other == nullptr) {
        const std::string program = std::string(dir ? dir : ".") + "/tools/tessara-check";
        return RunCommand(program + " " + options + " '" + folder + "' " + errors);
    }
    // Under Wine. The checker never ends with status 1 and nothing said (1 means it
    // reported an error); that is Wine failing to start it, seen once in a hundred runs
    // on a loaded machine. Such a run is tried once more, and what Wine said is shown.
    const TempDir said;
    // The file name is appended straight to the path, which therefore has to end with a separator.
    // The folder is a separate one, so the log does not land in the world being checked, where it
    // could change the report.
    const std::string wineSaid = said.path() + "wine-errors.txt";
    const std::string command = std::string(other) + " " + options + " '" + folder + "' ";
    // Only the default redirection is replaced by the log file. A caller who asked for the error
    // stream in some other way gets just that, since the test then compares what arrives.
    CheckResult r = RunCommand(command + (errors == "2>/dev/null" ? "2>'" + wineSaid + "'" : errors));
    // Only one further try is made and its result stands, so a checker that really ends with 1 and
    // says nothing still fails the test. The condition looks at the raw output, which is why the
    // conversion of the report comes after it.
    if (r.exitCode == 1 && r.out.empty()) {
        std::printf("Wine ran nothing (status 1, no report); once more. Wine said:\n%s\n",
                    ReadWholeFile(wineSaid).c_str());
        r = RunCommand(command + errors);
    }
    // From here on the other checker's report has LF line ends and '/' separators, so the tests
    // can treat both reports alike, as long as they pass their expected lines through Comparable.
    r.out = FromWindowsReport(r.out);
    return r;
}

// A small world that checks clean: the map start, a rock, a bug that chirps, is animated
// and fires water drops, and a hidden drop to fire, in one level.
Files CleanWorld() {
    // The tables below edit this world and expect exact line numbers, so adding, removing or
    // reordering a line in one of these texts moves the numbers in many expected messages. The
    // keys are path names from the world folder, written with '/', while the paths inside the
    // configuration use backslashes.
    Files f;
    f["CORE/ini.crc"] = CrLfLines({"SYSTEMTEXT",    "CORE\\texts.crc",
                                   "CODECS",        "CORE\\codecs.crc",
                                   "GFX",           "GFX\\",
                                   "SIMCORE",       "LEVELS\\",
                                   "SOUNDPATH",     "SOUND\\",
                                   "ANIMSYSTEM",    "ANIM\\",
                                   "MAXOBJECTS",    "10",
                                   "MAXANIMFRAMES", "4",
                                   "SOURCEWIDTH",   "64",
                                   "SOURCEHEIGHT",  "40",
                                   "APPENTRY",      "1"});
    f["CORE/codecs.crc"] = CrLfLines({"GFXCODEC", "", ".bmp", "", "SOUNDCODEC", "", ".wav", ""});
    f["CORE/texts.crc"] = CrLfLines({"#ERROR_INIT_INIT", "CANNOT START", "#ERROR_OPEN_WORLD_SCREEN", "NO SCREEN"});
    // A single white pixel, which is drawn as transparent, so the map start shows nothing. Its
    // identity is what makes it the map start, and the level below places it first in layer 0 so
    // that it becomes object 0.
    f["GFX/MAPSTART.bmp"] = Bmp(1, 1, 255, 255, 255);
    f["GFX/MAPSTART.dll"] = CrLfLines({"worldFTileIDString", "MAPSTART"});
    f["GFX/ROCK.bmp"] = Bmp(8, 8);
    f["GFX/ROCK.dll"] = CrLfLines({"worldFTileTransparency", "255", "worldFTileCollision", "1"});
    f["GFX/BUG.bmp"] = Bmp(8, 8, 20, 200, 20);
    f["GFX/BUG.dll"] = CrLfLines({"worldFTileTransparency", "255", "animContainer", "BUG", "worldFTileSoundFile",
                                  "CHIRP", "useWeapon", "WATERPIXEL"});
    f["GFX/SPARK.bmp"] = Bmp(2, 2, 250, 250, 0);
    // The type is named SPARK after its picture, but its identity is WATERPIXEL. Levels name the
    // type and useWeapon names the identity, so the two names differ here on purpose of the
    // checks. Being hidden at the start makes its objects the pool that the bug fires from.
    f["GFX/SPARK.dll"] = CrLfLines({"worldFTileIDString", "WATERPIXEL", "worldFTileHideOnStart", "1"});
    // Two frames of the same size, numbered from 1 without a gap and below MAXANIMFRAMES 4.
    // Another size, a skipped number or a number above 4 would each bring a warning into the clean
    // world.
    f["ANIM/BUG/DEFAULT/1.bmp"] = Bmp(8, 8, 20, 200, 20);
    f["ANIM/BUG/DEFAULT/2.bmp"] = Bmp(8, 8, 20, 160, 20);
    f["SOUND/CHIRP.wav"] = WavBytes({0, 1000, -1000, 0});
    f["LEVELS/LVL1.dll"] = CrLfLines({"0",
                                      "0",
                                      "TILE",
                                      "MAPSTART",
                                      "MAPSTART",
                                      "0",
                                      "0",
                                      "1",
                                      "1",
                                      "0",  // lines 3-10
                                      "TILE",
                                      "ROCK",
                                      "ROCK",
                                      "0",
                                      "0",
                                      "8",
                                      "8",
                                      "0",  // lines 11-18
                                      "TILE",
                                      "BUG",
                                      "BUG",
                                      "16",
                                      "0",
                                      "8",
                                      "8",
                                      "0",  // lines 19-26
                                      "TILE",
                                      "SPARK",
                                      "SPARK",
                                      "0",
                                      "16",
                                      "2",
                                      "2",
                                      "0",  // lines 27-34
                                      "ENGINETILEINFOEND"});
    return f;
}

// Changes the first occurrence only, so `from` must hold enough of the text around it to be the
// right one; to reach over a line end it has to contain CR LF. If it is not found, the failed
// assertion leaves this helper with the file unchanged, but the calling function goes on and the
// test is marked as failed.
void Replace(Files& f, const std::string& file, const std::string& from, const std::string& to) {
    std::string& text = f[file];
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    text.replace(at, from.size(), to);
}

// The texts of CleanWorld end with a line end, so the new lines start on a line of their own. A
// file not yet in the map is created with just these lines.
void Append(Files& f, const std::string& file, const std::vector<std::string>& lines) { f[file] += CrLfLines(lines); }

// Writes the map's files into the given folder and returns its path for RunCheck. Files left there
// by an earlier call stay, so each world under test gets a TempDir of its own.
std::string WriteWorld(const TempDir& dir, const Files& files) {
    for (const auto& [path, bytes] : files) dir.write(path, bytes);
    return dir.path();
}

// Finds whole lines only. The LF put before the report lets its first line match too, and the LF
// after the wanted line keeps a line that merely begins with it from matching: "a:1: error" is not
// found in "a:1: error: more".
bool HasLine(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// Takes its argument by value, so the caller's list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The report's lines in an order both systems agree on (their separators sort apart).
std::vector<std::string> SortedLines(const std::string& out) {
    // Lines reported twice stay twice in the list, so a message given once too often makes the
    // comparison fail just as a missing one does.
    std::vector<std::string> lines;
    for (size_t start = 0; start < out.size();) {
        // find gives npos when no LF is left; the smaller of that and the size makes the rest of
        // the text the last line. When the report ends with an LF, start then equals the size and
        // no empty line is added.
        const size_t end = std::min(out.find('\n', start), out.size());
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return Sorted(lines);
}

// The bytes of a picture of one colour, saved in the format `ending` names.
std::string ImageBytes(const std::string& ending, int w, int h, uint32_t argb) {
    // The picture goes through a file because the format is chosen by the name's ending. The bytes
    // come back without that name, so a test can store them under another ending, such as a JPEG
    // as PHOTO.bmp. A failed save gives an empty string, which then shows as a picture that does
    // not load.
    TempDir dir;
    const std::string path = dir.path() + "picture" + ending;
    return SaveSolidImage(path, w, h, argb) ? ReadWholeFile(path) : std::string();
}

// A plain pointer to characters, so joining it needs a std::string on the other side, as in the
// cases that put it before a file's text.
const char* const ByteOrderMark = "\xEF\xBB\xBF";

// `expected` is the line the fault is about; `also` the other lines it brings, so that the
// report is compared whole: a fault shows nothing else.
// The refusal of a postEFFECT value in GFX/ROCK.dll's sixth line: the same words for any
// value it does not take.
std::string BlendRefusal(const std::string& value) {
    return "GFX/ROCK.dll:6: error: postEFFECT '" + value +
           "' is not two blend factors from 1 to 13 joined by a small x, so the engine draws the object with the "
           "blending of the object drawn before it; write for example 2x2 (adds light), or leave the key out for "
           "normal mixing";
}

// One case of the table: a change to the clean world and the complete report it must give.
struct Fault {
    const char* what;
    // Gets a fresh CleanWorld that is not yet on disk, so it can add, change or erase files freely
    // without touching another case.
    std::function<void(Files&)> make;
    std::string expected;
    // 1 when any line of the case, in `expected` or in `also`, is an error, and 0 when there are
    // only warnings and notes. So a case whose own line is a warning still ends with 1 if that
    // change brings an error elsewhere, as the object in layer 9 does.
    int exitCode;
    // Empty unless given, so most entries leave it out. The order of the lines does not matter,
    // since both sides are sorted before they are compared.
    std::vector<const char*> also = {};
};

// Expected lines name the position in the changed file, not in the clean one, which matters for
// cases that take lines out or put some in before the reported place. The messages are compared
// character by character, so a change of wording in the checker has to be made here too.
const Fault Faults[] = {
    // Configuration.
    {"key in the wrong case",
     [](Files& f) {
         // Only the last letter differs in case. That is told apart from a misspelling: the advice
         // is to write the known key, not a question whether it was meant.
         Append(f, "CORE/ini.crc", {"APPMODe", "1"});
     },
     "CORE/ini.crc:23: error: unknown key 'APPMODe'; the engine skips it and its value; names are case-sensitive: "
     "write 'APPMODE'",
     1},
    {"key with a trailing space",
     [](Files& f) {
         Append(f, "CORE/ini.crc", {"PIP ", "1"});
     },
     "CORE/ini.crc:23: error: unknown key 'PIP '; the engine skips it and its value; it has blanks around it: write "
     "'PIP' with nothing before or after it",
     1},
    {"misspelt key",
     [](Files& f) {
         // One letter replaced is close enough for a suggestion. Together with the case of two
         // replaced letters further down and the key like no other, this marks out how far the
         // search for a similar name reaches.
         Append(f, "CORE/ini.crc", {"MULTITASC", "5"});
     },
     "CORE/ini.crc:23: error: unknown key 'MULTITASC'; the engine skips it and its value; did you mean 'MULTITASK'?",
     1},
    {"key in the wrong case, with a blank after it",
     [](Files& f) {
         // Two things are wrong at once, the case and the blank, and the message has to name both;
         // correcting just one of them would leave the key unknown.
         Append(f, "CORE/ini.crc", {"APPMODe ", "1"});
     },
     "CORE/ini.crc:23: error: unknown key 'APPMODe '; the engine skips it and its value; names are case-sensitive: "
     "write 'APPMODE' with nothing before or after it",
     1},
    {"key with blanks on both sides",
     [](Files& f) {
         Append(f, "CORE/ini.crc", {" PIP ", "1"});
     },
     "CORE/ini.crc:23: error: unknown key ' PIP '; the engine skips it and its value; it has blanks around it: write "
     "'PIP' with nothing before or after it",
     1},
    {"misspelt key, two letters off",
     [](Files& f) {
         Append(f, "CORE/ini.crc", {"MULTITAZZ", "5"});
     },
     "CORE/ini.crc:23: error: unknown key 'MULTITAZZ'; the engine skips it and its value; did you mean 'MULTITASK'?",
     1},
    {"key like no other",
     [](Files& f) {
         // With no similar known key the line is a warning and the exit code 0. A key that
         // resembles a known one is an error, because there a setting the author wanted is lost.
         Append(f, "CORE/ini.crc", {"FROBNICATE", "5"});
     },
     "CORE/ini.crc:23: warning: unknown key 'FROBNICATE'; the engine skips it and its value", 0},
    {"value not a number",
     [](Files& f) {
         Append(f, "CORE/ini.crc", {"GRIDSIZE", "3x2"});
     },
     "CORE/ini.crc:24: error: GRIDSIZE: '3x2' is not a whole number; the engine reads 3", 1},
    {"value out of range",
     [](Files& f) {
         // A configuration value outside its range is moved to the nearest end, 500 to 127.
         // Descriptor values behave differently: the case of 265 further down keeps its low 8
         // bits, 265 - 256 = 9.
         Append(f, "CORE/ini.crc", {"MULTITASK", "500"});
     },
     "CORE/ini.crc:24: warning: MULTITASK 500 is outside 0 to 127; the engine uses 127", 0},
    {"folder that does not exist",
     [](Files& f) { Replace(f, "CORE/ini.crc", "ANIM\\\r\n", "ANIMS\\\r\n"); },
     "CORE/ini.crc:12: error: ANIMSYSTEM names the folder 'ANIMS\\', which does not exist",
     1,
     {"GFX/BUG.dll:4: error: there is no animation folder ANIMS\\BUG; write NOPE for a type without animation"}},
    {"file that does not exist", [](Files& f) { Replace(f, "CORE/ini.crc", "CORE\\texts", "CORE\\text"); },
     "CORE/ini.crc:2: error: SYSTEMTEXT names 'CORE\\text.crc', which does not exist; paths are relative to the world "
     "folder",
     1},
    {"folder without its backslash",
     [](Files& f) { Replace(f, "CORE/ini.crc", "SOUND\\\r\n", "SOUND\r\n"); },
     "CORE/ini.crc:10: error: SOUNDPATH 'SOUND' does not end with a backslash; file names are appended to it directly",
     1,
     {"SOUNDCHIRP.wav:1: error: the sound does not load; save it again as .wav"}},
    {"log in a folder that does not exist",
     [](Files& f) {
         Append(f, "CORE/ini.crc", {"WARNINGS", "LOGS\\warnings.log"});
     },
     "CORE/ini.crc:24: warning: WARNINGS names a file in the folder 'LOGS\\', which does not exist, so nothing is "
     "logged",
     0},
    {"loading music that is not there",
     [](Files& f) {
         // The path in the message is put together from the SOUNDPATH folder, this name and the
         // ending from the sound codec record, which gives SOUND\TUNE.wav.
         Append(f, "CORE/ini.crc", {"FILELOADMUSIC", "TUNE"});
     },
     "CORE/ini.crc:24: warning: the loading music SOUND\\TUNE.wav does not exist; levels load without it", 0},
    {"codecs without a sound record",
     [](Files& f) {
         // Without a sound ending no file is catalogued, so the bug's sound is missing as well.
         // The path in that second message is SOUND\CHIRP with no ending, because there is none to
         // append.
         f["CORE/codecs.crc"] = CrLfLines({"GFXCODEC", "", ".bmp", ""});
     },
     "CORE/codecs.crc:1: error: there is no SOUNDCODEC record, so no sound is found; add the four lines SOUNDCODEC, an "
     "empty line, the ending (such as .ogg), an empty line",
     1,
     {"GFX/BUG.dll:6: error: no sound 'CHIRP' (SOUND\\CHIRP) was catalogued, so the object is silent"}},
    {"codecs written as plain pairs",
     [](Files& f) {
         f["CORE/codecs.crc"] = CrLfLines({"GFXCODEC", ".bmp", "SOUNDCODEC", ".wav"});
     },
     "CORE/codecs.crc:3: error: 'SOUNDCODEC' is not read as a key here: each record of the codecs file is four lines "
     "(key, an empty line, the value, an empty line)",
     1,
     {"CORE/codecs.crc:1: error: there is no SOUNDCODEC record, so no sound is found; add the four lines SOUNDCODEC, "
      "an empty line, the ending (such as .ogg), an empty line",
      "GFX/BUG.dll:1: warning: descriptor without an image: there is no BUGSOUNDCODEC, so no type 'BUG' exists and "
      "this file is never read",
      "GFX/MAPSTART.dll:1: warning: descriptor without an image: there is no MAPSTARTSOUNDCODEC, so no type "
      "'MAPSTART' exists and this file is never read",
      "GFX/ROCK.dll:1: warning: descriptor without an image: there is no ROCKSOUNDCODEC, so no type 'ROCK' exists "
      "and this file is never read",
      "GFX/SPARK.dll:1: warning: descriptor without an image: there is no SPARKSOUNDCODEC, so no type 'SPARK' exists "
      "and this file is never read",
      "LEVELS/LVL1.dll:4: error: no type is named 'MAPSTART'; the record is skipped",
      "LEVELS/LVL1.dll:12: error: no type is named 'ROCK'; the record is skipped",
      "LEVELS/LVL1.dll:20: error: no type is named 'BUG'; the record is skipped",
      "LEVELS/LVL1.dll:28: error: no type is named 'SPARK'; the record is skipped"}},
    {"byte-order mark before the first key",
     [](Files& f) { f["CORE/ini.crc"] = ByteOrderMark + f["CORE/ini.crc"]; },
     "CORE/ini.crc:1: error: the file starts with a UTF-8 byte-order mark (the invisible bytes EF BB BF), which the "
     "engine reads as part of the first line, so it does not know the key 'SYSTEMTEXT' and skips it and its value; "
     "save the file as plain text without the mark",
     1,
     {"CORE/ini.crc:1: error: there is no key SYSTEMTEXT; add it and its value"}},
    {"folders nothing needs are missing",
     [](Files& f) {
         Replace(f, "CORE/ini.crc", "SOUND\\\r\n", "SOUNDS\\\r\n");
         Replace(f, "CORE/ini.crc", "ANIM\\\r\n", "ANIMS\\\r\n");
         // Takes both the animation and the sound out of the bug, the only type that had them.
         // With nothing left that needs the folders, their absence is a warning; in the case above
         // where the bug still uses ANIMS it is an error.
         Replace(f, "GFX/BUG.dll", "animContainer\r\nBUG\r\nworldFTileSoundFile\r\nCHIRP\r\n", "");
     },
     "CORE/ini.crc:10: warning: SOUNDPATH names the folder 'SOUNDS\\', which does not exist; no type names a sound "
     "and there is no FILELOADMUSIC, so only level sounds are looked for there, and the levels run silently",
     0,
     {"CORE/ini.crc:12: warning: ANIMSYSTEM names the folder 'ANIMS\\', which does not exist; no type is animated, "
      "so nothing is looked for there"}},
    {"animation folder nothing needs is missing",
     [](Files& f) {
         Replace(f, "CORE/ini.crc", "ANIM\\\r\n", "ANIMS\\\r\n");
         // Only the animation goes; the sound stays, since the sound folder is still there in this
         // case.
         Replace(f, "GFX/BUG.dll", "animContainer\r\nBUG\r\n", "");
     },
     "CORE/ini.crc:12: warning: ANIMSYSTEM names the folder 'ANIMS\\', which does not exist; no type is animated, so "
     "nothing is looked for there",
     0},
    {"system texts without the screen's error text",
     [](Files& f) {
         f["CORE/texts.crc"] = CrLfLines({"#ERROR_INIT_INIT", "CANNOT START"});
     },
     "CORE/texts.crc:1: warning: there is no line #ERROR_OPEN_WORLD_SCREEN, so the box the engine shows when it "
     "cannot open the screen is empty; add that line and below it the text to show",
     0},
    {"system texts with an empty screen's error text",
     [](Files& f) { Replace(f, "CORE/texts.crc", "NO SCREEN", "   "); },
     "CORE/texts.crc:4: warning: #ERROR_OPEN_WORLD_SCREEN has an empty text, so the box the engine shows when it "
     "cannot open the screen is empty; write the text on this line",
     0},
    // Catalogues and descriptors.
    {"JPEG saved under another ending",
     [](Files& f) {
         // A JPEG under a .bmp name is a warning, while a PNG is a note: the engine reads both by
         // their contents, but JPEG's loss changes the transparent white.
         f["GFX/PHOTO.bmp"] = ImageBytes(".jpg", 8, 8, 0xFF808080u);
         f["GFX/PHOTO.dll"] = CrLfLines({"worldFTileTransparency", "255"});
     },
     "GFX/PHOTO.bmp:1: warning: the file is a JPEG image, though its name ends in .bmp: it loads, but JPEG's "
     "compression turns pure white into almost-white, which is drawn, so white boxes and fringes show where the "
     "picture should be transparent; save it again as a real BMP image",
     0},
    {"picture that takes much memory",
     [](Files& f) {
         // One column more than 4096 x 4096: 4097 x 4096 = 16,781,312 pixels, at 4 bytes
         // 67,125,248 bytes, which is 64.02 MiB. The case of exactly 4096 x 4096 further down must
         // stay silent about memory, so the two together fix the limit as above 64 MiB, not from
         // 64 MiB on.
         f["GFX/HUGE.bmp"] = ImageBytes(".png", 4097, 4096, 0xFF204060u);
         f["GFX/HUGE.dll"] = CrLfLines({"worldFTileTransparency", "255"});
     },
     "GFX/HUGE.bmp:1: warning: the picture is 4097 x 4096 pixels: decoded at 4 bytes a pixel it takes 64.02 MiB of "
     "memory (this warning starts above 64 MiB, 16,777,216 pixels); make it smaller unless it must be this large",
     0,
     {"GFX/HUGE.bmp:1: note: the file is a PNG image, though its name ends in .bmp; the engine reads it by its "
      "contents, so it loads, but save it again as a real BMP image so that other programs open it too"}},
    {"byte-order mark before a descriptor's first key",
     [](Files& f) { f["GFX/ROCK.dll"] = ByteOrderMark + f["GFX/ROCK.dll"]; },
     "GFX/ROCK.dll:1: error: the file starts with a UTF-8 byte-order mark (the invisible bytes EF BB BF), which the "
     "engine reads as part of the first line, so it does not know the key 'worldFTileTransparency' and skips it and "
     "its value; save the file as plain text without the mark",
     1},
    {"blending the engine does not know",
     [](Files& f) {
         // The numbers are within the range; the capital X alone makes the value unknown.
         Append(f, "GFX/ROCK.dll", {"postEFFECT", "2X2"});
     },
     BlendRefusal("2X2"), 1},
    {"blending with no destination factor",
     [](Files& f) {
         Append(f, "GFX/ROCK.dll", {"postEFFECT", "2x0"});
     },
     BlendRefusal("2x0"), 1},
    {"mirror side the engine does not know",
     [](Files& f) {
         Append(f, "GFX/ROCK.dll", {"worldFTileIsMirror", "200", "worldFTileMirrorAt", "Left"});
     },
     "GFX/ROCK.dll:8: error: worldFTileMirrorAt 'Left' names no side the engine knows (LEFT, RIGHT, TOP, DOWN or "
     "FLOOR), so no mirror copy is drawn; names are case-sensitive: write 'LEFT'",
     1},
    {"mirror copy without a side",
     [](Files& f) {
         Append(f, "GFX/ROCK.dll", {"worldFTileIsMirror", "1"});
     },
     "GFX/ROCK.dll:6: error: worldFTileIsMirror asks for a mirror copy, but no worldFTileMirrorAt names its side "
     "(LEFT, "
     "RIGHT, TOP, DOWN or FLOOR), so none is drawn",
     1},
    {"follows without naming whom",
     [](Files& f) {
         Append(f, "GFX/BUG.dll", {"worldFTileFollowObject", "1"});
     },
     "GFX/BUG.dll:10: error: the object follows, but no worldFTileFollow names the identity to follow, so it turns "
     "towards the first live object without an identity; name the one to follow",
     1},
    {"names whom to follow, but does not follow",
     [](Files& f) {
         // SPARK is a type's name but no type's identity, as that type's identity is WATERPIXEL.
         // Because following is off, the name is not looked up and only the missing switch is
         // told.
         Append(f, "GFX/BUG.dll", {"worldFTileFollow", "SPARK"});
     },
     "GFX/BUG.dll:10: warning: worldFTileFollow is given, but worldFTileFollowObject is 0 or missing, so the object "
     "does not follow; add worldFTileFollowObject 1",
     0},
    {"follows an identity no type has",
     [](Files& f) {
         f["GFX/FOOD.bmp"] = Bmp(4, 4);
         f["GFX/FOOD.dll"] = CrLfLines({"worldFTileIDString", "FOOD", "worldFTileTransparency", "255"});
         Append(f, "GFX/BUG.dll", {"worldFTileFollowObject", "1", "worldFTileFollow", "Food"});
     },
     "GFX/BUG.dll:12: error: worldFTileFollow 'Food' is the identity of no type (no descriptor gives it as "
     "worldFTileIDString), so the object never turns to follow anything; names are case-sensitive: write 'FOOD'",
     1},
    {"fires what the engine never places",
     [](Files& f) {
         // Both the fired name and the pool's identity change, so the level still has hidden
         // objects of the fired identity. That keeps the message about a missing pool away and
         // leaves the one about what the engine can place.
         Replace(f, "GFX/BUG.dll", "WATERPIXEL", "SPARK");
         Replace(f, "GFX/SPARK.dll", "WATERPIXEL", "SPARK");
     },
     "GFX/BUG.dll:8: error: useWeapon 'SPARK': the engine places only GREENFIREFLY and WATERPIXEL objects when it "
     "fires, so this object fires nothing",
     1},
    {"image that does not decode",
     [](Files& f) {
         f["GFX/BROKEN.bmp"] = "not a picture";
         // An empty descriptor stands beside the broken picture here. A later case leaves it out
         // and expects the same single line, so a picture that does not load must not bring a
         // warning about a missing descriptor too.
         f["GFX/BROKEN.dll"] = "";
     },
     "GFX/BROKEN.bmp:1: error: the image does not load, so type 'BROKEN' has no picture and its descriptor is not "
     "read; save it again as a .bmp image",
     1},
    {"image without a descriptor", [](Files& f) { f["GFX/LONE.bmp"] = Bmp(4, 4); },
     "GFX/LONE.bmp:1: warning: type 'LONE' has no descriptor LONE.dll beside it, so its objects get every value 0 "
     "(among them opacity 0: they are invisible)",
     0},
    {"descriptor without an image",
     [](Files& f) {
         f["GFX/ORPHAN.dll"] = CrLfLines({"hp", "1"});
     },
     "GFX/ORPHAN.dll:1: warning: descriptor without an image: there is no ORPHAN.bmp, so no type 'ORPHAN' exists and "
     "this file is never read",
     0},
    {"misspelt descriptor key",
     [](Files& f) {
         Append(f, "GFX/ROCK.dll", {"worldFTileColision", "1"});
     },
     "GFX/ROCK.dll:5: error: unknown key 'worldFTileColision'; the engine skips it and its value; did you mean "
     "'worldFTileCollision'?",
     1},
    {"descriptor value not a number",
     [](Files& f) {
         Append(f, "GFX/ROCK.dll", {"worldFTileVELO", "fast"});
     },
     "GFX/ROCK.dll:6: error: worldFTileVELO: 'fast' is not a number; the engine reads 0", 1},
    {"descriptor value beyond 8 bits",
     [](Files& f) { Replace(f, "GFX/ROCK.dll", "worldFTileCollision\r\n1", "worldFTileCollision\r\n265"); },
     "GFX/ROCK.dll:4: warning: worldFTileCollision 265 does not fit 8 bits; the engine keeps the low 8 bits and "
     "reads 9",
     0},
    {"descriptor names a sound that is not there", [](Files& f) { Replace(f, "GFX/BUG.dll", "CHIRP", "CHRIP"); },
     "GFX/BUG.dll:6: error: no sound 'CHRIP' (SOUND\\CHRIP.wav) was catalogued, so the object is silent", 1},
    {"sound that does not decode", [](Files& f) { f["SOUND/BAD.wav"] = "RIFF, but not a sound"; },
     "SOUND/BAD.wav:1: error: the sound does not load; save it again as .wav", 1},
    // A factor just outside 1 to 13, on either side.
    {"blending with a source factor of 0",
     [](Files& f) {
         Append(f, "GFX/ROCK.dll", {"postEFFECT", "0x2"});
     },
     BlendRefusal("0x2"), 1},
    {"blending with a source factor of 14",
     [](Files& f) {
         Append(f, "GFX/ROCK.dll", {"postEFFECT", "14x2"});
     },
     BlendRefusal("14x2"), 1},
    {"blending with a destination factor of 14",
     [](Files& f) {
         Append(f, "GFX/ROCK.dll", {"postEFFECT", "2x14"});
     },
     BlendRefusal("2x14"), 1},
    {"mirror side as close to two sides: the first is advised",
     [](Files& f) {
         // DOOR is two changes away from DOWN (O to W, R to N) and also from FLOOR (one letter
         // more and another replaced). The tie goes to the one named first in the list of sides,
         // so DOWN is advised.
         Append(f, "GFX/ROCK.dll", {"worldFTileIsMirror", "1", "worldFTileMirrorAt", "DOOR"});
     },
     "GFX/ROCK.dll:8: error: worldFTileMirrorAt 'DOOR' names no side the engine knows (LEFT, RIGHT, TOP, DOWN or "
     "FLOOR), so no mirror copy is drawn; did you mean 'DOWN'?",
     1},
    {"names whom to follow, a type this level lacks, but does not follow",
     [](Files& f) {
         f["GFX/FOOD.bmp"] = Bmp(4, 4);
         f["GFX/FOOD.dll"] = CrLfLines({"worldFTileIDString", "FOOD", "worldFTileTransparency", "255"});
         // FOOD is a real identity, but no such object is in the level. As following is switched
         // off with a written 0, the level is not searched for it, and the one warning is about
         // the switch.
         Append(f, "GFX/BUG.dll", {"worldFTileFollowObject", "0", "worldFTileFollow", "FOOD"});
     },
     "GFX/BUG.dll:12: warning: worldFTileFollow is given, but worldFTileFollowObject is 0 or missing, so the object "
     "does not follow; add worldFTileFollowObject 1",
     0},
    {"image that does not decode, without a descriptor", [](Files& f) { f["GFX/BROKEN.bmp"] = "not a picture"; },
     "GFX/BROKEN.bmp:1: error: the image does not load, so type 'BROKEN' has no picture and its descriptor is not "
     "read; save it again as a .bmp image",
     1},
    {"sound that does not decode, the last of the sounds",
     [](Files& f) { f["SOUND/WHINE.wav"] = "RIFF, but not a sound"; },
     "SOUND/WHINE.wav:1: error: the sound does not load; save it again as .wav", 1},
    {"sound folder missing, looked in for the loading music only",
     [](Files& f) {
         Replace(f, "CORE/ini.crc", "SOUND\\\r\n", "SOUNDS\\\r\n");
         Replace(f, "GFX/BUG.dll", "worldFTileSoundFile\r\nCHIRP\r\n", "");
         // The loading music is now the only thing that needs the sound folder, and that is enough
         // to make its absence an error rather than a warning. The missing piece of music is
         // reported as well, with the wrong folder's name in its path.
         Append(f, "CORE/ini.crc", {"FILELOADMUSIC", "TUNE"});
     },
     "CORE/ini.crc:10: error: SOUNDPATH names the folder 'SOUNDS\\', which does not exist",
     1,
     {"CORE/ini.crc:24: warning: the loading music SOUNDS\\TUNE.wav does not exist; levels load without it"}},
    {"picture wider than the engine takes",
     [](Files& f) {
         // One pixel beyond the limit of 16384 on a side, with a height of 1 so that the picture
         // stays small. Two lines are expected: the loader's own reason and the checker's
         // consequence for the type. No note about PNG contents comes, since the picture is
         // refused.
         f["GFX/WIDE.bmp"] = ImageBytes(".png", 16385, 1, 0xFF204060u);
         f["GFX/WIDE.dll"] = CrLfLines({"worldFTileTransparency", "255"});
     },
     "GFX/WIDE.bmp:1: error: IMAGE TOO LARGE:GFX/WIDE.bmp is 16385x1 pixels; images may have at most 16384 pixels "
     "per side (the largest texture the screen takes). Not loaded.",
     1,
     {"GFX/WIDE.bmp:1: error: the image does not load, so type 'WIDE' has no picture and its descriptor is not read; "
      "save it again as a .bmp image"}},
    {"picture that takes exactly 64 MiB",
     [](Files& f) {
         f["GFX/LARGE.bmp"] = ImageBytes(".png", 4096, 4096, 0xFF204060u);
         f["GFX/LARGE.dll"] = CrLfLines({"worldFTileTransparency", "255"});
     },
     "GFX/LARGE.bmp:1: note: the file is a PNG image, though its name ends in .bmp; the engine reads it by its "
     "contents, so it loads, but save it again as a real BMP image so that other programs open it too",
     0},
    {"frame saved in another format",
     [](Files& f) { f["ANIM/BUG/DEFAULT/2.bmp"] = ImageBytes(".png", 8, 8, 0xFF14A014u); },
     "ANIM/BUG/DEFAULT/2.bmp:1: note: the file is a PNG image, though its name ends in .bmp; the engine reads it by "
     "its "
     "contents, so it loads, but save it again as a real BMP image so that other programs open it too",
     0},
    {"frame just above MAXANIMFRAMES 31",
     [](Files& f) {
         // 31 is the highest count the frame tables take, so the setting itself is accepted and
         // the message gives the plain number. Frames 3 to 31 do not exist here, yet no gap is
         // told, because frame 32 lies above the limit and does not count as a later frame.
         Replace(f, "CORE/ini.crc", "MAXANIMFRAMES\r\n4", "MAXANIMFRAMES\r\n31");
         f["ANIM/BUG/DEFAULT/32.bmp"] = Bmp(8, 8);
     },
     "ANIM/BUG/DEFAULT/32.bmp:1: warning: frame 32 is above MAXANIMFRAMES (31) and is never shown; raise "
     "MAXANIMFRAMES in CORE/ini.crc",
     0},
    {"one walking direction alone",
     [](Files& f) {
         // Once a walking direction has frames, all the others are expected too, DEFAULT included.
         // The clean world has DEFAULT alone, which is a complete set by itself and brings no such
         // warnings.
         f.erase("ANIM/BUG/DEFAULT/1.bmp");
         f.erase("ANIM/BUG/DEFAULT/2.bmp");
         f["ANIM/BUG/LEFT/1.bmp"] = Bmp(8, 8);
     },
     "ANIM/BUG:1: warning: there are no frames for the direction DEFAULT (a folder DEFAULT with 1.bmp and on); the "
     "object keeps its last picture when it moves that way",
     0,
     {"ANIM/BUG:1: warning: there are no frames for the direction DOWN (a folder DOWN with 1.bmp and on); the object "
      "keeps its last picture when it moves that way",
      "ANIM/BUG:1: warning: there are no frames for the direction RIGHT (a folder RIGHT with 1.bmp and on); the object "
      "keeps its last picture when it moves that way",
      "ANIM/BUG:1: warning: there are no frames for the direction UP (a folder UP with 1.bmp and on); the object keeps "
      "its last picture when it moves that way"}},
    // Animation folders.
    {"animation folder that is not there", [](Files& f) { Replace(f, "GFX/BUG.dll", "BUG\r\n", "BUGS\r\n"); },
     "GFX/BUG.dll:4: error: there is no animation folder ANIM\\BUGS; write NOPE for a type without animation", 1},
    {"animation folder that is not there, named by two types: told at the first by name",
     [](Files& f) {
         Replace(f, "GFX/BUG.dll", "BUG\r\n", "BUGS\r\n");
         // By file name BUG-EYED.dll sorts before BUG.dll, as '-' comes before '.', but by type
         // name BUG comes first. The message must stand at BUG, and once only, so the types have
         // to be gone through by their names.
         f["GFX/BUG-EYED.bmp"] = Bmp(8, 8);
         f["GFX/BUG-EYED.dll"] = CrLfLines({"animContainer", "BUGS"});
     },
     "GFX/BUG.dll:4: error: there is no animation folder ANIM\\BUGS; write NOPE for a type without animation", 1},
    {"animation folder without frames",
     [](Files& f) {
         f.erase("ANIM/BUG/DEFAULT/1.bmp");
         f.erase("ANIM/BUG/DEFAULT/2.bmp");
         // This file makes sure the folder ANIM/BUG is still created after both frames are erased.
         // Without it the folder would be missing, which is a different error with another
         // message.
         f["ANIM/BUG/notes.txt"] = "frames to come";
     },
     "ANIM/BUG:1: error: the animation folder has no frames (expected DEFAULT\\1.bmp and on)", 1},
    {"missing direction",
     [](Files& f) { f["ANIM/BUG/LEFT/1.bmp"] = Bmp(8, 8); },
     "ANIM/BUG:1: warning: there are no frames for the direction RIGHT (a folder RIGHT with 1.bmp and on); the "
     "object keeps its last picture when it moves that way",
     0,
     {"ANIM/BUG:1: warning: there are no frames for the direction DOWN (a folder DOWN with 1.bmp and on); the object "
      "keeps its last picture when it moves that way",
      "ANIM/BUG:1: warning: there are no frames for the direction UP (a folder UP with 1.bmp and on); the object keeps "
      "its last picture when it moves that way"}},
    {"gap in the frame numbers", [](Files& f) { f["ANIM/BUG/DEFAULT/4.bmp"] = Bmp(8, 8); },
     "ANIM/BUG/DEFAULT/3.bmp:1: warning: frame 3 is missing or does not load, while frame 4 exists; the animation "
     "holds the frame before it one step longer. Number the frames 1, 2, 3 without gaps",
     0},
    {"frame above MAXANIMFRAMES",
     [](Files& f) {
         // Frames 3 and 4 are added so that the numbers run on without a gap; frame 5 is then the
         // single thing to report against the limit of 4.
         for (const char* n : {"3", "4", "5"}) f[std::string("ANIM/BUG/DEFAULT/") + n + ".bmp"] = Bmp(8, 8);
     },
     "ANIM/BUG/DEFAULT/5.bmp:1: warning: frame 5 is above MAXANIMFRAMES (4) and is never shown; raise MAXANIMFRAMES "
     "in CORE/ini.crc",
     0},
    {"frames beyond the engine's 31",
     [](Files& f) {
         Replace(f, "CORE/ini.crc", "MAXANIMFRAMES\r\n4", "MAXANIMFRAMES\r\n32");
         for (int n = 3; n <= 32; ++n) f["ANIM/BUG/DEFAULT/" + std::to_string(n) + ".bmp"] = Bmp(8, 8);
     },
     "ANIM/BUG/DEFAULT/32.bmp:1: warning: frame 32 is above MAXANIMFRAMES (32, of which the engine uses 31) and is "
     "never shown; raise MAXANIMFRAMES in CORE/ini.crc",
     0,
     {"CORE/ini.crc:16: warning: MAXANIMFRAMES 32 is outside the frame tables' 0 to 31; the engine uses 31"}},
    {"frames of different sizes", [](Files& f) { f["ANIM/BUG/DEFAULT/2.bmp"] = Bmp(10, 8); },
     "ANIM/BUG/DEFAULT/2.bmp:1: warning: frame is 10x8 while ANIM/BUG/DEFAULT/1.bmp is 8x8; the object's size, and "
     "its collision box, change as it animates",
     0},
    // Levels.
    {"missing header", [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "0\r\n0\r\nTILE", "TILE"); },
     "LEVELS/LVL1.dll:1: error: the first two lines must be the world offset x and y, whole numbers, but line 1 "
     "reads 'TILE'; every record is then read out of step. Add the lines 0 and 0 at the top",
     1},
    {"missing end line", [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ENGINETILEINFOEND\r\n", ""); },
     "LEVELS/LVL1.dll:34: warning: the file ends without the line ENGINETILEINFOEND; add it after the last record", 0},
    {"record short of a line", [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n", "ROCK\r\n"); },
     "LEVELS/LVL1.dll:11: error: this record has 7 lines; a record has 8. The engine takes the next record's first "
     "line ('TILE' at line 18) into it and reads every record after it one line out of step, taking their type names "
     "from the wrong lines; add the missing line",
     1},
    {"number that is not one", [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "BUG\r\n16\r\n", "BUG\r\n1G\r\n"); },
     "LEVELS/LVL1.dll:22: error: x: '1G' is not a number; the engine reads 1", 1},
    {"type name in the wrong case", [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "BUG\r\nBUG", "bug\r\nBUG"); },
     "LEVELS/LVL1.dll:20: error: no type is named 'bug'; the record is skipped; names are case-sensitive: write 'BUG'",
     1},
    {"layer out of range",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "0\r\nENGINETILEINFOEND", "9\r\nENGINETILEINFOEND"); },
     "LEVELS/LVL1.dll:34: warning: layer 9 is outside 0 to 8, so the object is never created",
     1,
     {"LEVELS/LVL1.dll:19: error: 'BUG' fires 'WATERPIXEL', but this level has no hidden 'WATERPIXEL' objects to fire "
      "(the pool); add some whose type has worldFTileHideOnStart 1"}},
    {"more objects than MAXOBJECTS",
     [](Files& f) { Replace(f, "CORE/ini.crc", "MAXOBJECTS\r\n10", "MAXOBJECTS\r\n1"); },
     "LEVELS/LVL1.dll:19: error: the level holds more objects than MAXOBJECTS + 1 (2); this one and all after it are "
     "not created. Raise MAXOBJECTS in CORE/ini.crc",
     1},
    {"no entry level given",
     [](Files& f) { Replace(f, "CORE/ini.crc", "APPENTRY\r\n1\r\n", ""); },
     "CORE/ini.crc:1: warning: there is no key APPENTRY; the engine starts with level 0",
     1,
     {"CORE/ini.crc:1: error: the entry level 0 has no level file LEVELS/LVL0.dll; the engine starts on an empty "
      "screen"}},
    {"entry level missing", [](Files& f) { Replace(f, "CORE/ini.crc", "APPENTRY\r\n1", "APPENTRY\r\n2"); },
     "CORE/ini.crc:22: error: the entry level 2 has no level file LEVELS/LVL2.dll; the engine starts on an empty "
     "screen",
     1},
    {"type name in the wrong case, the last type",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "SPARK\r\nSPARK", "Spark\r\nSPARK"); },
     "LEVELS/LVL1.dll:28: error: no type is named 'Spark'; the record is skipped; names are case-sensitive: write "
     "'SPARK'",
     1,
     {"LEVELS/LVL1.dll:19: error: 'BUG' fires 'WATERPIXEL', but this level has no hidden 'WATERPIXEL' objects to fire "
      "(the pool); add some whose type has worldFTileHideOnStart 1"}},
    {"entry level missing, its key on the first line",
     [](Files& f) {
         Replace(f, "CORE/ini.crc", "APPENTRY\r\n1\r\n", "");
         f["CORE/ini.crc"] = CrLfLines({"APPENTRY", "2"}) + f["CORE/ini.crc"];
     },
     "CORE/ini.crc:2: error: the entry level 2 has no level file LEVELS/LVL2.dll; the engine starts on an empty "
     "screen",
     1},
    {"fires what no hidden object is, while others hide",
     [](Files& f) { Replace(f, "GFX/BUG.dll", "useWeapon\r\nWATERPIXEL", "useWeapon\r\nGREENFIREFLY"); },
     "LEVELS/LVL1.dll:19: error: 'BUG' fires 'GREENFIREFLY', but this level has no hidden 'GREENFIREFLY' objects to "
     "fire (the pool); add some whose type has worldFTileHideOnStart 1",
     1},
    {"two objects fire what has no pool: told at the first",
     [](Files& f) {
         Replace(f, "GFX/SPARK.dll", "worldFTileHideOnStart\r\n1", "worldFTileHideOnStart\r\n0");
         Replace(f, "LEVELS/LVL1.dll", "ENGINETILEINFOEND",
                 "TILE\r\nBUG\r\nBUG\r\n24\r\n0\r\n8\r\n8\r\n0\r\nENGINETILEINFOEND");
     },
     "LEVELS/LVL1.dll:19: error: 'BUG' fires 'WATERPIXEL', but this level has no hidden 'WATERPIXEL' objects to fire "
     "(the pool); add some whose type has worldFTileHideOnStart 1",
     1},
    {"fired type without a pool",
     [](Files& f) { Replace(f, "GFX/SPARK.dll", "worldFTileHideOnStart\r\n1", "worldFTileHideOnStart\r\n0"); },
     "LEVELS/LVL1.dll:19: error: 'BUG' fires 'WATERPIXEL', but this level has no hidden 'WATERPIXEL' objects to fire "
     "(the pool); add some whose type has worldFTileHideOnStart 1",
     1},
    {"empty level file", [](Files& f) { f["LEVELS/LVL1.dll"] = ""; },
     "LEVELS/LVL1.dll:1: error: the file is empty, so the level has no objects; write the two lines 0 and 0, then "
     "eight lines for each object, then the line ENGINETILEINFOEND",
     1},
    {"last record short of a line", [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "SPARK\r\nSPARK\r\n", "SPARK\r\n"); },
     "LEVELS/LVL1.dll:27: error: this record has 7 lines; a record has 8. The engine takes the end line "
     "ENGINETILEINFOEND (line 34) into it, so it does not see the end there and reads on past it; add the missing line",
     1},
    {"record a line too long",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n", "ROCK\r\nROCK\r\nROCK\r\n"); },
     "LEVELS/LVL1.dll:11: error: this record has 9 lines; a record has 8. The engine reads its last line as the start "
     "of the next record and every record after it one line out of step, taking their type names from the wrong "
     "lines; remove the extra line",
     1,
     {"LEVELS/LVL1.dll:11: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
      "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen"}},
    {"negative width",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\n0\r\n0\r\n8\r\n", "ROCK\r\n0\r\n0\r\n-8\r\n"); },
     "LEVELS/LVL1.dll:16: error: width -8 is below 0: the engine draws the picture mirrored, reaching left from x, but "
     "the object's box is inside out, so moving objects walk into it; give x as the left edge and a width above 0",
     1,
     {"LEVELS/LVL1.dll:11: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
      "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen"}},
    {"zero height",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\n0\r\n0\r\n8\r\n8\r\n", "ROCK\r\n0\r\n0\r\n8\r\n0\r\n"); },
     "LEVELS/LVL1.dll:17: warning: height 0: the engine draws nothing of the object (an animated one takes the size "
     "of its frames once they change); give its height in design pixels",
     0,
     {"LEVELS/LVL1.dll:11: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
      "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen"}},
    {"byte-order mark before a level's first line",
     [](Files& f) { f["LEVELS/LVL1.dll"] = ByteOrderMark + f["LEVELS/LVL1.dll"]; },
     "LEVELS/LVL1.dll:1: note: the file starts with a UTF-8 byte-order mark (the invisible bytes EF BB BF), which the "
     "engine reads as part of the first line; the level loads as written all the same, since the map start replaces "
     "that line's number, but save the file as plain text without the mark",
     0},
    {"level saved in Latin-1",
     [](Files& f) {
         // The third line of the record changes and the type's name above it stays ROCK, so the
         // object is still made and the exit code is 0. The string is written in two pieces
         // because a hex escape takes every hex digit that follows: in one piece the C of CK would
         // become part of the escape.
         Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n",
                 "ROCK\r\nR\xD6"
                 "CK\r\n");
     },
     "LEVELS/LVL1.dll:13: warning: the file is not UTF-8: it looks like Latin-1 (ISO 8859-1), in which this line's "
     "byte D6 is '\u00D6'; the engine compares names byte for byte, and type names come from the pictures' file "
     "names, which are UTF-8, so a name with such a letter matches no type. Save the file as UTF-8",
     0},
    {"type name in Latin-1",
     [](Files& f) {
         // The picture's name holds the letter in UTF-8, while the level has the same letter as
         // the single byte C4. The names differ byte for byte, so the record finds no type, and
         // the message can say which type the Latin-1 reading would give.
         f["GFX/K\u00C4FER.bmp"] = Bmp(8, 8);
         f["GFX/K\u00C4FER.dll"] = CrLfLines({"worldFTileTransparency", "255"});
         Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n",
                 "K\xC4"
                 "FER\r\nROCK\r\n");
     },
     "LEVELS/LVL1.dll:12: error: no type is named 'K\\xC4FER'; the record is skipped; the file is not UTF-8: read as "
     "Latin-1 (ISO 8859-1), this is 'K\u00C4FER'; save the file as UTF-8",
     1,
     {"LEVELS/LVL1.dll:12: warning: the file is not UTF-8: it looks like Latin-1 (ISO 8859-1), in which this line's "
      "byte C4 is '\u00C4'; the engine compares names byte for byte, and type names come from the pictures' file "
      "names, which are UTF-8, so a name with such a letter matches no type. Save the file as UTF-8"}},
    {"type name of a Latin-1 byte and a four-byte UTF-8 letter",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n", "\xF0\x9F\x90\x9E\xC4\r\nROCK\r\n"); },
     "LEVELS/LVL1.dll:12: error: no type is named '\U0001F41E\\xC4'; the record is skipped",
     1,
     {"LEVELS/LVL1.dll:12: warning: the file is not UTF-8: it looks like Latin-1 (ISO 8859-1), in which this line's "
      "byte C4 is '\u00C4'; the engine compares names byte for byte, and type names come from the pictures' file "
      "names, which are UTF-8, so a name with such a letter matches no type. Save the file as UTF-8"}},
    {"fired identity in another case",
     [](Files& f) { Replace(f, "GFX/BUG.dll", "useWeapon\r\nWATERPIXEL", "useWeapon\r\nWaterPixel"); },
     "LEVELS/LVL1.dll:19: error: 'BUG' fires 'WaterPixel', but this level's hidden objects are 'WATERPIXEL' (1 "
     "object), and identities are case-sensitive, so none is fired; write useWeapon and worldFTileIDString alike",
     1,
     {"GFX/BUG.dll:8: error: useWeapon 'WaterPixel': the engine places only GREENFIREFLY and WATERPIXEL objects when "
      "it fires, so this object fires nothing; names are case-sensitive: write 'WATERPIXEL'"}},
    {"follows an identity this level lacks",
     [](Files& f) {
         f["GFX/FOOD.bmp"] = Bmp(4, 4);
         f["GFX/FOOD.dll"] = CrLfLines({"worldFTileIDString", "FOOD", "worldFTileTransparency", "255"});
         // Unlike the case of 'Food' above, a type with this identity exists, so the descriptor is
         // in order. What is missing is an object of it in the level, and that is a warning at the
         // bug's record there.
         Append(f, "GFX/BUG.dll", {"worldFTileFollowObject", "1", "worldFTileFollow", "FOOD"});
     },
     "LEVELS/LVL1.dll:19: warning: 'BUG' follows 'FOOD', but no object of this level has that identity, so it never "
     "turns to follow anything",
     0},
    {"level without a map start",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "TILE\r\nMAPSTART\r\nMAPSTART\r\n0\r\n0\r\n1\r\n1\r\n0\r\n", ""); },
     "LEVELS/LVL1.dll:3: warning: the level has no map start: the engine takes the first object made, 'ROCK' (this "
     "record), as the origin instead. Put a record of a type whose identity is MAPSTART first in layer 0, so that "
     "index 0 is an object that never fires",
     0},
    {"map start not made first",
     [](Files& f) {
         // Only the layer changes, from 0 to 1. Layer 0 is made first, so ROCK, BUG and SPARK
         // become objects 0, 1 and 2 and the map start becomes object 3, though its record still
         // comes first in the file.
         Replace(f, "LEVELS/LVL1.dll", "MAPSTART\r\n0\r\n0\r\n1\r\n1\r\n0\r\n",
                 "MAPSTART\r\n0\r\n0\r\n1\r\n1\r\n1\r\n");
     },
     "LEVELS/LVL1.dll:3: warning: the map start is made as object 3, after 'ROCK' (objects are made layer by layer, 0 "
     "first); put it first in layer 0, so that index 0 is an object that never fires",
     0},
    // Notes.
    // An object whose edge touches the screen's edge from outside is outside.
    {"object at the screen's right edge",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n0\r\n0\r\n", "ROCK\r\nROCK\r\n64\r\n0\r\n"); },
     "LEVELS/LVL1.dll:11: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
     "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen",
     0},
    {"object at the screen's bottom edge",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n0\r\n0\r\n", "ROCK\r\nROCK\r\n0\r\n40\r\n"); },
     "LEVELS/LVL1.dll:11: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
     "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen",
     0},
    {"object ending at the screen's left edge",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n0\r\n0\r\n", "ROCK\r\nROCK\r\n-8\r\n0\r\n"); },
     "LEVELS/LVL1.dll:11: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
     "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen",
     0},
    {"object ending at the screen's top edge",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n0\r\n0\r\n", "ROCK\r\nROCK\r\n0\r\n-8\r\n"); },
     "LEVELS/LVL1.dll:11: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
     "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen",
     0},
    {"level larger than the screen, with a player but DYNAMICSCROLL 0",
     [](Files& f) {
         Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n0\r\n", "ROCK\r\nROCK\r\n100\r\n");
         // Makes the bug a player, but DYNAMICSCROLL is not set, so the level still stands still.
         // Both halves are needed; the last case of the table has the setting and lacks the
         // player.
         Append(f, "GFX/BUG.dll", {"worldFTilePlayerID", "1"});
     },
     "LEVELS/LVL1.dll:11: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
     "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen",
     0},
    {"a second level, smaller than the first: told only what it holds",
     [](Files& f) {
         Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n0\r\n", "ROCK\r\nROCK\r\n100\r\n");
         // The second level holds a map start and nothing else. It must give no line of its own,
         // which shows that the object found outside the screen in level 1 is not counted again
         // for level 2.
         f["LEVELS/LVL2.dll"] =
             CrLfLines({"0", "0", "TILE", "MAPSTART", "MAPSTART", "0", "0", "1", "1", "0", "ENGINETILEINFOEND"});
     },
     "LEVELS/LVL1.dll:11: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
     "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen",
     0},
    {"level larger than the screen, nothing scrolls",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n0\r\n", "ROCK\r\nROCK\r\n100\r\n"); },
     "LEVELS/LVL1.dll:11: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
     "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen",
     0},
    {"level larger than the screen, scrolled by a player it lacks",
     [](Files& f) {
         Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n0\r\n", "ROCK\r\nROCK\r\n100\r\n");
         // A second object outside the 64 pixel wide screen. Both are told in one note, placed at
         // the first one's record, with their number in the text.
         Replace(f, "LEVELS/LVL1.dll", "BUG\r\nBUG\r\n16\r\n", "BUG\r\nBUG\r\n100\r\n");
         Append(f, "CORE/ini.crc", {"DYNAMICSCROLL", "1"});
     },
     "LEVELS/LVL1.dll:11: note: the level is larger than the screen: 2 objects, the first this one, lie outside it, "
     "and nothing scrolls (no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen",
     0},
};

// The tables rest on this: if the clean world gave a line by itself, that line would turn up in
// every case and fail them all.
TEST(Checker, TheCleanWorldsGiveNothing) {
    TempDir dir;
    CheckResult r = RunCheck(WriteWorld(dir, CleanWorld()));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 0);

    const char* source = std::getenv("TESSARA_SOURCE_DIR");
    // Stops the test here when the variable is not set, since the loop below would build a string
    // from a null pointer.
    ASSERT_NE(source, nullptr);
    for (const char* world : {"/world", "/examples/first-world"}) {
        SCOPED_TRACE(world);
        r = RunCheck(std::string(source) + world);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exitCode, 0);
    }
}

// Goes through the table, each case with a world built anew and in a folder of its own, so that no
// file of one case is left for the next.
TEST(Checker, EachFaultIsShownAtItsLine) {
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.what);
        Files files = CleanWorld();
        fault.make(files);
        TempDir dir;
        const CheckResult r = RunCheck(WriteWorld(dir, files));
        // The comparison of the whole report below covers this line too, but checking it by itself
        // tells at once whether the main message is missing or just something else came with it.
        EXPECT_TRUE(HasLine(r.out, Comparable(fault.expected))) << r.out;
        std::vector<std::string> expected = {Comparable(fault.expected)};
        for (const char* line : fault.also) expected.push_back(Comparable(line));
        // Compares the complete report, so an extra line fails as well as a missing one. Both
        // sides are sorted because a case lists its main line first, wherever it stands in the
        // report.
        EXPECT_EQ(SortedLines(r.out), Sorted(expected)) << r.out;
        EXPECT_EQ(r.exitCode, fault.exitCode) << r.out;
    }
}

// What the engine runs as its author meant gives nothing, however near it comes to a fault.
TEST(Checker, WhatRunsAsMeantGivesNothing) {
    // A case of the opposite kind to Fault: a change to the clean world after which the report
    // must still be empty and the exit code 0.
    struct Meant {
        const char* what;
        std::function<void(Files&)> make;
    };
    // Objects outside the screen are seen when the level scrolls, by a player object (with
    // any number) or by the user.
    const auto outside = [](Files& f) {
        // Moves the rock's x from 0 to 100, beyond the 64 pixel wide screen. By itself this brings
        // the note about objects that are not seen, so the cases using it pass only if the
        // scrolling is recognised.
        Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n0\r\n", "ROCK\r\nROCK\r\n100\r\n");
    };
    const Meant cases[] = {
        {"player 1 scrolls the level",
         [&](Files& f) {
             outside(f);
             Append(f, "CORE/ini.crc", {"DYNAMICSCROLL", "1"});
             Append(f, "GFX/BUG.dll", {"worldFTilePlayerID", "1"});
         }},
        {"player 2 scrolls the level",
         [&](Files& f) {
             outside(f);
             Append(f, "CORE/ini.crc", {"DYNAMICSCROLL", "1"});
             Append(f, "GFX/BUG.dll", {"worldFTilePlayerID", "2"});
         }},
        {"the user scrolls the level",
         [&](Files& f) {
             outside(f);
             // Scrolling by the user needs no player object, so the bug stays as it is here.
             Append(f, "CORE/ini.crc", {"USRSCROLL", "1"});
         }},
        {"no mirror copy asked for, and no side",
         [](Files& f) {
             Append(f, "GFX/ROCK.dll", {"worldFTileIsMirror", "0"});
         }},
        {"a mirror copy at a side the engine knows",
         [](Files& f) {
             Append(f, "GFX/ROCK.dll", {"worldFTileIsMirror", "1", "worldFTileMirrorAt", "FLOOR"});
         }},
        {"blend factors 1 and 13, the ends of the range",
         [](Files& f) {
             // These are the ends of the accepted range; the table of faults has 0 and 14 just
             // outside it, on both sides of the x.
             Append(f, "GFX/ROCK.dll", {"postEFFECT", "1x1"});
             Append(f, "GFX/BUG.dll", {"postEFFECT", "13x13"});
         }},
        {"follows an identity this level has",
         [](Files& f) {
             f["GFX/FOOD.bmp"] = Bmp(4, 4);
             f["GFX/FOOD.dll"] = CrLfLines({"worldFTileIDString", "FOOD", "worldFTileTransparency", "255"});
             Append(f, "GFX/BUG.dll", {"worldFTileFollowObject", "1", "worldFTileFollow", "FOOD"});
             // Adds a FOOD record before the end line, at x 40 with width 4, so it lies inside the
             // screen and no other note comes. This is what the case of the identity the level
             // lacks was missing.
             Replace(f, "LEVELS/LVL1.dll", "ENGINETILEINFOEND",
                     "TILE\r\nFOOD\r\nFOOD\r\n40\r\n0\r\n4\r\n4\r\n0\r\nENGINETILEINFOEND");
         }},
        {"following switched off, and no one named",
         [](Files& f) {
             Append(f, "GFX/BUG.dll", {"worldFTileFollowObject", "0"});
         }},
        {"a type without animation",
         [](Files& f) {
             Append(f, "GFX/ROCK.dll", {"animContainer", "NOPE"});
         }},
        {"a still picture: one DEFAULT frame", [](Files& f) { f.erase("ANIM/BUG/DEFAULT/2.bmp"); }},
        {"a hidden object outside the screen",
         [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "SPARK\r\nSPARK\r\n0\r\n", "SPARK\r\nSPARK\r\n100\r\n"); }},
        {"logs in a folder that exists",
         [](Files& f) {
             // The two log files do not exist either, which is no matter: what has to be there is
             // the folder they are to be written in.
             Append(f, "CORE/ini.crc", {"WARNINGS", "CORE\\warnings.log", "ERRORPATH", "CORE\\errors.log"});
         }},
        {"a second level, smaller than the first",
         [](Files& f) {
             f["LEVELS/LVL2.dll"] =
                 CrLfLines({"0", "0", "TILE", "MAPSTART", "MAPSTART", "0", "0", "1", "1", "0", "ENGINETILEINFOEND"});
         }},
        {"level files named with a prefix",
         [](Files& f) {
             // The level files' names are this value, LVL, the number and .dll joined together, so
             // the value may end in the start of a file name. LEVELS\W with level 1 gives
             // LEVELS\WLVL1.dll, and the folder to look for is still LEVELS.
             Replace(f, "CORE/ini.crc", "LEVELS\\\r\n", "LEVELS\\W\r\n");
             f["LEVELS/WLVL1.dll"] = f["LEVELS/LVL1.dll"];
             f.erase("LEVELS/LVL1.dll");
         }},
        {"system texts in a file ending .dll",
         [](Files& f) {
             // Descriptors and levels end in .dll too. A text file with that ending must not be
             // taken for one of them just by its name.
             Replace(f, "CORE/ini.crc", "CORE\\texts.crc", "CORE\\texts.dll");
             f["CORE/texts.dll"] = f["CORE/texts.crc"];
             f.erase("CORE/texts.crc");
         }},
    };
    for (const Meant& c : cases) {
        SCOPED_TRACE(c.what);
        Files files = CleanWorld();
        c.make(files);
        TempDir dir;
        const CheckResult r = RunCheck(WriteWorld(dir, files));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exitCode, 0);
    }
}

// White is the transparent colour; a picture that is transparent by its alpha channel
// does not expect its white to vanish.
TEST(Checker, WhiteInAPictureWithAlphaIsNoted) {
    TempDir dir;
    Files files = CleanWorld();
    // The picture has a descriptor so that no warning about a missing one comes. No object of the
    // type is placed in the level, and its picture is examined all the same.
    files["GFX/GHOST.dll"] = CrLfLines({"worldFTileTransparency", "255"});
    const std::string world = WriteWorld(dir, files);
    // Its transparent column is white with no alpha, as many painters store it: never seen,
    // so not counted.
    ASSERT_TRUE(SaveImage(world + "GFX/GHOST.png", 4, 4, [](int x, int y) {
        // Colours are written with the alpha byte first. The pixel at 2,1 is white and opaque and
        // is the one to be counted; column 0 is white with alpha 0 and gives the picture its
        // transparency; the rest is an opaque blue.
        return x == 2 && y == 1 ? 0xFFFFFFFFu : (x == 0 ? 0x00FFFFFFu : 0xFF3050A0u);
    }));
    // The picture is saved as .png to get a format with an alpha channel, then takes the ending
    // that the catalogue looks for. That also brings the note about a PNG under a .bmp name, which
    // is why the test looks for one line and does not compare the whole report.
    ASSERT_EQ(std::rename((world + "GFX/GHOST.png").c_str(), (world + "GFX/GHOST.bmp").c_str()), 0);
    const CheckResult r = RunCheck(world);
    EXPECT_TRUE(HasLine(r.out,
                        "GFX/GHOST.bmp:1: note: 1 pure white pixel (the first at 2,1) will be transparent, as "
                        "pure white always is; paint them 254,254,254 where white should show"))
        << r.out;
    EXPECT_EQ(r.exitCode, 0);
}

// Pictures the engine refuses for their size are not scanned; the ones it takes are, to the
// last row and column.
TEST(Checker, WhiteAreasAreCountedInEveryPictureTheEngineLoads) {
    // A picture given by its size and a function for its pixels, with the note it should bring.
    // The white is placed at the far edges, so a scan that stops one row or column early would
    // miss it.
    struct Case {
        const char* what;
        int w, h;
        std::function<uint32_t(int, int)> pixel;
        const char* note;  // null: no white is told
    };
    // Every picture below has one `clear` pixel, since white is only told for pictures that are
    // transparent by alpha. It is not white itself, so it cannot be what is counted.
    const uint32_t clear = 0x00204060u, white = 0xFFFFFFFFu, blue = 0xFF3050A0u;
    const Case cases[] = {
        {"two white pixels, the first at the start of a row", 3, 2,
         [&](int x, int y) { return x == 1 && y == 0 ? clear : (y == 1 && x != 1 ? white : blue); },
         "GFX/GHOST.bmp:1: note: 2 pure white pixels (the first at 0,1) will be transparent, as pure white always is; "
         "paint them 254,254,254 where white should show"},
        {"transparent, with no white", 2, 1, [&](int x, int) { return x == 0 ? clear : blue; }, nullptr},
        {"as wide as the engine takes", 16384, 1,
         [&](int x, int) { return x == 0 ? clear : (x == 16383 ? white : blue); },
         "GFX/GHOST.bmp:1: note: 1 pure white pixel (the first at 16383,0) will be transparent, as pure white always "
         "is; paint them 254,254,254 where white should show"},
        {"as high as the engine takes", 1, 16384,
         [&](int, int y) { return y == 0 ? clear : (y == 16383 ? white : blue); },
         "GFX/GHOST.bmp:1: note: 1 pure white pixel (the first at 0,16383) will be transparent, as pure white always "
         "is; paint them 254,254,254 where white should show"},
        {"wider than the engine takes", 16385, 1,
         [&](int x, int) { return x == 0 ? clear : (x == 16384 ? white : blue); }, nullptr},
        {"higher than the engine takes", 1, 16385,
         [&](int, int y) { return y == 0 ? clear : (y == 16384 ? white : blue); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Files files = CleanWorld();
        files["GFX/GHOST.dll"] = CrLfLines({"worldFTileTransparency", "255"});
        const std::string world = WriteWorld(dir, files);
        ASSERT_TRUE(SaveImage(world + "GFX/GHOST.png", c.w, c.h, c.pixel));
        ASSERT_EQ(std::rename((world + "GFX/GHOST.png").c_str(), (world + "GFX/GHOST.bmp").c_str()), 0);
        const CheckResult r = RunCheck(world);
        if (c.note != nullptr) {
            EXPECT_TRUE(HasLine(r.out, c.note)) << r.out;
        } else {
            // Asks only that nothing is said about white. Other lines may well come, such as the
            // note on the PNG contents or, for the two largest pictures, the refusal for their
            // size.
            EXPECT_EQ(r.out.find("pure white"), std::string::npos) << r.out;
        }
    }
}

// A picture is read by its contents; its name's ending (in any case) tells what it should be.
// (A TGA is read by its name alone, so there a picture of another format does not load.)
TEST(Checker, APictureNamedForAnotherFormatIsNoted) {
    // The ending given to the pictures and the format that the note should name. Null means that
    // no line at all is expected: .BMP is the right ending in capitals, and .xyz stands for no
    // known format, so nothing can be said against it.
    const std::pair<const char*, const char*> endings[] = {
        {".png", "PNG"},  {".jpg", "JPEG"},  {".jpeg", "JPEG"}, {".JPG", "JPEG"},
        {".tif", "TIFF"}, {".tiff", "TIFF"}, {".xyz", nullptr}, {".BMP", nullptr},
    };
    for (const auto& [ending, kind] : endings) {
        SCOPED_TRACE(ending);
        Files files;
        for (const auto& [path, bytes] : CleanWorld()) {
            const size_t dot = path.rfind(".bmp");
            // Gives every picture of the clean world, animation frames included, the new ending
            // and leaves its bytes as they are, a BMP image. Other files keep their names.
            files[dot == std::string::npos ? path : path.substr(0, dot) + ending] = bytes;
        }
        // The codec record has to name the same ending, or the catalogue would find no pictures
        // and the report would be about missing types instead.
        Replace(files, "CORE/codecs.crc", ".bmp", ending);
        TempDir dir;
        const CheckResult r = RunCheck(WriteWorld(dir, files));
        if (kind == nullptr) {
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_TRUE(HasLine(r.out, std::string("GFX/ROCK") + ending +
                                           ":1: note: the file is a BMP image, though its name ends in " + ending +
                                           "; the engine reads it by its contents, so it loads, but save it again as "
                                           "a real " +
                                           kind + " image so that other programs open it too"))
                << r.out;
        }
    }
}

TEST(Checker, JsonAndCommandLine) {
    TempDir dir;
    Files files = CleanWorld();
    // The value holds quotation marks, which the JSON text must escape; the apostrophes around the
    // value in the message need no escape.
    Append(files, "GFX/ROCK.dll", {"worldFTileVELO", "\"fast\""});
    const std::string world = WriteWorld(dir, files);
    CheckResult r = RunCheck(world, "--json");
    // The text is compared whole, line breaks and blanks included, so the layout of the JSON is
    // fixed here as well as its contents.
    EXPECT_EQ(r.out,
              "[\n  {\"path\": \"GFX/ROCK.dll\", \"line\": 6, \"severity\": \"error\", \"message\": \"worldFTileVELO: "
              "'\\\"fast\\\"' is not a number; the engine reads 0\"}\n]\n");
    EXPECT_EQ(r.exitCode, 1);

    // Several findings: separated by commas; quotes, backslashes and control bytes escaped.
    files = CleanWorld();
    Replace(files, "CORE/ini.crc", "ANIM\\\r\n", "ANIMS\\\r\n");
    Append(files, "CORE/ini.crc", {"MULTI\x1fTASK", "5"});
    TempDir several;
    r = RunCheck(WriteWorld(several, files), "--json");
    EXPECT_EQ(
        r.out,
        "[\n  {\"path\": \"CORE/ini.crc\", \"line\": 12, \"severity\": \"error\", \"message\": \"ANIMSYSTEM names "
        "the folder 'ANIMS\\\\', which does not exist\"},\n  {\"path\": \"CORE/ini.crc\", \"line\": 23, "
        "\"severity\": \"error\", \"message\": \"unknown key 'MULTI\\u001fTASK'; the engine skips it and its value; "
        "did you mean 'MULTITASK'?\"},\n  {\"path\": \"GFX/BUG.dll\", \"line\": 4, \"severity\": \"error\", "
        "\"message\": \"there is no animation folder ANIMS\\\\BUG; write NOPE for a type without animation\"}\n]\n");
    EXPECT_EQ(r.exitCode, 1);

    r = RunCheck(world, "--help");
    // rfind with position 0 can match at the start only, so this asks whether the output begins
    // with the usage and leaves the rest open. As the error stream is dropped by default, it also
    // shows that the help goes to standard output.
    EXPECT_EQ(r.out.rfind("usage: tessara-check [--json] WORLD_FOLDER\n", 0), 0u) << r.out;
    EXPECT_EQ(r.exitCode, 0);
    // 2 means that the checker could not begin, because of its command line or its folder. That
    // keeps it apart from 1, which means that the world was examined and has errors.
    EXPECT_EQ(RunCheck(world, "--frobnicate").exitCode, 2);
    if (!g_OtherChecker) {
        // What is wrong with the command line goes to the error stream, before the usage.
        const std::string wrong[][3] = {
            {world, "--frobnicate", "tessara-check: unknown option --frobnicate\n"},
            {world, "'" + world + "'", "tessara-check: one world folder only\n"},
            {"", "--json", "tessara-check: no world folder given\n"},
        };
        for (const auto& [folder, options, message] : wrong) {
            SCOPED_TRACE(message);
            // The order of the redirections matters: the error stream is first joined to the pipe,
            // then standard output alone is sent away. The other way round both would be lost.
            r = RunCheck(folder, options, "2>&1 >/dev/null");
            EXPECT_EQ(r.out.rfind(message + "usage: tessara-check", 0), 0u) << r.out;
            EXPECT_EQ(r.exitCode, 2);
        }
        // Both streams are joined here and compared whole, so neither a report nor the usage may
        // come along when the folder cannot be entered.
        r = RunCheck(world + "nowhere/", "", "2>&1");
        EXPECT_EQ(r.out, "tessara-check: cannot enter " + world + "nowhere/\n");
        EXPECT_EQ(r.exitCode, 2);
    }
    TempDir empty;
    r = RunCheck(empty.path());
    EXPECT_EQ(r.out,
              "CORE/ini.crc:1: error: there is no configuration file CORE/ini.crc: give the world folder, the "
              "one that holds CORE\n");
    EXPECT_EQ(r.exitCode, 1);
}

}  // namespace
