// tessara-check on small worlds with one fault each: the exact "path:line: severity:
// message" line the author is shown, and the exit code. The demo world checks clean.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "headless.h"
#include "test_support.h"

namespace {

using Files = std::map<std::string, std::string>;

struct CheckResult {
    int exitCode = -1;
    std::string out;
};

CheckResult RunCheck(const std::string& folder, const std::string& options = "") {
    const char* dir = std::getenv("TESSARA_TEST_BINARY_DIR");
    const std::string command =
        std::string(dir ? dir : ".") + "/tools/tessara-check " + options + " '" + folder + "' 2>/dev/null";
    CheckResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A small world that checks clean: a rock, a bug that chirps, is animated and fires
// sparks, and a hidden spark to fire, in one level.
Files CleanWorld() {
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
    f["CORE/texts.crc"] = CrLfLines({"#ERROR_INIT_INIT", "CANNOT START"});
    f["GFX/ROCK.bmp"] = Bmp(8, 8);
    f["GFX/ROCK.dll"] = CrLfLines({"worldFTileTransparency", "255", "worldFTileCollision", "1"});
    f["GFX/BUG.bmp"] = Bmp(8, 8, 20, 200, 20);
    f["GFX/BUG.dll"] = CrLfLines({"worldFTileTransparency", "255", "animContainer", "BUG", "worldFTileSoundFile",
                                  "CHIRP", "useWeapon", "SPARK"});
    f["GFX/SPARK.bmp"] = Bmp(2, 2, 250, 250, 0);
    f["GFX/SPARK.dll"] = CrLfLines({"worldFTileIDString", "SPARK", "worldFTileHideOnStart", "1"});
    f["ANIM/BUG/DEFAULT/1.bmp"] = Bmp(8, 8, 20, 200, 20);
    f["ANIM/BUG/DEFAULT/2.bmp"] = Bmp(8, 8, 20, 160, 20);
    f["SOUND/CHIRP.wav"] = WavBytes({0, 1000, -1000, 0});
    f["LEVELS/LVL1.dll"] = CrLfLines({"0",
                                      "0",
                                      "TILE",
                                      "ROCK",
                                      "ROCK",
                                      "0",
                                      "0",
                                      "8",
                                      "8",
                                      "0",  // line 10
                                      "TILE",
                                      "BUG",
                                      "BUG",
                                      "16",
                                      "0",
                                      "8",
                                      "8",
                                      "0",  // lines 11-18
                                      "TILE",
                                      "SPARK",
                                      "SPARK",
                                      "0",
                                      "16",
                                      "2",
                                      "2",
                                      "0",  // lines 19-26
                                      "ENGINETILEINFOEND"});
    return f;
}

void Replace(Files& f, const std::string& file, const std::string& from, const std::string& to) {
    std::string& text = f[file];
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    text.replace(at, from.size(), to);
}

void Append(Files& f, const std::string& file, const std::vector<std::string>& lines) { f[file] += CrLfLines(lines); }

std::string WriteWorld(const TempDir& dir, const Files& files) {
    for (const auto& [path, bytes] : files) dir.write(path, bytes);
    return dir.path();
}

bool HasLine(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

struct Fault {
    const char* what;
    std::function<void(Files&)> make;
    const char* expected;
    int exitCode;
};

const Fault Faults[] = {
    // Configuration.
    {"key in the wrong case",
     [](Files& f) {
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
         Append(f, "CORE/ini.crc", {"MULTITASC", "5"});
     },
     "CORE/ini.crc:23: error: unknown key 'MULTITASC'; the engine skips it and its value; did you mean 'MULTITASK'?",
     1},
    {"value not a number",
     [](Files& f) {
         Append(f, "CORE/ini.crc", {"GRIDSIZE", "3x2"});
     },
     "CORE/ini.crc:24: error: GRIDSIZE: '3x2' is not a whole number; the engine reads 3", 1},
    {"value out of range",
     [](Files& f) {
         Append(f, "CORE/ini.crc", {"MULTITASK", "500"});
     },
     "CORE/ini.crc:24: warning: MULTITASK 500 is outside 0 to 127; the engine uses 127", 0},
    {"folder that does not exist", [](Files& f) { Replace(f, "CORE/ini.crc", "ANIM\\\r\n", "ANIMS\\\r\n"); },
     "CORE/ini.crc:12: error: ANIMSYSTEM names the folder 'ANIMS\\', which does not exist", 1},
    {"file that does not exist", [](Files& f) { Replace(f, "CORE/ini.crc", "CORE\\texts", "CORE\\text"); },
     "CORE/ini.crc:2: error: SYSTEMTEXT names 'CORE\\text.crc', which does not exist; paths are relative to the world "
     "folder",
     1},
    {"codecs written as plain pairs",
     [](Files& f) {
         f["CORE/codecs.crc"] = CrLfLines({"GFXCODEC", ".bmp", "SOUNDCODEC", ".wav"});
     },
     "CORE/codecs.crc:3: error: 'SOUNDCODEC' is not read as a key here: each record of the codecs file is four lines "
     "(key, an empty line, the value, an empty line)",
     1},
    // Catalogues and descriptors.
    {"image that does not decode",
     [](Files& f) {
         f["GFX/BROKEN.bmp"] = "not a picture";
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
    // Animation folders.
    {"missing direction", [](Files& f) { f["ANIM/BUG/LEFT/1.bmp"] = Bmp(8, 8); },
     "ANIM/BUG:1: warning: there are no frames for the direction RIGHT (a folder RIGHT with 1.bmp and on); the "
     "object keeps its last picture when it moves that way",
     0},
    {"gap in the frame numbers", [](Files& f) { f["ANIM/BUG/DEFAULT/4.bmp"] = Bmp(8, 8); },
     "ANIM/BUG/DEFAULT/3.bmp:1: warning: frame 3 is missing or does not load, while frame 4 exists; the animation "
     "holds the frame before it one step longer. Number the frames 1, 2, 3 without gaps",
     0},
    {"frame above MAXANIMFRAMES",
     [](Files& f) {
         for (const char* n : {"3", "4", "5"}) f[std::string("ANIM/BUG/DEFAULT/") + n + ".bmp"] = Bmp(8, 8);
     },
     "ANIM/BUG/DEFAULT/5.bmp:1: warning: frame 5 is above MAXANIMFRAMES (4) and is never shown; raise MAXANIMFRAMES "
     "in CORE/ini.crc",
     0},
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
     "LEVELS/LVL1.dll:26: warning: the file ends without the line ENGINETILEINFOEND; add it after the last record", 0},
    {"record short of a line", [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n", "ROCK\r\n"); },
     "LEVELS/LVL1.dll:3: error: this record has 7 lines instead of 8 ('TILE' at line 10 should start a record), so "
     "every record after it is read out of step",
     1},
    {"number that is not one", [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "BUG\r\n16\r\n", "BUG\r\n1G\r\n"); },
     "LEVELS/LVL1.dll:14: error: x: '1G' is not a number; the engine reads 1", 1},
    {"type name in the wrong case", [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "BUG\r\nBUG", "bug\r\nBUG"); },
     "LEVELS/LVL1.dll:12: error: no type is named 'bug'; the record is skipped; names are case-sensitive: write 'BUG'",
     1},
    {"layer out of range",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "0\r\nENGINETILEINFOEND", "9\r\nENGINETILEINFOEND"); },
     "LEVELS/LVL1.dll:26: warning: layer 9 is outside 0 to 8, so the object is never created", 1},
    {"more objects than MAXOBJECTS",
     [](Files& f) { Replace(f, "CORE/ini.crc", "MAXOBJECTS\r\n10", "MAXOBJECTS\r\n1"); },
     "LEVELS/LVL1.dll:19: error: the level holds more objects than MAXOBJECTS + 1 (2); this one and all after it are "
     "not created. Raise MAXOBJECTS in CORE/ini.crc",
     1},
    {"entry level missing", [](Files& f) { Replace(f, "CORE/ini.crc", "APPENTRY\r\n1", "APPENTRY\r\n2"); },
     "CORE/ini.crc:22: error: the entry level 2 has no level file LEVELS/LVL2.dll; the engine starts on an empty "
     "screen",
     1},
    {"fired type without a pool",
     [](Files& f) { Replace(f, "GFX/SPARK.dll", "worldFTileHideOnStart\r\n1", "worldFTileHideOnStart\r\n0"); },
     "LEVELS/LVL1.dll:11: error: 'BUG' fires 'SPARK', but this level has no hidden 'SPARK' objects to fire (the "
     "pool); add some whose type has worldFTileHideOnStart 1",
     1},
    // Notes.
    {"level larger than the screen, nothing scrolls",
     [](Files& f) { Replace(f, "LEVELS/LVL1.dll", "ROCK\r\nROCK\r\n0\r\n", "ROCK\r\nROCK\r\n100\r\n"); },
     "LEVELS/LVL1.dll:3: note: the level is larger than the screen: this object lies outside it, and nothing scrolls "
     "(no player object with DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen",
     0},
};

TEST(Checker, TheCleanWorldsGiveNothing) {
    TempDir dir;
    CheckResult r = RunCheck(WriteWorld(dir, CleanWorld()));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 0);

    const char* source = std::getenv("TESSARA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    r = RunCheck(std::string(source) + "/world");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(Checker, EachFaultIsShownAtItsLine) {
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.what);
        Files files = CleanWorld();
        fault.make(files);
        TempDir dir;
        const CheckResult r = RunCheck(WriteWorld(dir, files));
        EXPECT_TRUE(HasLine(r.out, fault.expected)) << r.out;
        EXPECT_EQ(r.exitCode, fault.exitCode) << r.out;
    }
}

// White is the transparent colour; a picture that is transparent by its alpha channel
// does not expect its white to vanish.
TEST(Checker, WhiteInAPictureWithAlphaIsNoted) {
    TempDir dir;
    Files files = CleanWorld();
    files["GFX/GHOST.dll"] = CrLfLines({"worldFTileTransparency", "255"});
    const std::string world = WriteWorld(dir, files);
    ASSERT_TRUE(SaveImage(world + "GFX/GHOST.png", 4, 4,
                          [](int x, int y) { return x == 2 && y == 1 ? 0xFFFFFFFFu : (x == 0 ? 0u : 0xFF3050A0u); }));
    ASSERT_EQ(std::rename((world + "GFX/GHOST.png").c_str(), (world + "GFX/GHOST.bmp").c_str()), 0);
    const CheckResult r = RunCheck(world);
    EXPECT_TRUE(HasLine(r.out,
                        "GFX/GHOST.bmp:1: note: 1 pure white pixel (the first at 2,1) will be transparent, as "
                        "pure white always is; paint them 254,254,254 where white should show"))
        << r.out;
    EXPECT_EQ(r.exitCode, 0);
}

TEST(Checker, JsonAndCommandLine) {
    TempDir dir;
    Files files = CleanWorld();
    Append(files, "GFX/ROCK.dll", {"worldFTileVELO", "\"fast\""});
    const std::string world = WriteWorld(dir, files);
    CheckResult r = RunCheck(world, "--json");
    EXPECT_EQ(r.out,
              "[\n  {\"path\": \"GFX/ROCK.dll\", \"line\": 6, \"severity\": \"error\", \"message\": \"worldFTileVELO: "
              "'\\\"fast\\\"' is not a number; the engine reads 0\"}\n]\n");
    EXPECT_EQ(r.exitCode, 1);

    EXPECT_EQ(RunCheck(world, "--help").exitCode, 0);
    EXPECT_EQ(RunCheck(world, "--frobnicate").exitCode, 2);
    TempDir empty;
    r = RunCheck(empty.path());
    EXPECT_EQ(r.out,
              "CORE/ini.crc:1: error: there is no configuration file CORE/ini.crc: give the world folder, the "
              "one that holds CORE\n");
    EXPECT_EQ(r.exitCode, 1);
}

}  // namespace
