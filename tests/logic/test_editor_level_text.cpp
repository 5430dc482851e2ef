// The editor's level files: cut into lines and grouped into records as the engine reads
// them, given back byte for byte, edited, and saved so that a save never costs the level.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <random>

#include "catalogue.h"
#include "content_report.h"
#include "edit_history.h"
#include "level_edits.h"
#include "level_file.h"
#include "level_load.h"
#include "numbers.h"
#include "pf_files.h"
#include "pf_testhooks.h"
#include "scale.h"
#include "test_content_fixtures.h"
#include "test_support.h"

namespace {

const std::string Nul(1, '\0');

// The level files of these tests are read by the engine in a world of three types, A, B
// and C, each its own identity.
struct EditedLevel : ContentWorld {
    void SetUp() override {
        ContentWorld::SetUp();
        for (const char* name : {"A", "B", "C"}) Type(name, {"worldFTileIDString", name});
        BuildTypeCatalogue();
    }
};

struct Made {
    std::string type;
    float x, y, width, height;
    bool operator==(const Made&) const = default;
};
void PrintTo(const Made& m, std::ostream* os) {
    *os << m.type << " " << m.x << "," << m.y << " " << m.width << "x" << m.height;
}

std::vector<std::pair<int32_t, int32_t>> g_Made;  // (line, index) of the objects the last load reported
void NoteMade(const std::string&, int32_t line, int32_t index) { g_Made.emplace_back(line, index); }

// The engine's own reader on the bytes: the objects it made, in index order, where the
// file put them, and the line each was reported at.
std::vector<Made> EngineObjects(const std::string& bytes, std::vector<int32_t>* lines = nullptr) {
    g_Made.clear();
    ContentCollector collector;
    collector.object = NoteMade;
    InstallContentCollector(collector);
    BuildLevelFromBytes("level.dll", bytes);
    InstallContentCollector(ContentCollector{});
    std::vector<Made> made;
    for (const auto& [line, i] : g_Made) {
        const WorldObject& o = World.Objects[static_cast<size_t>(i)];
        made.push_back({o.ObjectFile, o.MapX + Level.MatrixOffsetX, o.MapY + Level.MatrixOffsetY, o.Width, o.Height});
        if (lines) lines->push_back(line);
    }
    return made;
}

// A record's eight fields as the editor's text holds them.
using Group = std::vector<std::string>;
std::vector<Group> GroupsIn(const LevelText& level) {
    std::vector<Group> groups;
    for (const LevelRecord& record : level.records) {
        Group g;
        for (size_t k = 0; k < 8; ++k) g.push_back(FieldText(record, static_cast<RecordField>(k)));
        groups.push_back(g);
    }
    return groups;
}

// Where the engine places a record on the map, before the map-start shift.
Made Placed(const std::string& type, float x, float y, float width, float height) {
    const MapRect r = PlaceOnMap(x, y, width, height);
    return {type, r.x, r.y, r.width, r.height};
}

// The objects groups make by the level file's rules: layer by layer, in file order, a
// group whose type is a type, placed as the engine places it.
std::vector<Made> ObjectsOf(const std::vector<Group>& groups) {
    std::vector<Made> made;
    for (int32_t layer = 0; layer <= 8; ++layer)
        for (const Group& g : groups) {
            const std::string& type = g[1];
            if (ReadInteger(g[7]) != layer || (type != "A" && type != "B" && type != "C")) continue;
            made.push_back(Placed(type, ReadDecimal(g[3]), ReadDecimal(g[4]), ReadDecimal(g[5]), ReadDecimal(g[6])));
        }
    return made;
}

// The editor's text against the engine: the platform's line reader, which every other
// text file is read with, cuts the bytes into the same lines; and the engine's own level
// reader makes the objects the editor's records describe, each reported at the first line
// of its record.
void ExpectGroupedAsEngine(const LevelText& level, const std::string& bytes, const TempDir& dir) {
    std::vector<std::string> cut, platform;
    for (const LevelLine& line : CutLevelLines(bytes)) cut.push_back(line.text);
    const int32_t file = PfFileOpenRead(dir.write("level.dll", bytes));
    ASSERT_NE(file, 0);
    while (!PfFileEof(file)) platform.push_back(PfFileReadLine(file));
    PfFileClose(file);
    EXPECT_EQ(cut, platform) << "the level reader and the platform's line reader cut lines alike";

    std::vector<int32_t> lines;
    const std::vector<Made> made = EngineObjects(bytes, &lines);
    EXPECT_EQ(made, ObjectsOf(GroupsIn(level)));
    for (size_t i = 0; i < made.size() && i < lines.size(); ++i) {
        const size_t record = static_cast<size_t>((lines[i] - 3) / 8);
        EXPECT_EQ((lines[i] - 3) % 8, 0) << "object " << i << " reported at line " << lines[i];
        ASSERT_LT(record, level.records.size());
        EXPECT_EQ(FieldText(level.records[record], FieldType), made[i].type);
    }
}

std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
    std::string s;
    for (const std::string& line : lines) s += line + end;
    return s;
}

std::string Record(const std::string& type, const std::string& x, const std::string& end,
                   const std::string& marker = "TILE") {
    return Lines({marker, type, type, x, "0", "16", "16", "1"}, end);
}

TEST_F(EditedLevel, DemoLevelsRoundTripAndGroupAsTheEngine) {
    const char* source = std::getenv("TESSARA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string folder = std::string(source) + "/world/LEVELS/";
    const std::vector<std::string> names = PfListFolder(folder, "*.dll");
    ASSERT_GE(names.size(), 3u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string bytes;
        ASSERT_TRUE(PfReadWholeFile(folder + name, bytes));
        const LevelText level = ParseLevelText(bytes);
        EXPECT_EQ(LevelTextBytes(level), bytes);
        EXPECT_TRUE(level.ended);
        EXPECT_FALSE(level.records.empty());
        ExpectGroupedAsEngine(level, bytes, dir);
    }
}

TEST_F(EditedLevel, OddFilesRoundTripAndGroupAsTheEngine) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t records;
        bool ended;
        std::string newline;
    };
    const std::string end = "ENGINETILEINFOEND";
    const std::string two = Record("A", "1", "\r\n") + Record("B", "2", "\r\n");
    const Case cases[] = {
        {"CR LF", "0\r\n0\r\n" + two + end + "\r\n", 2, true, "\r\n"},
        {"LF", Lines({"0", "0"}, "\n") + Record("A", "1", "\n") + end + "\n", 1, true, "\n"},
        {"lone CR", Lines({"0", "0"}, "\r") + Record("A", "1", "\r") + end + "\r", 1, true, "\r"},
        {"CR then CR LF is an empty line", "0\r\r\n0\r\n" + two + end, 3, false, "\r"},
        {"NUL ends lines and is passed over for new lines", "0" + Nul + "0\n" + Record("A", "1", Nul) + end, 1, true,
         "\n"},
        {"mixed ends", "0\n0\r\n" + Record("A", "1", "\r") + end + Nul, 1, true, "\n"},
        {"no end line", "0\r\n0\r\n" + two, 2, false, "\r\n"},
        {"no final newline", "0\r\n0\r\n" + two + end, 2, true, "\r\n"},
        {"no end line, no final newline", "0\r\n0\r\n" + two + "TILE\r\nC\r\nC\r\n1\r\n2\r\n3\r\n4\r\n0", 3, false,
         "\r\n"},
        {"a blank line after the last record", "0\r\n0\r\n" + two + "\r\n", 3, false, "\r\n"},
        {"blank lines after the last record", "0\r\n0\r\n" + two + "\r\n\r\n\r\n", 3, false, "\r\n"},
        {"a record cut short", "0\r\n0\r\n" + two + "TILE\r\nC\r\nC\r\n5", 3, false, "\r\n"},
        {"text after the end line", "0\r\n0\r\n" + two + end + "\r\n" + two + "notes\n\r" + Nul, 2, true, "\r\n"},
        {"end line right after the header", "0\n0\n" + end + "\n", 0, true, "\n"},
        {"end text as a type name is no end", "0\n0\nTILE\n" + end + "\n" + end + "\n1\n2\n3\n4\n5\n" + end, 1, true,
         "\n"},
        {"end text with a blank or in other case is no end",
         "0\n0\n" + end + " \na\nb\nc\nd\ne\nf\ng\nenginetileinfoend\n", 2, false, "\n"},
        {"empty file", "", 0, false, "\r\n"},
        {"one header line", "12", 0, false, "\r\n"},
        {"header only", "0\r\n0\r\n", 0, false, "\r\n"},
        {"header only, no final newline", "3\n-4", 0, false, "\n"},
        {"only line ends", "\n\n\n\n\n\n\n\n\n\n\n", 2, false, "\n"},
        {"every byte",
         [] {
             std::string s;
             for (int c = 0; c < 256; ++c) s.push_back(static_cast<char>(c));
             return s + s;
         }(),
         1, false, "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelText level = ParseLevelText(c.bytes);
        EXPECT_EQ(LevelTextBytes(level), c.bytes);
        EXPECT_EQ(level.records.size(), c.records);
        EXPECT_EQ(level.ended, c.ended);
        EXPECT_EQ(level.newline, c.newline);
        ExpectGroupedAsEngine(level, c.bytes, dir);
    }
}

// Files made of the pieces that matter to the reader, in any order.
TEST_F(EditedLevel, RandomFilesRoundTripAndGroupAsTheEngine) {
    const std::string pieces[] = {"\r\n", "\n", "\r", Nul, "ENGINETILEINFOEND", "ENGINETILEINFOEND\r\n", "7", "TILE"};
    std::mt19937 random(20240611);
    for (int n = 0; n < 400; ++n) {
        std::string bytes;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) bytes += pieces[random() % std::size(pieces)];
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const LevelText level = ParseLevelText(bytes);
        ASSERT_EQ(LevelTextBytes(level), bytes);
        ExpectGroupedAsEngine(level, bytes, dir);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(LevelText, EmptyLevel) {
    const LevelText level = EmptyLevelText();
    EXPECT_EQ(LevelTextBytes(level), "0\r\n0\r\nENGINETILEINFOEND\r\n");
    EXPECT_TRUE(level.records.empty());
    EXPECT_EQ(level.newline, "\r\n");
}

TEST(LevelText, FieldChangeKeepsTheLineEnd) {
    LevelText level = ParseLevelText("0\n0\r\nM\nA\rA\n1\n2\n3\n4\n0\r\nENGINETILEINFOEND");
    SetFieldText(level, 0, FieldX, "15.5");
    SetFieldText(level, 0, FieldType, "B");
    SetFieldText(level, 0, FieldLayer, "3\r\n");  // what would end the line early is left out
    SetFieldText(level, 1, FieldX, "9");          // no such record
    EXPECT_EQ(LevelTextBytes(level), "0\n0\r\nM\nB\rA\n15.5\n2\n3\n4\n3\r\nENGINETILEINFOEND");
}

TEST_F(EditedLevel, FieldChangeFillsARecordCutShort) {
    LevelText level = ParseLevelText("0\n0\nM\nA\nA\n1\n2\n3\n4\n0\nM\nB");
    EXPECT_EQ(FieldText(level.records[1], FieldLayer), "");
    EXPECT_EQ(SetFieldText(level, 1, FieldLayer, "3"), "");
    const std::string bytes = LevelTextBytes(level);
    // The missing lines read as the engine read them past the end: numbers 0.
    EXPECT_EQ(bytes, "0\n0\nM\nA\nA\n1\n2\n3\n4\n0\nM\nB\nB\n0\n0\n0\n0\n3\n");
    ExpectGroupedAsEngine(ParseLevelText(bytes), bytes, dir);
}

TEST_F(EditedLevel, AddedRecordIsReadByTheEngineWhereItBelongs) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;  // the same new record in each
        size_t index;
    };
    const std::string end = "ENGINETILEINFOEND";
    // AddLevelRecord(level, "B", 12.5, -240, 16, 16, 2) with a marker and line end
    auto added = [](const std::string& marker, const std::string& nl) {
        return Lines({marker, "B", "B", "12.5", "-240", "16", "16", "2"}, nl);
    };
    const std::string a = Record("A", "1", "\n", "OBJ");
    const Case cases[] = {
        {"the empty level", LevelTextBytes(EmptyLevelText()), "0\r\n0\r\n" + added("TILE", "\r\n") + end + "\r\n", 0},
        {"LF, before the end line and what follows it", "0\n0\n" + a + end + "\nnotes\n",
         "0\n0\n" + a + added("OBJ", "\n") + end + "\nnotes\n", 1},
        {"CR", "0\r0\r" + end, "0\r0\r" + added("TILE", "\r") + end, 0},
        {"no end line, no final newline", "0\n0\n" + a.substr(0, a.size() - 1), "0\n0\n" + a + added("OBJ", "\n"), 1},
        {"a blank line after the last record gives way", "0\n0\n" + a + "\n", "0\n0\n" + a + added("OBJ", "\n"), 1},
        {"blank lines where the first record would be give way", "0\n0\n\n\n", "0\n0\n" + added("TILE", "\n"), 0},
        {"a record cut short is filled", "0\n0\n" + a + "OBJ\nC\nC\n5",
         "0\n0\n" + a + "OBJ\nC\nC\n5\n0\n0\n0\n0\n" + added("OBJ", "\n"), 2},
        {"a record short before the end line is mended, the new one goes before the end line",
         "0\n0\n" + a + "OBJ\nC\nC\n5\n" + end + "\n\nnotes",
         "0\n0\n" + a + "OBJ\nC\nC\n5\n0\n0\n0\n0\n" + added("OBJ", "\n") + end + "\n\nnotes", 2},
        {"empty file", "", "0\r\n0\r\n" + added("TILE", "\r\n"), 0},
        {"one header line", "7", "7\r\n0\r\n" + added("TILE", "\r\n"), 0},
        {"header without final newline", "7\n8", "7\n8\n" + added("TILE", "\n"), 0},
        {"an empty first marker", "0\n0\n\nA\nA\n1\n2\n3\n4\n0\n",
         "0\n0\n\nA\nA\n1\n2\n3\n4\n0\n" + added("TILE", "\n"), 1},
        // Filled with an empty LF line (no type), a line ending in a lone CR would read as
        // CR LF with it: it gets its LF, so the filling lines stay lines.
        {"a record cut short to its marker after a lone CR", "0\n0\n" + a + "OBJ\r",
         "0\n0\n" + a + "OBJ\r\n\n\n0\n0\n0\n0\n0\n" + added("OBJ", "\n"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelText level = ParseLevelText(c.before);
        EXPECT_EQ(AddLevelRecord(level, "B", 12.5f, -240.0f, 16.0f, 16.0f, 2), c.index);
        const std::string bytes = LevelTextBytes(level);
        EXPECT_EQ(bytes, c.after);
        // The engine makes the new record's object where the record says.
        const LevelText read = ParseLevelText(bytes);
        ASSERT_GT(read.records.size(), c.index);
        EXPECT_EQ(FieldText(read.records[c.index], FieldType), "B");
        EXPECT_EQ(ReadInteger(FieldText(read.records[c.index], FieldLayer)), 2);
        bool seen = false;
        for (const Made& m : EngineObjects(bytes)) seen = seen || m == Placed("B", 12.5f, -240.0f, 16.0f, 16.0f);
        EXPECT_TRUE(seen) << "the engine did not make the added object";
        ExpectGroupedAsEngine(read, bytes, dir);
    }
}

TEST(LevelText, RemovedRecordLeavesTheOthersInStep) {
    const std::string a = Record("A", "1", "\r\n"), b = Record("B", "2", "\r\n"), c = Record("C", "3", "\r\n");
    LevelText level = ParseLevelText("0\r\n0\r\n" + a + b + c.substr(0, c.size() - 2));
    RemoveLevelRecord(level, 1);
    RemoveLevelRecord(level, 7);  // no such record
    EXPECT_EQ(LevelTextBytes(level), "0\r\n0\r\n" + a + c.substr(0, c.size() - 2));
    RemoveLevelRecord(level, 1);
    EXPECT_EQ(LevelTextBytes(level), "0\r\n0\r\n" + a);
    RemoveLevelRecord(level, 0);
    EXPECT_EQ(LevelTextBytes(level), "0\r\n0\r\n");
    EXPECT_TRUE(level.records.empty());
}

// The fault an author met: the last record one line short, its layer changed, and the
// layer written over the end line. The record gets its missing line, as the engine read
// it, and the end line stays; the same for a move and a removal.
TEST(LevelText, ARecordShortBeforeTheEndLineGetsItsLineAndTheEndLineStays) {
    const std::string end = "ENGINETILEINFOEND\r\n";
    const std::string a = Record("A", "1", "\r\n");
    const std::string shortB = Lines({"TILE", "B", "B", "2", "0", "16", "16"}, "\r\n");
    const std::string before = "0\r\n0\r\n" + a + shortB + end;

    LevelText level = ParseLevelText(before);
    EXPECT_EQ(SetFieldText(level, 1, FieldLayer, "4"), "");
    EXPECT_EQ(LevelTextBytes(level), "0\r\n0\r\n" + a + shortB + "4\r\n" + end);

    level = ParseLevelText(before);
    EXPECT_EQ(SetFieldText(level, 1, FieldX, "40"), "");
    EXPECT_EQ(LevelTextBytes(level),
              "0\r\n0\r\n" + a + Lines({"TILE", "B", "B", "40", "0", "16", "16", "0"}, "\r\n") + end);

    level = ParseLevelText(before);
    EXPECT_EQ(RemoveLevelRecord(level, 1), "");
    EXPECT_EQ(LevelTextBytes(level), "0\r\n0\r\n" + a + end);
}

// Undo keeps the last thousand changes, and of those only the newest that fit in 64 MiB:
// the oldest go, as few as the limits need, and each undo gives back its own level and
// description.
TEST(EditHistory, TheOldestChangesGoAsFarAsTheLimitsNeedAndNoFurther) {
    EditHistory history;
    std::string description;
    LevelText level = ParseLevelText("0\r\n0\r\n" + Record("A", "1", "\r\n"));
    for (int32_t change = 1; change <= 1001; ++change) {
        const LevelText before = level;
        ASSERT_EQ(SetFieldText(level, 0, FieldX, std::to_string(change)), "");
        RememberBefore(history, before, "move " + std::to_string(change));
    }
    for (int32_t change = 1001; change >= 2; --change) {
        ASSERT_TRUE(UndoChange(history, level, description));
        EXPECT_EQ(description, "move " + std::to_string(change));
        EXPECT_EQ(FieldText(level.records[0], FieldX), std::to_string(change - 1));
    }
    EXPECT_FALSE(UndoChange(history, level, description));
    EXPECT_EQ(FieldText(level.records[0], FieldX), "1");

    // Three levels of 22 MiB are 2 MiB over the 64 kept: the oldest goes, the other two stay.
    history = EditHistory{};
    const auto large = [](char fill) {
        return "0\r\n0\r\nENGINETILEINFOEND\r\n" + std::string(size_t{22} << 20, fill);
    };
    for (const char fill : {'a', 'b', 'c'}) RememberBefore(history, ParseLevelText(large(fill)), {fill});
    for (const char fill : {'c', 'b'}) {
        ASSERT_TRUE(UndoChange(history, level, description));
        EXPECT_EQ(description, std::string{fill});
        EXPECT_TRUE(LevelTextBytes(level) == large(fill)) << "undo of " << fill << " gave another level";
    }
    EXPECT_FALSE(UndoChange(history, level, description));

    // A level larger than the whole limit: its change still can be undone, the one before not.
    history = EditHistory{};
    const std::string huge = "0\r\n0\r\nENGINETILEINFOEND\r\n" + std::string(size_t{65} << 20, 'h');
    RememberBefore(history, ParseLevelText(large('a')), "a");
    RememberBefore(history, ParseLevelText(huge), "huge");
    ASSERT_TRUE(UndoChange(history, level, description));
    EXPECT_EQ(description, "huge");
    EXPECT_TRUE(LevelTextBytes(level) == huge);
    EXPECT_FALSE(UndoChange(history, level, description));
}

// Every edit of the editor on files an author may have got wrong: it is refused and
// changes nothing, or the engine reads the saved file as the edit meant (the objects the
// engine made before, with the one change) and every line the edit did not change stays
// byte for byte, the end line and the lines of other records above all.

struct FileLine {
    std::string text, end;
};
// The file's lines as the engine's line reader cuts them.
std::vector<FileLine> FileLines(const std::string& bytes) {
    std::vector<FileLine> lines;
    for (size_t at = 0; at < bytes.size();) {
        const size_t stop = bytes.find_first_of(std::string("\r\n\0", 3), at);
        FileLine line{bytes.substr(at, stop == std::string::npos ? std::string::npos : stop - at), ""};
        if (stop != std::string::npos) line.end = bytes.compare(stop, 2, "\r\n") == 0 ? "\r\n" : bytes.substr(stop, 1);
        at = stop == std::string::npos ? bytes.size() : stop + line.end.size();
        lines.push_back(line);
    }
    return lines;
}

// The lines of a group that are the record's own: those before the end line or a line
// that starts the next record (the table's files all use the marker TILE).
size_t OwnLines(const Group& g) {
    for (size_t k = 1; k < 8; ++k)
        if (g[k] == "ENGINETILEINFOEND" || g[k] == "TILE") return k;
    return 8;
}

// Every line of `before` but those numbered in `changed` is in `after`, in order, with its
// text and its end (a last line without an end may have gained one).
void ExpectLinesKept(const std::string& before, const std::string& after, const std::vector<size_t>& changed) {
    const std::vector<FileLine> was = FileLines(before), is = FileLines(after);
    size_t next = 0;
    auto skip = [&] {
        while (next < was.size() && std::find(changed.begin(), changed.end(), next) != changed.end()) ++next;
    };
    skip();
    for (const FileLine& line : is) {
        if (next >= was.size()) break;
        const FileLine& kept = was[next];
        if (line.text == kept.text && (line.end == kept.end || kept.end.empty())) {
            ++next;
            skip();
        }
    }
    EXPECT_EQ(next, was.size()) << "line " << next + 1 << " '" << (next < was.size() ? was[next].text : "")
                                << "' is not kept";
}

TEST_F(EditedLevel, EveryEditOfAMalformedFileIsRefusedOrReadByTheEngineAsMeant) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<size_t> refused;  // the records no edit may touch
        std::string why;              // part of the reason given for the first of them
    };
    const std::string end = "ENGINETILEINFOEND";
    // A record of the types A, B or C; `lines` fewer than 8 leaves the last ones out.
    auto rec = [](const std::string& type, int x, int layer, const std::string& nl, size_t lines = 8) {
        const std::vector<std::string> all = {"TILE", type, type, std::to_string(x),
                                              "20",   "16", "8",  std::to_string(layer)};
        return Lines(std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(lines)), nl);
    };
    const std::string h = "0\r\n0\r\n";
    const std::string a = rec("A", 1, 2, "\r\n"), b = rec("B", 2, 1, "\r\n"), cc = rec("C", 3, 0, "\r\n");
    const Case cases[] = {
        {"a whole file", h + a + b + cc + end + "\r\n", {}, ""},
        {"the last record short before the end line", h + a + b + rec("C", 3, 0, "\r\n", 7) + end + "\r\n", {}, ""},
        {"the last record two lines short, blank lines after the end line",
         h + a + b + rec("C", 3, 0, "\r\n", 6) + end + "\r\n\r\n\r\n",
         {3},
         "this record lies after the end line (line 25)"},
        {"the last record short before the end line, records after it",
         h + a + rec("B", 2, 1, "\r\n", 7) + end + "\r\n" + cc,
         {1},
         "the end line (line 18) is read as the layer of the record at line 11"},
        {"a middle record short",
         h + a + rec("B", 2, 1, "\r\n", 7) + cc + rec("A", 4, 1, "\r\n") + end + "\r\n",
         {1, 2, 3},
         "line 18 (TILE) starts a record, yet is read as the layer of the record at line 11"},
        {"a blank line between records",
         h + a + "\r\n" + b + cc + end + "\r\n",
         {1, 2, 3},
         "line 12 (TILE) starts a record, yet is read as the type of the record at line 11"},
        {"step lost and found again: a record short, a later one long",
         h + a + rec("B", 2, 1, "\r\n", 7) + rec("C", 3, 0, "\r\n") + "extra\r\n" + rec("A", 4, 1, "\r\n") + end,
         {1, 2},
         "line 18 (TILE)"},
        {"no end line", h + a + b + cc, {}, ""},
        {"no end line, the last record cut short", h + a + b + rec("C", 3, 0, "\r\n", 5), {}, ""},
        {"no final newline", h + a + b + cc + end, {}, ""},
        {"no final newline, the last record cut short", h + a + b + "TILE\r\nC\r\nC\r\n3\r\n20\r\n16", {}, ""},
        {"CR line ends", "0\r0\r" + rec("A", 1, 2, "\r") + rec("B", 2, 1, "\r") + end + "\r", {}, ""},
        {"CR line ends, the last record short before the end line",
         "0\r0\r" + rec("A", 1, 2, "\r") + rec("B", 2, 1, "\r", 7) + end + "\r",
         {},
         ""},
        {"LF line ends, the last record short before an end line without newline",
         "0\n0\n" + rec("A", 1, 2, "\n") + rec("B", 2, 1, "\n", 7) + end,
         {},
         ""},
        {"a record cut to its marker before the end line", h + a + "TILE\r\n" + end + "\r\n", {}, ""},
        {"an empty file", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelText level = ParseLevelText(c.bytes);
        ExpectGroupedAsEngine(level, c.bytes, dir);
        const std::vector<Group> groups = GroupsIn(level);

        // Each edit: its name, the record it touches (or none), its lines of the record
        // that it may change, what it does to the text, and what it means to the groups.
        struct Edit {
            std::string name;
            std::vector<size_t> fields;  // empty: the record's own lines (a removal)
            std::function<std::string(LevelText&, size_t)> apply;
            std::function<void(std::vector<Group>&, size_t)> meant;
        };
        const Edit edits[] = {
            {"move",
             {FieldX, FieldY},
             [](LevelText& l, size_t r) {
                 const std::string why = SetFieldText(l, r, FieldX, "40");
                 return why.empty() ? SetFieldText(l, r, FieldY, "50") : why;
             },
             [](std::vector<Group>& g, size_t r) {
                 g[r][3] = "40";
                 g[r][4] = "50";
             }},
            {"layer",
             {FieldLayer},
             [](LevelText& l, size_t r) { return SetFieldText(l, r, FieldLayer, "4"); },
             [](std::vector<Group>& g, size_t r) { g[r][7] = "4"; }},
            {"remove",
             {},
             [](LevelText& l, size_t r) { return RemoveLevelRecord(l, r); },
             [](std::vector<Group>& g, size_t r) { g.erase(g.begin() + static_cast<std::ptrdiff_t>(r)); }},
        };
        for (size_t r = 0; r < level.records.size(); ++r) {
            const bool refused = std::find(c.refused.begin(), c.refused.end(), r) != c.refused.end();
            for (const Edit& edit : edits) {
                SCOPED_TRACE(edit.name + " of record " + std::to_string(r));
                LevelText edited = level;
                const std::string why = edit.apply(edited, r);
                const std::string bytes = LevelTextBytes(edited);
                if (refused) {
                    EXPECT_EQ(why.rfind("not changed: ", 0), 0u) << why;
                    if (r == c.refused.front()) {
                        EXPECT_NE(why.find(c.why), std::string::npos) << why;
                    }
                    EXPECT_EQ(bytes, c.bytes);
                    continue;
                }
                ASSERT_EQ(why, "");
                std::vector<Group> meant = groups;
                edit.meant(meant, r);
                EXPECT_EQ(EngineObjects(bytes), ObjectsOf(meant));
                std::vector<size_t> changed;
                const size_t own = OwnLines(groups[r]);
                for (size_t k = 0; k < own; ++k)
                    if (edit.fields.empty() ||
                        std::find(edit.fields.begin(), edit.fields.end(), k) != edit.fields.end())
                        changed.push_back(2 + 8 * r + k);
                ExpectLinesKept(c.bytes, bytes, changed);
            }
        }

        SCOPED_TRACE("add");
        LevelText added = level;
        AddLevelRecord(added, "B", 7.0f, 9.0f, 16.0f, 16.0f, 2);
        const std::string bytes = LevelTextBytes(added);
        std::vector<Group> meant = groups;
        meant.push_back({"TILE", "B", "B", "7", "9", "16", "16", "2"});
        EXPECT_EQ(EngineObjects(bytes), ObjectsOf(meant));
        ExpectLinesKept(c.bytes, bytes, {});
    }
}

TEST(LevelText, NumbersAreShortAndReadBackByTheEngine) {
    const std::pair<float, const char*> cases[] = {
        {352.0f, "352"},      {-240.0f, "-240"},           {12.5f, "12.5"},           {0.1f, "0.1"},
        {-0.0f, "0"},         {1.0f / 3.0f, "0.33333334"}, {16777216.0f, "16777216"}, {1e-6f, "0.000001"},
        {3e9f, "3000000000"}, {-7.75f, "-7.75"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(LevelNumberText(value), text) << value;
    // What the engine cannot read as such stays within what it can.
    EXPECT_EQ(LevelNumberText(std::numeric_limits<float>::quiet_NaN()), "0");
    EXPECT_EQ(ReadDecimal(LevelNumberText(std::numeric_limits<float>::infinity())), FLT_MAX);
    EXPECT_EQ(ReadDecimal(LevelNumberText(-std::numeric_limits<float>::infinity())), -FLT_MAX);

    // Floats of every size, read back through the engine's reader.
    std::mt19937 random(7);
    for (int n = 0; n < 200000; ++n) {
        const uint32_t bits = static_cast<uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = LevelNumberText(value);
        ASSERT_EQ(ReadDecimal(text), value) << text;
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        if (value == std::trunc(value)) {
            ASSERT_EQ(text.find('.'), std::string::npos) << text;
        }
    }
}

// The saves below are of the POSIX file system: its permission bits, umask, pipes and a
// process that ends mid-save. The Windows save has its own tests (tests/windows).
#if !defined(_WIN32)
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Saves in a fresh working folder, where levels are named as the engine names them.
struct LevelSave : ::testing::Test {
    TempDir dir;
    std::string previous = CurrentFolder();
    const std::string old = "0\r\n0\r\n" + Record("A", "1", "\r\n") + "ENGINETILEINFOEND\r\n";
    void SetUp() override { ASSERT_TRUE(PfSetWorkingFolder(dir.path())); }
    void TearDown() override { PfSetWorkingFolder(previous); }
    // Every name in a folder, hidden ones too: what a save left behind.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LevelSave, ReplacesTheFileKeepsTheOldOneAndItsPermissions) {
    const std::string path = dir.write("levels/lvl3.DLL", old);
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    LevelText level;
    ASSERT_TRUE(ReadLevelText("LEVELS\\LVL3.dll", level));
    EXPECT_EQ(LevelTextBytes(level), old);
    AddLevelRecord(level, "B", 5.0f, 6.0f, 7.0f, 8.0f, 0);
    const std::string edited = LevelTextBytes(level);

    EXPECT_EQ(SaveLevelText("LEVELS\\LVL3.dll", level), "");
    EXPECT_EQ(ReadWholeFile(path), edited);
    EXPECT_EQ(ModeOf(path), 0604u);
    EXPECT_EQ(LevelBackupPath("LEVELS\\LVL3.dll"), "levels/lvl3.DLL.bak");
    EXPECT_EQ(ReadWholeFile(dir.path() + "levels/lvl3.DLL.bak"), old);
    EXPECT_EQ(Names("levels"), (std::vector<std::string>{"lvl3.DLL", "lvl3.DLL.bak"}));

    // The next save keeps the bytes it replaces.
    RemoveLevelRecord(level, 0);
    EXPECT_EQ(SaveLevelText("LEVELS\\LVL3.dll", level), "");
    EXPECT_EQ(ReadWholeFile(path), LevelTextBytes(level));
    EXPECT_EQ(ReadWholeFile(dir.path() + "levels/lvl3.DLL.bak"), edited);
}

TEST_F(LevelSave, AMissingFileIsMadeInItsFolder) {
    dir.write("Levels/LVL0.dll", old);
    LevelText level;
    EXPECT_FALSE(ReadLevelText("LEVELS\\LVL9.dll", level));
    level = EmptyLevelText();
    EXPECT_EQ(SaveLevelText("LEVELS\\LVL9.dll", level), "");
    EXPECT_EQ(ReadWholeFile(dir.path() + "Levels/LVL9.dll"), LevelTextBytes(level));
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(ModeOf(dir.path() + "Levels/LVL9.dll"), 0666u & ~mask);
    EXPECT_EQ(Names("Levels"), (std::vector<std::string>{"LVL0.dll", "LVL9.dll"}));  // no backup of nothing

    const std::string reason = SaveLevelText("NOWHERE\\LVL1.dll", level);
    EXPECT_NE(reason.find("NOWHERE"), std::string::npos) << reason;
    EXPECT_NE(reason.find("does not exist"), std::string::npos) << reason;
    // The reason names the folder that is missing, whatever stands in its place.
    dir.write("FILE", "not a folder");
    for (const char* missing : {"NOWHERE", "X", "FILE"}) {
        const std::string path = std::string(missing) + "/LVL1.dll";
        EXPECT_EQ(SaveLevelText(path, level), "cannot save " + path + ": the folder " + missing + " does not exist");
    }
}

// A new file gets what the user's umask leaves of 0666, and the umask stays as it was.
TEST_F(LevelSave, ANewFileTakesTheUsersUmask) {
    dir.write("LEVELS/LVL0.dll", old);
    const mode_t given = umask(027);
    const std::string reason = SaveLevelText("LEVELS\\LVL5.dll", EmptyLevelText());
    const mode_t after = umask(given);
    EXPECT_EQ(reason, "");
    EXPECT_EQ(ModeOf(dir.path() + "LEVELS/LVL5.dll"), 0640u);
    EXPECT_EQ(after, 027u);
}

TEST_F(LevelSave, WhatIsNoRegularFileIsNeitherReadNorReplaced) {
    dir.write("LEVELS/LVL1.dll/inside", "x");
    ASSERT_EQ(mkfifo((dir.path() + "LEVELS/LVL2.dll").c_str(), 0644), 0);
    LevelText level;
    EXPECT_FALSE(ReadLevelText("LEVELS\\LVL1.dll", level));
    EXPECT_FALSE(ReadLevelText("LEVELS\\LVL2.dll", level));
    EXPECT_NE(SaveLevelText("LEVELS\\LVL1.dll", EmptyLevelText()), "");
    EXPECT_NE(SaveLevelText("LEVELS\\LVL2.dll", EmptyLevelText()), "");
    EXPECT_EQ(ReadWholeFile(dir.path() + "LEVELS/LVL1.dll/inside"), "x");
    EXPECT_EQ(Names("LEVELS"), (std::vector<std::string>{"LVL1.dll", "LVL2.dll"}));
}

TEST_F(LevelSave, AFailedSaveLeavesTheFileAndNoTemporaryFile) {
    const std::string path = dir.write("LEVELS/LVL1.dll", old);
    // A backup that cannot be made: a folder stands where it would go.
    dir.write("LEVELS/LVL1.dll.bak/inside", "x");
    LevelText level = ParseLevelText(old);
    AddLevelRecord(level, "B", 1.0f, 2.0f, 3.0f, 4.0f, 0);
    const std::string reason = SaveLevelText("LEVELS\\LVL1.dll", level);
    EXPECT_NE(reason.find("LEVELS/LVL1.dll.bak"), std::string::npos) << reason;
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(Names("LEVELS"), (std::vector<std::string>{"LVL1.dll", "LVL1.dll.bak"}));
}

// Root writes in any folder, so as root the save is made by a child that is the user
// nobody; the child sends the reason back through a pipe.
TEST_F(LevelSave, AReadOnlyFolderIsToldAndTheFileKept) {
    const std::string path = dir.write("LEVELS/LVL1.dll", old);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir.path() + "LEVELS").c_str(), 0555), 0);
    LevelText level = ParseLevelText(old);
    RemoveLevelRecord(level, 0);
    int reasonPipe[2];
    ASSERT_EQ(pipe(reasonPipe), 0);
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reasonPipe[0]);
        const uid_t nobody = 65534;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
        // A folder nobody cannot reach would be told as read-only too, for another reason.
        if (access(dir.path().c_str(), X_OK) != 0) _exit(2);
        const std::string reason = SaveLevelText("LEVELS\\LVL1.dll", level);
        const bool sent = write(reasonPipe[1], reason.data(), reason.size()) == static_cast<ssize_t>(reason.size());
        _exit(sent ? 0 : 1);
    }
    close(reasonPipe[1]);
    std::string reason;
    char buffer[256];
    for (ssize_t n; (n = read(reasonPipe[0], buffer, sizeof buffer)) > 0;)
        reason.append(buffer, static_cast<size_t>(n));
    close(reasonPipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod((dir.path() + "LEVELS").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no unprivileged user to save as";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(reason, "cannot save LEVELS/LVL1.dll: the folder LEVELS is read-only");
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(Names("LEVELS"), (std::vector<std::string>{"LVL1.dll"}));
}

TEST_F(LevelSave, AProgramEndedJustBeforeTheRenameLeavesTheOldFile) {
    const std::string path = dir.write("LEVELS/LVL2.dll", old);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    LevelText level;
    ASSERT_TRUE(ReadLevelText("LEVELS\\LVL2.dll", level));
    AddLevelRecord(level, "B", 1.0f, 2.0f, 3.0f, 4.0f, 0);
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PfSetReplaceHook([] { _exit(3); });
        _exit(SaveLevelText("LEVELS\\LVL2.dll", level).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(ModeOf(path), 0640u);
    // The backup was made whole before; the temporary file with the new bytes may be left
    // beside the level under a hidden name, which nothing reads.
    EXPECT_EQ(ReadWholeFile(path + ".bak"), old);
    const std::vector<std::string> left = Names("LEVELS");
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].rfind(".LVL2.dll.", 0), 0u) << left[0];
    EXPECT_EQ(left[0].size(), std::string(".LVL2.dll.XXXXXX").size()) << left[0];
    EXPECT_EQ(ReadWholeFile(dir.path() + "LEVELS/" + left[0]), LevelTextBytes(level));

    EXPECT_EQ(SaveLevelText("LEVELS\\LVL2.dll", level), "");
    EXPECT_EQ(ReadWholeFile(path), LevelTextBytes(level));
    EXPECT_EQ(ModeOf(path), 0640u);
}

#endif  // !_WIN32

}  // namespace
