// Engine core on the recording double: configuration and codecs files, system texts,
// the warning and fault logs, the frame node's 2D layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "configuration.h"
#include "double/pf_double.h"
#include "errors.h"
#include "frame.h"
#include "live_reload.h"
#include "loading_screen.h"
#include "main_loop.h"
#include "numbers.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"
#include "test_content_fixtures.h"
#include "test_support.h"

namespace {

// Stands in for the end of the process. Being thrown, it leaves the code under test at the point
// where the program would have ended, so nothing after that point runs, and EXPECT_THROW can tell
// that it was reached.
struct EndProgramCalled : std::runtime_error {
    EndProgramCalled() : std::runtime_error("EndProgram") {}
};
void ThrowInsteadOfEnding() { throw EndProgramCalled(); }

// StartRun and StartWorld set the globals back to their start values, in that order; tests that
// need a second clean start repeat the pair. The override is removed in TearDown so that it does
// not reach tests outside this fixture.
struct CoreFixture : InFreshFolder {
    void SetUp() override {
        InFreshFolder::SetUp();
        StartRun();
        StartWorld();
        EndProgramOverride = ThrowInsteadOfEnding;
    }
    void TearDown() override {
        EndProgramOverride = nullptr;
        InFreshFolder::TearDown();
    }
    // The bytes go to disk as given, so a case decides its own line ends.
    void WriteConfig(const std::string& bytes) { dir.write("CORE/ini.crc", bytes); }
};

// The check runs after the file has been read and looks at the globals, so the lambdas need no
// captures.
struct ConfigCase {
    const char* name;
    std::string file;
    std::function<void()> check;
};

TEST_F(CoreFixture, ConfigurationEdgeCases) {
    // The file is read as pairs, a key line and then a value line. An unknown key uses up its
    // value line as well, which keeps the pairs after it in step.
    const std::vector<ConfigCase> cases = {
        {"later pair wins", CrLfLines({"GFX", "a\\", "GFX", "b\\"}), [] { EXPECT_EQ(World.GFX, "b\\"); }},
        {"odd line count gives the last key an empty value", CrLfLines({"SIMCORE", "lv\\", "VERSION"}),
         [] {
             EXPECT_EQ(World.SIMCORE, "lv\\");
             EXPECT_EQ(World.VERSION, "");
         }},
        {"key in lower case is skipped with its value", CrLfLines({"gfx", "x\\", "SIMCORE", "s"}),
         [] {
             EXPECT_EQ(World.GFX, "");
             EXPECT_EQ(World.SIMCORE, "s");
         }},
        {"key with a trailing space is skipped", CrLfLines({"GFX ", "x\\"}), [] { EXPECT_EQ(World.GFX, ""); }},
        {"value keeps its spaces", CrLfLines({"GFX", " gfx\\ "}), [] { EXPECT_EQ(World.GFX, " gfx\\ "); }},
        {"MATRIXSIZE 1000 is capped", CrLfLines({"MATRIXSIZE", "1000"}), [] { EXPECT_EQ(World.MATRIXSIZE, 256); }},
        {"MATRIXSIZE 257 is capped", CrLfLines({"MATRIXSIZE", "257"}), [] { EXPECT_EQ(World.MATRIXSIZE, 256); }},
        {"MATRIXSIZE 256 is kept", CrLfLines({"MATRIXSIZE", "256"}), [] { EXPECT_EQ(World.MATRIXSIZE, 256); }},
        {"MATRIXSIZE 255 is kept", CrLfLines({"MATRIXSIZE", "255"}), [] { EXPECT_EQ(World.MATRIXSIZE, 255); }},
        {"MATRIXSIZE -3 is kept", CrLfLines({"MATRIXSIZE", "-3"}), [] { EXPECT_EQ(World.MATRIXSIZE, -3); }},
        {"MULTITASK 500", CrLfLines({"MULTITASK", "500"}),
         [] {
             // Two fields take the limited value because the delay is changed while running, as
             // the frame node test below shows, while the configured one records the setting.
             // Values are held between 0 and 127.
             EXPECT_EQ(World.MultitaskDelay, 127);
             EXPECT_EQ(World.MultitaskConfigured, 127);
         }},
        {"MULTITASK -5", CrLfLines({"MULTITASK", "-5"}),
         [] {
             EXPECT_EQ(World.MultitaskDelay, 0);
             EXPECT_EQ(World.MultitaskConfigured, 0);
         }},
        {"MULTITASK 127", CrLfLines({"MULTITASK", "127"}), [] { EXPECT_EQ(World.MultitaskDelay, 127); }},
        {"MULTITASK 128", CrLfLines({"MULTITASK", "128"}), [] { EXPECT_EQ(World.MultitaskDelay, 127); }},
        {"MULTITASK 1", CrLfLines({"MULTITASK", "1"}), [] { EXPECT_EQ(World.MultitaskDelay, 1); }},
        {"MULTITASK -1", CrLfLines({"MULTITASK", "-1"}), [] { EXPECT_EQ(World.MultitaskDelay, 0); }},
        {"MULTITASK 20", CrLfLines({"MULTITASK", "20"}),
         [] {
             EXPECT_EQ(World.MultitaskDelay, 20);
             EXPECT_EQ(World.MultitaskConfigured, 20);
         }},
        {"GRIDSIZE reads as an integer", CrLfLines({"GRIDSIZE", "32.7", "SOURCEWIDTH", "1024.5"}),
         [] {
             // The grid size is cut to 32 before it is stored in its float fields, while the
             // source width is read as a decimal and keeps its half.
             EXPECT_EQ(World.AreaWidth, 32.0f);
             EXPECT_EQ(World.AreaHeight, 32.0f);
             EXPECT_EQ(World.SOURCEWIDTH, 1024.5f);
         }},
        {"APPENTRY 3 sets the requested level", CrLfLines({"APPENTRY", "3"}),
         [] {
             EXPECT_EQ(World.APPENTRY, 3);
             EXPECT_EQ(World.RequestedLevel, 3);
         }},
        {"APPENTRY absent", CrLfLines({"GFX", "g\\"}),
         [] {
             EXPECT_EQ(World.APPENTRY, 0);
             EXPECT_EQ(World.RequestedLevel, 0);
         }},
        {"8-bit flags keep the low byte",
         CrLfLines({"PIP", "256", "USRSCROLL", "255", "APPSMOOTH", "200", "DYNAMICSCROLL", "257"}),
         [] {
             // The low byte is taken as a signed number: 256 becomes 0, 257 becomes 1, 255 becomes
             // -1 and 200 becomes 200 - 256 = -56.
             EXPECT_EQ(World.PIP, 0);
             EXPECT_EQ(World.DYNAMICSCROLL, 1);
             EXPECT_EQ(World.USRSCROLL, -1);
             EXPECT_EQ(World.APPSMOOTH, -56);
         }},
        {"LF, CR and NUL end lines too", std::string("GFX\nlf\\\rSIMCORE\rcr") + '\0' + "VERSION\r\nv1",
         [] {
             // CR LF has to count as one line end; read as two, it would put an empty line between
             // VERSION and v1 and spoil the pairing. The last line counts without a line end of
             // its own.
             EXPECT_EQ(World.GFX, "lf\\");
             EXPECT_EQ(World.SIMCORE, "cr");
             EXPECT_EQ(World.VERSION, "v1");
         }},
        {"blank line shifts the pairing", CrLfLines({"", "GFX", "x\\", "SIMCORE"}),
         [] {
             EXPECT_EQ(World.GFX, "");
             EXPECT_EQ(World.SIMCORE, "");
         }},
        {"malformed numbers read as 0 or their leading digits",
         CrLfLines({"MAXOBJECTS", "12abc", "MAXANIMFRAMES", "abc", "SOURCEHEIGHT", "x"}),
         [] {
             EXPECT_EQ(World.MAXOBJECTS, 12);
             EXPECT_EQ(World.MAXANIMFRAMES, 0);
             EXPECT_EQ(World.SOURCEHEIGHT, 0.0f);
         }},
        {"start values stay for absent keys", CrLfLines({"GFX", "g\\"}),
         [] {
             EXPECT_EQ(World.SOURCEWIDTH, 1.0f);
             EXPECT_EQ(World.SOURCEHEIGHT, 1.0f);
             EXPECT_EQ(World.AreaWidth, 0.0f);  // an earlier case read GRIDSIZE 32
             EXPECT_EQ(World.AreaHeight, 0.0f);
             EXPECT_EQ(World.VERSION, "VERSION INFO MISSING");
             EXPECT_EQ(World.ERRORPATH, Program.CorePath);
             EXPECT_EQ(World.WARNINGS, Program.CorePath);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh start a case that expects a key to be skipped would find the value an
        // earlier case had set.
        StartRun();
        StartWorld();
        WriteConfig(c.file);
        ReadConfiguration();
        c.check();
    }
}

TEST_F(CoreFixture, CodecsFileIsReadAsFourLineRecords) {
    // A record is the key, a line passed over, the value and another line passed over, so the
    // dashes are needed to keep the four-line step.
    std::string codecs = dir.write("codecs.txt", CrLfLines({"GFXCODEC", "-", ".png", "-", "SOUNDCODEC", "-", ".ogg",
                                                            "-", "MUSICCODEC", "-", ".mid", "-"}));
    WriteConfig(CrLfLines({"CODECS", codecs}));
    ReadConfiguration();
    EXPECT_EQ(World.GFXCODEC, ".png");
    EXPECT_EQ(World.SOUNDCODEC, ".ogg");
    EXPECT_EQ(World.MUSICCODEC, ".mid");

    // Written as plain pairs, the file is misread: the first key takes the second key
    // line as its value.
    StartRun();
    StartWorld();
    // The configuration file still names this path, so rewriting the codecs file alone is enough.
    // The third line, SOUNDCODEC, stands where the value is expected and is therefore not seen as
    // a key.
    WriteWholeFile(codecs, CrLfLines({"GFXCODEC", ".png", "SOUNDCODEC", ".ogg"}));
    ReadConfiguration();
    EXPECT_EQ(World.GFXCODEC, "SOUNDCODEC");
    EXPECT_EQ(World.SOUNDCODEC, "");

    // A missing codecs file is ignored.
    StartRun();
    StartWorld();
    WriteConfig(CrLfLines({"CODECS", dir.path() + "none.txt"}));
    ReadConfiguration();
    EXPECT_EQ(World.GFXCODEC, "");
}

// Before the system texts are read the box has no wording of its own: a built-in one names
// the file and the folder it was looked for in.
TEST_F(CoreFixture, MissingConfigurationShowsTheTwoBoxesNamingTheFile) {
    // The fixture's folder is fresh and no configuration was written, so the file is missing. The
    // program ends after both boxes have been shown, which is why two are recorded although the
    // call throws.
    EXPECT_THROW(ReadConfiguration(), EndProgramCalled);
    auto boxes = PfDoubleCalls("MessageBox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "TESSARA_CORE ERROR:\nCOULD NOT OPEN " + Program.CorePath + "ini.crc (LOOKED IN " +
                                 PfWorkingFolder() +
                                 "). START TESSARA IN THE WORLD FOLDER, THE ONE THAT HOLDS CORE/ini.crc, AND CHECK THE "
                                 "PATHS THAT CORE/ini.crc NAMES.");
    EXPECT_EQ(boxes[1].text, "TESSARA_CORE INFO\nSorry,Dear User: TESSARA has to quit, because of the error");
}

TEST_F(CoreFixture, MaxObjectsOutsideTheTablesIsRefusedWithAClearMessage) {
    const struct {
        // Both ends of the range are tried from each side: 0 and 1000000 are still accepted, -1
        // and 1000001 are not.
        const char* value;
        bool refused;
    } cases[] = {{"-1", true}, {"0", false}, {"1000000", false}, {"1000001", true}, {"99999999", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Empties the recording, so the number of boxes belongs to this one case.
        PfDoubleReset();
        StartRun();
        StartWorld();
        WriteConfig(CrLfLines({"MAXOBJECTS", c.value}));
        if (!c.refused) {
            EXPECT_NO_THROW(ReadConfiguration());
            EXPECT_EQ(World.MAXOBJECTS, std::stoi(c.value));
            EXPECT_EQ(PfDoubleCount("MessageBox"), 0u);
            continue;
        }
        EXPECT_THROW(ReadConfiguration(), EndProgramCalled);
        auto boxes = PfDoubleCalls("MessageBox");
        ASSERT_EQ(boxes.size(), 2u);
        // The message has to quote the refused value, so that the user can find it in the file;
        // the rest of the wording is left open.
        EXPECT_NE(boxes[0].text.find("MAXOBJECTS " + std::string(c.value)), std::string::npos) << boxes[0].text;
    }
}

TEST_F(CoreFixture, SystemTextsFillTheErrorTable) {
    std::string texts =
        dir.write("texts.txt", CrLfLines({"#ERROR_OPEN_WORLD_SCREEN", "first", "#ERROR_INIT_INIT", "init",
                                          "#UNKNOWN_KEY", "x", "#ERROR_OPEN_WORLD_SCREEN", "no screen"}));
    World.SYSTEMTEXT = texts;
    ReadSystemTexts();
    // A key stands for a fixed place in the table, 7 for the screen and 5 for the start-up text.
    // The later of two equal keys wins, and an unknown key is passed over together with its text.
    EXPECT_EQ(World.ErrorTexts[7], "no screen");
    EXPECT_EQ(World.ErrorTexts[5], "init");
    EXPECT_EQ(World.ErrorTexts[0], "");
    EXPECT_EQ(World.ErrorTexts.size(), 11u);

    EXPECT_THROW(SystemError(7), EndProgramCalled);
    auto boxes = PfDoubleCalls("MessageBox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "TESSARA_CORE ERROR:\nno screen");

    // A text the system texts gave is kept; without one the box names the missing file.
    World.SYSTEMTEXT = dir.path() + "missing.txt";
    PfDoubleReset();
    EXPECT_THROW(ReadSystemTexts(), EndProgramCalled);
    // A missing text file is reported through entry 5, which still holds the text read above. Once
    // that entry is emptied, the built-in wording has to step in.
    EXPECT_EQ(PfDoubleCalls("MessageBox")[0].text, "TESSARA_CORE ERROR:\ninit");
    World.ErrorTexts[5].clear();
    PfDoubleReset();
    EXPECT_THROW(ReadSystemTexts(), EndProgramCalled);
    EXPECT_NE(PfDoubleCalls("MessageBox")[0].text.find("COULD NOT OPEN " + dir.path() + "missing.txt (LOOKED IN "),
              std::string::npos);
}

TEST_F(CoreFixture, WarningBlocksAreAppendedWithCrLfAndTheDate) {
    // The log already has a line in it, so the comparison fails if a warning overwrites the file
    // instead of adding to it.
    World.WARNINGS = dir.path() + "warnings.log";
    WriteWholeFile(World.WARNINGS, "older run\r\n");
    // Single-digit parts show the padding to two places, as in 03,05 and 07:08:09; the second time
    // has two digits throughout.
    PfDoubleSetLocalTime({2024, 3, 5, 7, 8, 9});
    WriteWarning("COULD NOT FIND SOUND:a");
    PfDoubleSetLocalTime({2025, 12, 31, 23, 59, 58});
    WriteWarning("second");
    const std::string frame = "####### WARNING ######### WARNING ######## WARNING ########";
    std::string expected =
        "older run\r\n" +
        CrLfLines(
            {frame, "", "TESSARA WARNING:DATE:2024,03,05  TIME:07:08:09", "COULD NOT FIND SOUND:a", "", frame, ""}) +
        CrLfLines({frame, "", "TESSARA WARNING:DATE:2025,12,31  TIME:23:59:58", "second", "", frame, ""});
    EXPECT_EQ(ReadWholeFile(World.WARNINGS), expected);

    // Unset (the core folder itself) or unwritable: dropped silently, nothing written
    // anywhere and the earlier log untouched.
    const std::string log = World.WARNINGS;
    // This path is a folder and cannot be opened as a file. Writing x makes sure that the folder
    // exists, so the listing below can show that nothing else was put into it.
    World.WARNINGS = Program.CorePath;
    dir.write("CORE/x", "");
    WriteWarning("lost");
    World.WARNINGS = "";
    WriteWarning("lost");
    EXPECT_EQ(ReadWholeFile(log), expected);
    EXPECT_EQ(PfListFolder(Program.CorePath, "*"), (std::vector<std::string>{"x"}));
    // Lists the parent as well, in case a dropped warning ended up under a name made from an empty
    // or a folder path.
    EXPECT_EQ(PfListFolder(dir.path(), "*"), (std::vector<std::string>{"CORE", "warnings.log"}));
}

// A real fault inside a guarded pass reaches the fault handler, which writes the nine-line
// report and ends the program.
// The sanitizers would report the null write themselves; the fault must reach the handler.
__attribute__((no_sanitize("address", "undefined"), noinline)) static void FaultingPass() {
// FAULT_MARK takes the module name from this macro, so it has to be defined before the mark. The
// mark leaves the module and line that the handler later prints.
#define FAULT_MODULE "SGFXCORE"
    FAULT_MARK();
    // Volatile keeps the compiler from dropping a write whose result is not used; without it there
    // might be no fault at all.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
#undef FAULT_MODULE
}

// The handler is installed before the guarded call and taken away after it, so that a real crash
// in a later test is not reported through it. The end of the program shows as the exception coming
// out of the guard.
TEST_F(CoreFixture, FaultReportHasNineLinesNamingModuleAndLine) {
    World.ERRORPATH = dir.path() + "errors.log";
    WriteWholeFile(World.ERRORPATH, "earlier\r\n");
    PfFaultStart();
    PfFaultInstall(FaultHandler);
    EXPECT_THROW(PfFaultGuard(FaultingPass), EndProgramCalled);
    PfFaultShutdown();
    std::string log = ReadWholeFile(World.ERRORPATH);
    const std::string frame =
        "####### SORRY ######### SORRY ######## SORRY ######## SORRY ######## SORRY ###### SORRY ######";
    std::vector<std::string> lines;
    size_t start = 0;
    // Cuts at each CR LF. The start position reaches the end of the log just when the last line is
    // closed too, which the check after the loop uses.
    for (size_t p; (p = log.find("\r\n", start)) != std::string::npos; start = p + 2)
        lines.push_back(log.substr(start, p - start));
    EXPECT_EQ(start, log.size()) << "every line ends with CR LF";
    // One line that was there before and the nine of the report.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "earlier");
    EXPECT_EQ(lines[1], frame);
    EXPECT_EQ(lines[2], "");
    // This test sets no time of its own, so the date is the one the double gives by default.
    EXPECT_EQ(lines[3], "TESSARA ERROR HANDLER: ERROR DATE:2024,03,05  TIME:07:08:09");
    EXPECT_NE(lines[4].find("ACCESS VIOLATION"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5].rfind("Module:SGFXCORE AT LINE:", 0), 0u) << lines[5];
    // The fixed part before the number is 24 characters long. The number is merely checked to be
    // positive, because the marked line moves whenever this source is edited.
    EXPECT_GT(std::stoi(lines[5].substr(24)), 0);
    EXPECT_EQ(lines[6], "FATAL ERROR,CAN NOT CONTINUE TESSARA_CORE, PLEASE CONTACT DEVELOPER");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], frame);
    EXPECT_EQ(lines[9], "");
    // Unlike SystemError, the fault path writes its report without showing a box.
    EXPECT_EQ(PfDoubleCount("MessageBox"), 0u);
}

// Reading skips leading blanks, takes what fits the number and stops at the first other character;
// with nothing usable the result is 0. Numbers that are too large end at the limit of the type
// instead of wrapping round.
TEST(NumberReading, IntegerDecimalAndByteRules) {
    struct IntCase {
        const char* text;
        int32_t value;
    } ints[] = {{" \t-12x", -12},
                {"+7", 7},
                {"abc", 0},
                {"", 0},
                {"- 5", 0},
                {"99999999999", INT32_MAX},
                {"-99999999999", INT32_MIN},
                {"3.9", 3}};
    for (const auto& c : ints) EXPECT_EQ(ReadInteger(c.text), c.value) << c.text;
    // Words such as nan and inf and the hexadecimal form are not accepted as the C library would:
    // 0x10 stops after its 0. An exponent without digits is ignored, so 1e gives 1.
    struct DecCase {
        const char* text;
        float value;
    } decs[] = {{"1.5", 1.5f}, {" -2.25e1x", -22.5f}, {".5", 0.5f},
                {"5.", 5.0f},  {"x1", 0.0f},          {"nan", 0.0f},
                {"inf", 0.0f}, {"0x10", 0.0f},        {"1e999", 3.40282347e38f},
                {"1e", 1.0f}};
    for (const auto& c : decs) EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
    EXPECT_EQ(LowByte(256), 0);
    EXPECT_EQ(LowByte(255), -1);
    EXPECT_EQ(LowByte(265), 9);
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The loading screen
    // expectations follow the same rule.
    EXPECT_EQ(RoundToInt32(2.5), 2);
    EXPECT_EQ(RoundToInt32(3.5), 4);
    EXPECT_EQ(RoundToInt32(-2.5), -2);
    EXPECT_EQ(RoundToInt32(1e30), INT32_MAX);
    EXPECT_EQ(CeilToInt32(0.1), 1);
}

// The banner starts at a quarter of the screen: 200.5 and 150.5 become 200 and 150. The second
// line is placed from the unrounded height, 150.5 x 1.1 = 165.55, hence 166.
TEST_F(CoreFixture, OutputStageDrawsBannerAndBottomBar) {
    // Quarters of 802 x 602 end in .5: the banner's places round half to even.
    Program.ScreenWidth = 802;
    Program.ScreenHeight = 602;
    Program.DesktopWidth = 800;
    Program.DesktopHeight = 600;
    World.SIMCORE = "LEVELS\\";
    World.APPENTRY = 2;
    World.VERSION = "TESSARA 2.1 TEST";
    // A fixed seed makes the number of characters drawn repeatable.
    PfRandomSeed(1);
    OutputStage();
    auto texts = PfDoubleCalls("Text");
    // At most 501 random characters (code 0 draws none), then the version and the file.
    ASSERT_GE(texts.size(), 402u) << "most of the 501 draws give a character";
    ASSERT_LE(texts.size(), 503u);
    // Leaves out the last two texts, the version and the file. The sum on the left avoids
    // subtracting from an unsigned size.
    for (size_t k = 0; k + 2 < texts.size(); ++k) {
        ASSERT_EQ(texts[k].text.size(), 1u);
        EXPECT_GE(texts[k].a, 0);
        EXPECT_LE(texts[k].a, 802);
        EXPECT_GE(texts[k].b, 0);
        EXPECT_LE(texts[k].b, 602);
    }
    const auto& version = texts[texts.size() - 2];
    EXPECT_EQ(version.text, "TESSARA 2.1 TEST");
    EXPECT_EQ(version.a, 200);
    EXPECT_EQ(version.b, 150);
    EXPECT_EQ(texts.back().text, "MISSING CONNECTION TO LEVELS\\LVL2.dll");
    EXPECT_EQ(texts.back().a, 200);
    EXPECT_EQ(texts.back().b, 166);  // 150.5 x 1.1
    for (const auto& t : texts) EXPECT_EQ(t.rgb, PfRgb(0, 150, 0));
    auto boxes = PfDoubleCalls("Box");
    ASSERT_EQ(boxes.size(), 1u);
    // The bar follows the desktop size, not the screen size set above: 800 wide and 1 high, at 600
    // - 1 = 599.
    EXPECT_EQ(boxes[0].a, 0);
    EXPECT_EQ(boxes[0].b, 599);
    EXPECT_EQ(boxes[0].c, 800);
    EXPECT_EQ(boxes[0].d, 1);
    EXPECT_EQ(boxes[0].rgb, PfRgb(1, 1, 1));
    EXPECT_EQ(boxes[0].e, 1);

    // With two types loaded and the level file found, no banner.
    PfDoubleReset();
    // This is the last index, so 1 means two types.
    World.LastTypeIndex = 1;
    OutputStage();
    EXPECT_EQ(PfDoubleCount("Text"), 0u);
    EXPECT_EQ(PfDoubleCount("Box"), 1u);
    // A missing level file brings it back for good.
    World.LevelFileMissing = 1;
    OutputStage();
    EXPECT_GT(PfDoubleCount("Text"), 0u);
}

// Start-up in its order on the double: devices, the screen, then sprites are drawn
// without smoothing from here on, and the keyboard is read once before the first pass.
TEST_F(CoreFixture, StartUpRunsItsStepsInOrder) {
    WriteConfig(CrLfLines({"SYSTEMTEXT", "CORE\\texts.txt", "MAXOBJECTS", "10"}));
    dir.write("CORE/texts.txt", CrLfLines({"#ERROR_OPEN_WORLD_SCREEN", "NO SCREEN"}));
    StartUp();
    std::vector<std::string> ops;
    // Picks out the start calls and three others whose place among them matters. Filtering carries
    // its argument along, so the list shows that smoothing was switched off and not on.
    for (const auto& c : g_PfCalls)
        if (c.op.find("Start") != std::string::npos || c.op == "OpenScreen" || c.op == "Filtering" ||
            c.op == "KeyboardRead")
            ops.push_back(c.op == "Filtering" ? c.op + std::to_string(c.a) : c.op);
    EXPECT_EQ(ops,
              (std::vector<std::string>{"SystemStart", "SpritesStart", "Sprites3DStart", "KeyboardStart", "MouseStart",
                                        "JoystickStart", "SoundStart", "OpenScreen", "Filtering0", "KeyboardRead"}));
    EXPECT_NE(Program.ScreenOpened, 0);
    // Indexes run from 0 to MAXOBJECTS inclusive, so a limit of 10 needs eleven objects.
    EXPECT_EQ(World.Objects.size(), 11u);

    // The end: the screen closes, then the program ends through EndProgram.
    g_PfCalls.clear();
    EXPECT_THROW(ShutDown(), EndProgramCalled);
    ASSERT_EQ(PfDoubleCount("CloseScreen"), 1u);
}

// Runs without a StartUp before it, so the end does not depend on what was started. The screen
// goes first and the system last, with the 3D sprites ended before the sprites.
TEST_F(CoreFixture, PlatformEndsInItsFixedOrder) {
    ShutDownPlatform();
    std::vector<std::string> ops;
    for (const auto& c : g_PfCalls)
        if (c.op == "CloseScreen" || c.op.find("Shutdown") != std::string::npos) ops.push_back(c.op);
    EXPECT_EQ(ops,
              (std::vector<std::string>{"CloseScreen", "Sprites3DShutdown", "SoundShutdown", "MouseShutdown",
                                        "SpritesShutdown", "KeyboardShutdown", "JoystickShutdown", "SystemShutdown"}));
}

TEST_F(CoreFixture, FrameNodeFlipsThenSleepsTheDelay) {
    World.MultitaskDelay = 10;
    // Two types and a level file not marked as missing keep the banner away, so its texts play no
    // part in this frame.
    World.LastTypeIndex = 1;
    RunFrameNode();
    std::vector<std::string> ops;
    for (const auto& c : g_PfCalls)
        if (c.op == "BeginScene" || c.op == "EndScene" || c.op == "2DBegin" || c.op == "Flip" || c.op == "Sleep")
            ops.push_back(c.op + (c.op == "Sleep" || c.op == "Flip" ? std::to_string(c.a) : ""));
    // The 2D layer begins after the scene has ended, so it lies on top, and the sleep comes after
    // the flip, so the finished picture is not held back by it.
    EXPECT_EQ(ops, (std::vector<std::string>{"BeginScene", "EndScene", "2DBegin", "Flip1", "Sleep10"}));

    // On a machine up for an hour the rate check, due at 1000 ms after its start, comes
    // in the very first frame: one frame in that "second" lowers the delay at once.
    PfDoubleReset();
    StartRun();
    StartWorld();
    World.LastTypeIndex = 1;
    World.MultitaskDelay = 10;
    // 3600000 ms is far past the first check at 1000 ms, so the check falls into this frame and
    // the delay of 10 drops to 9 before the sleep.
    PfDoubleSetClock(3600000);
    RunFrameNode();
    ASSERT_EQ(PfDoubleCount("Sleep"), 1u);
    EXPECT_EQ(PfDoubleCalls("Sleep")[0].a, 9);
    PfDoubleReset();
    World.MultitaskDelay = 0;
    RunFrameNode();
    // A delay of 0 leaves the call out altogether instead of sleeping for 0 ms.
    EXPECT_EQ(PfDoubleCount("Sleep"), 0u);
}

// Only a frame that the next one draws over needs the picture kept after its flip: a
// world that clears every frame may be drawn straight into the window. A world with a
// stretched object does not clear, so from the loading frame after that object on the
// picture is kept; a watched world keeps it to show a halt over it.
TEST_F(CoreFixture, PictureIsKeptOnlyWhereTheNextFrameDrawsOverIt) {
    // Whether the picture is kept is part of the screen's state in the double, so a screen has to
    // be open before the first frame.
    ASSERT_NE(PfOpenScreen(640, 400, 32, "t"), 0);
    World.LastTypeIndex = 1;
    // Asks the double anew at each use, since both the loading frame and the frame node can change
    // the answer.
    auto kept = [] { return PfDoubleScreenState().pictureKept; };
    Level.ClearEachFrame = 1;
    RunFrameNode();
    EXPECT_FALSE(kept());
    Level.ClearEachFrame = 0;
    DrawLoadingFrame();
    EXPECT_TRUE(kept());
    // The normal frame must agree with the loading frame before it; switching back here would lose
    // the picture that a world without clearing draws over.
    RunFrameNode();
    EXPECT_TRUE(kept());
    Level.ClearEachFrame = 1;
    DrawLoadingFrame();
    EXPECT_FALSE(kept());
    // The world still clears every frame here, so watching alone is the reason for keeping the
    // picture. Once it stops, the next frame goes back to the rule for clearing.
    ASSERT_TRUE(LiveReloadStart());
    RunFrameNode();
    EXPECT_TRUE(kept());
    LiveReloadStop();
    RunFrameNode();
    EXPECT_FALSE(kept());
}

}  // namespace
