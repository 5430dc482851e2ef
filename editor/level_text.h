// A level file as the editor holds it: its text, line by line with each line's own end,
// grouped as the engine reads it. What the author did not change is written back byte
// for byte, so saving an unchanged level gives the same file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LevelLine {
    std::string text;
    std::string end;  // "\r\n", "\n", "\r", "\0" (one NUL), or "" for a last line without one
};

// One record of eight lines: marker, type name, unused, x, y, width, height, layer. Only a
// record cut short by the end of the file has fewer (the engine reads its missing lines as
// ""); a blank line at the end of a file without the end line is such a record. A record
// the author wrote short takes, as the engine reads it, the first lines of what follows:
// the end line or the next record (see RecordEditRefusal).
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
    bool ended = false;  // the end line "ENGINETILEINFOEND" was found where a marker was due
    LevelLine endLine;
    std::string rest;              // everything after the end line, which the engine never reads
    std::string newline = "\r\n";  // the end given to lines the editor adds: the file's own
};

// Reads bytes as the engine's level reader reads the file: two header lines, then records
// of eight lines until the end line or the end of the file. Record i is the engine's group
// i; the all-empty group the engine reads past the end of a file that holds no more than
// the header is no record, since no byte of the file belongs to it.
LevelText ParseLevelText(const std::string& bytes);
// The bytes of the file; ParseLevelText then LevelTextBytes gives back the same bytes.
std::string LevelTextBytes(const LevelText& level);
// A new level: offsets 0 and 0, no records, the end line, CR LF line ends.
LevelText EmptyLevelText();

// A record's field; "" for a line the record does not have.
std::string FieldText(const LevelRecord& record, RecordField field);
// Why an edit of a record would write into a line that is not its own, "" when it can be
// edited. A line after the marker that reads ENGINETILEINFOEND, or the marker the level's
// first record starts with, begins the end line or the next record: the engine reads it
// into this record only because the record is short of lines. A record short before the
// end line, with nothing but blank lines after it, can be mended (it gets its missing
// lines); any other such record, and every record after it until one starts with the
// marker again (they are read out of step), cannot. The reason names the lines to fix.
std::string RecordEditRefusal(const LevelText& level, size_t record);
// Changes one line's text and keeps its end; "" or, when the record cannot be edited (see
// RecordEditRefusal), why not, and nothing is changed. A record short of lines first gets
// them, each the text the engine read at its place or the number it read there, so that
// the engine reads the record as before and the end line stays one. Line ends in the text
// are left out: they would shift every later record.
std::string SetFieldText(LevelText& level, size_t record, RecordField field, const std::string& text);
// A number as the level file holds it: whole numbers without a point, others with the
// fewest digits that read back to the same float.
std::string LevelNumberText(float value);
// Appends a record (drawn above the others of its layer) and returns its index: marker as
// the first record's, else TILE; the unused line repeats the type name. A last record cut
// short by the end of the file or by the end line gets its missing lines first (the new
// record then goes before the end line), or, when all its lines are empty, is replaced by
// the new one.
size_t AddLevelRecord(LevelText& level, const std::string& type, float x, float y, float width, float height,
                      int32_t layer);
// Removes a record's own lines; "" or why not (see RecordEditRefusal), and nothing is
// changed. The end line stays, also when the record was short before it.
std::string RemoveLevelRecord(LevelText& level, size_t record);
