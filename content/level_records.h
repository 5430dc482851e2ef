// A level file read from its bytes, the one way the engine and the editor read one: cut
// into lines as the platform's line reader cuts them (at CR LF, LF, a lone CR or NUL) and
// grouped as the level load reads them (two header lines, then records of eight lines
// until the end line or the end of the file). Every byte is kept, each line with its own
// end, so that the editor writes back byte for byte what the author did not change.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* LevelEndLine = "ENGINETILEINFOEND";
constexpr size_t LevelRecordLines = 8;

struct LevelLine {
    std::string text;
    std::string end;  // "\r\n", "\n", "\r", "\0" (one NUL), or "" for a last line without one
};

// One record of eight lines: marker, type name, unused, x, y, width, height, layer. Only a
// record cut short by the end of the file has fewer (the load reads its missing lines as
// ""); a blank line at the end of a file without the end line is such a record. A record
// the author wrote short takes, as the load reads it, the first lines of what follows: the
// end line or the next record.
struct LevelRecord {
    std::vector<LevelLine> lines;
};

// The line of a record that holds each field.
enum RecordField : int32_t {
    FieldMarker = 0,
    FieldType = 1,
    FieldUnused = 2,
    FieldX = 3,
    FieldY = 4,
    FieldWidth = 5,
    FieldHeight = 6,
    FieldLayer = 7,
};

struct LevelText {
    std::vector<LevelLine> header;  // the world offset x and y; fewer when the file is shorter
    std::vector<LevelRecord> records;
    bool ended = false;  // the end line was found where a marker was due
    LevelLine endLine;
    std::string rest;              // everything after the end line, which the load never reads
    std::string newline = "\r\n";  // the end for lines added to the file: its own
};

// The file's lines, cut as the platform's line reader cuts them.
std::vector<LevelLine> CutLevelLines(const std::string& bytes);
// Record i is the load's group i. The group of empty lines the load reads past the end of
// a file that holds no more than its header is no record, since no byte of the file
// belongs to it (LevelGroups adds it back).
LevelText ParseLevelText(const std::string& bytes);
// The bytes of the text; ParseLevelText then LevelTextBytes gives back the same bytes.
std::string LevelTextBytes(const LevelText& level);
// A record's field; "" for a line the record does not have, as the load reads it.
std::string FieldText(const LevelRecord& record, RecordField field);

// The groups the load reads, in file order, each as its eight fields: the records, and for
// a file with neither a record nor the end line, the one group read past its end.
struct LevelGroups {
    std::vector<std::array<std::string, LevelRecordLines>> fields;
    // Whether the file is at its end once a group is read: true for the last group of a
    // file without the end line.
    bool lastAtEnd = false;
};
LevelGroups GroupsOf(const LevelText& level);
