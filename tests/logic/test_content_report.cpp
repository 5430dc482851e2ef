// What the level reader tells a listener about a level file, and which of it concerns the
// file's shape (a file still being written reads so); listening never changes what is
// loaded.
#include <ostream>
#include <utility>

#include "catalogue.h"
#include "content_report.h"
#include "level_load.h"
#include "test_content_fixtures.h"

namespace {

// Shared between Read, which empties it before a load, and the test, which looks at it afterwards;
// after two reads it holds what the second one told.
std::vector<ContentProblem> g_Heard;

void Hear(const ContentProblem& p) { g_Heard.push_back(p); }

// Keeps just the line and the shape flag of a problem, so a reworded message does not break a
// case. The wording appears in the failure output instead.
struct Told {
    int32_t line;
    bool structural;
    bool operator==(const Told&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a mismatch as {11, structural}
// instead of raw bytes.
void PrintTo(const Told& t, std::ostream* os) { *os << "{" << t.line << (t.structural ? ", structural}" : "}"); }

struct LevelCase {
    const char* what;
    std::string bytes;
    std::vector<Told> expected;  // every problem told, in the order told
    int32_t maxObjects = 20;
};

std::string Record(const std::string& type, const std::string& width = "8") {
    return CrLfLines({"TILE", type, "-", "0", "0", width, "8", "0"});
}

const std::string End = "ENGINETILEINFOEND\r\n";
const std::string Head = "0\r\n0\r\n";

struct LevelReport : ContentWorld {
    void SetUp() override {
        ContentWorld::SetUp();
        Type("A", {"worldFTileIDString", "MAPSTART"});
        Type("B", {"worldFTileTransparency", "255"});
        BuildTypeCatalogue();
    }
    // Takes the listener away even when a test stops before Read has done so; otherwise Hear would
    // go on collecting in later tests.
    void TearDown() override { InstallContentCollector(ContentCollector{}); }

    // Reads the level as the engine does; with `listening`, what the reader tells is kept.
    std::vector<std::pair<std::string, float>> Read(bool listening) {
        ContentCollector collector;
        collector.problem = Hear;
        InstallContentCollector(listening ? collector : ContentCollector{});
        g_Heard.clear();
        BuildLevelFromFile(LevelFileName(1));
        InstallContentCollector(ContentCollector{});
        std::vector<std::pair<std::string, float>> made;
        for (int32_t i = 0; i <= Level.LastObjectIndex; ++i) {
            made.emplace_back(World.Objects[static_cast<size_t>(i)].ObjectFile,
                              World.Objects[static_cast<size_t>(i)].Width);
        }
        return made;
    }
};

TEST_F(LevelReport, ShapeProblemsAreToldAsSuchAndListeningChangesNothing) {
    const std::string shortRecord = CrLfLines({"TILE", "B", "0", "0", "8", "8", "0"});  // no note line
    const LevelCase cases[] = {
        {"a clean level", Head + Record("A") + Record("B") + End, {}},
        {"an empty file", "", {{1, true}}},
        {"only empty lines", "\r\n\r\n\n", {{1, true}}},
        {"no header", Record("A") + Record("B") + End, {{1, true}}},
        {"a record a line short", Head + Record("A") + shortRecord + Record("B") + Record("B") + End, {{11, true}}},
        {"the last record a line short", Head + Record("A") + shortRecord + End, {{11, true}}},
        {"a record a line long",
         Head + Record("A") + CrLfLines({"TILE", "B", "-", "more", "0", "0", "8", "8", "0"}) + Record("B") + End,
         {{11, true}}},
        {"no end line", Head + Record("A") + Record("B"), {{18, true}}},
        // Not the file's shape: the file reads in step.
        {"a type that is not there", Head + Record("A") + Record("Z") + End, {{12, false}}},
        {"a number that is not one", Head + Record("A") + Record("B", "8px") + End, {{16, false}}},
        {"a negative width", Head + Record("A") + Record("B", "-8") + End, {{16, false}}},
        {"a byte-order mark", "\xEF\xBB\xBF" + Head + Record("A") + End, {{1, false}}},
        {"Latin-1 in a note",
         Head + Record("A") +
             CrLfLines({"TILE", "B",
                        "K\xC4"
                        "FER",
                        "0", "0", "8", "8", "0"}) +
             End,
         {{13, false}}},
        // Reading stops at a full table: the end line is not missing.
        {"more objects than the table holds", Head + Record("A") + Record("B") + Record("B") + End, {{19, false}}, 1},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit goes in before the arrays are sized, since their size follows from it.
        World.MAXOBJECTS = c.maxObjects;
        SizeWorldArrays();
        RawLevel(1, c.bytes);
        // The silent load comes first as the yardstick; the listening one comes second so that
        // g_Heard still holds its problems for the comparison below.
        const auto plain = Read(false);
        const auto heard = Read(true);
        EXPECT_EQ(heard, plain);
        std::vector<Told> told;
        std::string messages;
        for (const ContentProblem& p : g_Heard) {
            told.push_back({p.line, p.structural});
            messages += std::to_string(p.line) + ": " + p.message + "\n";
        }
        EXPECT_EQ(told, c.expected) << messages;
    }
}

}  // namespace
