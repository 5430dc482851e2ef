// The editor's changes to a level file's text (content/level_records.h: the text as the
// engine reads it). An edit never writes into a line that belongs to another record or to
// the end line; what the author did not change is written back byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "level_records.h"

// A new level: offsets 0 and 0, no records, the end line, CR LF line ends.
LevelText EmptyLevelText();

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
