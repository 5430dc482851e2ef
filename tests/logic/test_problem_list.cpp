// The problem list an author sees while working on a world (live reload, the editor): how
// each problem names its file and line, what is kept and counted, and in which order.
#include <gtest/gtest.h>
#include <unistd.h>

#include "double/pf_double.h"
#include "pf_files.h"
#include "problem_list.h"
#include "state.h"
#include "test_content_fixtures.h"
#include "test_support.h"

namespace {

ContentProblem Problem(const std::string& path, int32_t line, const std::string& message,
                       Severity severity = Severity::Warning) {
    ContentProblem p;
    p.path = path;
    p.line = line;
    p.severity = severity;
    p.message = message;
    return p;
}

// The texts drawn, each with where it stands.
std::vector<std::string> TextsAt() {
    std::vector<std::string> texts;
    for (const PfCall& call : g_PfCalls)
        if (call.op == "Text")
            texts.push_back(call.text + " at " + std::to_string(call.a) + "," + std::to_string(call.b));
    return texts;
}

struct ProblemListTest : InFreshFolder {
    void SetUp() override {
        InFreshFolder::SetUp();
        dir.write("GFX/ROCK.dll", "");
        StartCollectingProblems();
        StartProblemList(ProblemList::World);
    }
    void TearDown() override {
        StopCollectingProblems();
        InFreshFolder::TearDown();
    }
};

// The path as the author knows it, relative to the world folder with the system's
// separator between names, and the line when there is one.
TEST_F(ProblemListTest, EachProblemNamesItsFileAsTheAuthorKnowsIt) {
    struct Case {
        std::string path;
        int32_t line;
        std::string shown;
    };
    const Case cases[] = {
        {"LEVELS/LVL1.dll", 7, "LEVELS/LVL1.dll:7: m"},
        {"LEVELS/LVL1.dll", 1, "LEVELS/LVL1.dll:1: m"},
        {"LEVELS/LVL1.dll", 0, "LEVELS/LVL1.dll: m"},  // the whole file
        {"LEVELS\\LVL1.dll", 2, "LEVELS/LVL1.dll:2: m"},
        {"gfx\\rock.dll", 3, "GFX/ROCK.dll:3: m"},  // found as the engine finds it
        {".\\GFX\\ROCK.dll", 4, "GFX/ROCK.dll:4: m"},
        {"././CORE/ini.crc", 5, "CORE/ini.crc:5: m"},
        {PfWorkingFolder() + "GFX/ROCK.dll", 6, "GFX/ROCK.dll:6: m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ProblemText(Problem(c.path, c.line, "m")), Native(c.shown));
    }
}

TEST_F(ProblemListTest, EveryProblemIsCountedAndTheFirst200AreListed) {
    EXPECT_TRUE(ProblemLines(80).empty());
    ReportContent("GFX/ROCK.dll", 1, Severity::Note, "a note is no problem");
    EXPECT_TRUE(ProblemLines(80).empty());
    ReportContent("GFX/ROCK.dll", 1, Severity::Warning, "first");
    EXPECT_EQ(ProblemLines(80),
              (std::vector<std::string>{"1 problem in the files just read:", Native("GFX/ROCK.dll:1: first")}));

    for (int32_t line = 2; line <= 250; ++line) CollectProblem(Problem("CORE/ini.crc", line, "more"));
    std::vector<std::string> lines = ProblemLines(80);
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_EQ(lines[0], "250 problems in the files just read:");
    EXPECT_EQ(lines[200], Native("CORE/ini.crc:200: more"));
    EXPECT_EQ(ProblemCount(), 250u);

    // The level's list comes after the world's, and starting it again empties it alone.
    StartProblemList(ProblemList::Level);
    CollectProblem(Problem("LEVELS/LVL1.dll", 3, "level"));
    lines = ProblemLines(80);
    EXPECT_EQ(lines[0], "251 problems in the files just read:");
    EXPECT_EQ(lines.back(), Native("LEVELS/LVL1.dll:3: level"));
    StartProblemList(ProblemList::Level);
    EXPECT_EQ(ProblemCount(), 250u);
    StartProblemList(ProblemList::World);
    EXPECT_TRUE(ProblemLines(80).empty());
}

// A halt names the first error of the world's own files: not a warning, and not the level's.
TEST_F(ProblemListTest, TheFirstWorldErrorIsTheFirstErrorOfTheWorldsFiles) {
    EXPECT_EQ(FirstWorldError(), nullptr);
    CollectProblem(Problem("CORE/ini.crc", 1, "warning"));
    StartProblemList(ProblemList::Level);
    CollectProblem(Problem("LEVELS/LVL1.dll", 1, "level error", Severity::Error));
    EXPECT_EQ(FirstWorldError(), nullptr);
    StartProblemList(ProblemList::World);
    CollectProblem(Problem("CORE/ini.crc", 2, "first error", Severity::Error));
    CollectProblem(Problem("CORE/ini.crc", 3, "second error", Severity::Error));
    ASSERT_NE(FirstWorldError(), nullptr);
    EXPECT_EQ(FirstWorldError()->message, "first error");
}

// The double's text is 16 pixels high and 10 wide; the panel keeps a margin of half a line
// on each side of the box and of the text, and holds at least 20 characters.
TEST_F(ProblemListTest, ThePanelHoldsWhatItsWidthHolds) {
    EXPECT_EQ(PanelColumns(1024), 99u);
    EXPECT_EQ(PanelColumns(243), 21u);
    EXPECT_EQ(PanelColumns(242), 21u);
    EXPECT_EQ(PanelColumns(241), 20u);
    EXPECT_EQ(PanelColumns(100), 20u);

    // The box, filled and outlined, keeps the same margin on the right as on the left.
    g_PfCalls.clear();
    DrawProblemPanel({"one", "two"}, 1024, false);
    std::vector<PfCall> boxes;
    for (const PfCall& call : g_PfCalls)
        if (call.op == "Box") boxes.push_back(call);
    ASSERT_EQ(boxes.size(), 2u);
    for (const PfCall& box : boxes) {
        EXPECT_EQ(box.a, 8);
        EXPECT_EQ(box.c, 1024 - 16);
        EXPECT_EQ(box.d, 2 * 16 + 16);
    }
    // Each line below the last, inside the text's margin.
    EXPECT_EQ(TextsAt(), (std::vector<std::string>{"one at 16,16", "two at 16,32"}));
}

// A screen that holds three lines shows two of six and counts the rest in the third.
TEST_F(ProblemListTest, WhatTheScreenCannotHoldIsCounted) {
    const float oldHeight = Program.DesktopHeight;
    Program.DesktopHeight = 80;  // the margins and three lines
    g_PfCalls.clear();
    DrawProblemPanel({"1", "2", "3", "4", "5", "6"}, 1024, false);
    Program.DesktopHeight = oldHeight;
    EXPECT_EQ(TextsAt(), (std::vector<std::string>{"1 at 16,16", "2 at 16,32",
                                                   "... 4 more lines; tessara-check lists every problem at 16,48"}));
}

// Stopped, nothing more is kept; started again, the reports go to the world's list,
// whichever list was started last.
TEST_F(ProblemListTest, StartedAgainTheWorldsListTakesTheReports) {
    StartProblemList(ProblemList::Level);
    ReportContent("LEVELS/LVL1.dll", 1, Severity::Error, "level");
    StopCollectingProblems();
    EXPECT_EQ(ProblemCount(), 0u);
    ReportContent("GFX/ROCK.dll", 1, Severity::Error, "unheard");
    EXPECT_EQ(ProblemCount(), 0u);
    StartCollectingProblems();
    ReportContent("GFX/ROCK.dll", 2, Severity::Error, "heard");
    ASSERT_NE(FirstWorldError(), nullptr);
    EXPECT_EQ(FirstWorldError()->message, "heard");
    EXPECT_EQ(ProblemCount(), 1u);
}

}  // namespace
