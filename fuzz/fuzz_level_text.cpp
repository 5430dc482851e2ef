// The editor's hold on a level file: any bytes read into it come back the same, and the
// edits it makes (a field changed or emptied, a record added, one removed) give a file that reads
// back as the editor meant it, whatever the file held before. An edit either is refused
// and changes nothing, or leaves every other record reading as it did and the end line
// where it was: no edit writes over a line that starts the end or another record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "descriptor_text.h"
#include "level_edits.h"
#include "numbers.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

// What the engine makes of a record: its type and numbers. The end line's text names no
// type, as an empty type line does not.
using Reading = std::tuple<std::string, float, float, float, float, int32_t>;

Reading ReadingOf(const LevelRecord& r) {
    std::string type = FieldText(r, FieldType);
    if (type == "ENGINETILEINFOEND") type.clear();
    return {type,
            ReadDecimal(FieldText(r, FieldX)),
            ReadDecimal(FieldText(r, FieldY)),
            ReadDecimal(FieldText(r, FieldWidth)),
            ReadDecimal(FieldText(r, FieldHeight)),
            ReadInteger(FieldText(r, FieldLayer))};
}

bool Blank(const LevelRecord& r) {
    for (const LevelLine& line : r.lines)
        if (!line.text.empty()) return false;
    return true;
}

// The readings of the records before `record`, of `record` itself, and of the records
// after it that are not blank (blank ones make nothing, and a mend may leave them after
// the end line).
struct Readings {
    std::vector<Reading> before, after;
    Reading at;
};
Readings ReadingsAround(const LevelText& level, size_t record) {
    Readings r;
    for (size_t i = 0; i < level.records.size(); ++i) {
        if (i < record) r.before.push_back(ReadingOf(level.records[i]));
        if (i == record) r.at = ReadingOf(level.records[i]);
        if (i > record && !Blank(level.records[i])) r.after.push_back(ReadingOf(level.records[i]));
    }
    return r;
}

// Lines that read as the end line, wherever they are.
size_t EndLines(const std::string& bytes) {
    size_t count = 0, start = 0;
    for (size_t at = 0; at <= bytes.size(); ++at) {
        if (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n' && bytes[at] != '\0') continue;
        if (bytes.compare(start, at - start, "ENGINETILEINFOEND") == 0) ++count;
        start = at + 1;
    }
    return count;
}

// Sets a record's layer: refused and nothing changed, or only that layer reads otherwise.
void LayerChange(const std::string& bytes, size_t record) {
    LevelText level = ParseLevelText(bytes);
    if (record >= level.records.size()) return;
    const Readings was = ReadingsAround(level, record);
    if (!SetFieldText(level, record, FieldLayer, "4").empty()) {
        Require(LevelTextBytes(level) == bytes);
        return;
    }
    const std::string edited = LevelTextBytes(level);
    const LevelText again = ParseLevelText(edited);
    Require(record < again.records.size());
    const Readings is = ReadingsAround(again, record);
    Require(is.before == was.before && is.after == was.after);
    Reading expected = was.at;
    std::get<5>(expected) = 4;
    Require(is.at == expected);
    Require(EndLines(edited) == EndLines(bytes));
}

// Empties a record's unused line (the field panel's edit that brings a lone CR before it
// next to an empty line): refused and nothing changed, or every record reads as it did,
// and the text read again is the text edited.
void UnusedEmptied(const std::string& bytes, size_t record) {
    LevelText level = ParseLevelText(bytes);
    if (record >= level.records.size()) return;
    const Readings was = ReadingsAround(level, record);
    if (!SetFieldText(level, record, FieldUnused, "").empty()) {
        Require(LevelTextBytes(level) == bytes);
        return;
    }
    const std::string edited = LevelTextBytes(level);
    const LevelText again = ParseLevelText(edited);
    Require(LevelTextBytes(again) == edited && record < again.records.size());
    Require(FieldText(again.records[record], FieldUnused).empty());
    const Readings is = ReadingsAround(again, record);
    Require(is.before == was.before && is.at == was.at && is.after == was.after);
    Require(EndLines(edited) == EndLines(bytes));
}

// Removes a record: refused and nothing changed, or the others read as they did.
void Removal(const std::string& bytes, size_t record) {
    LevelText level = ParseLevelText(bytes);
    if (record >= level.records.size()) return;
    const Readings was = ReadingsAround(level, record);
    if (!RemoveLevelRecord(level, record).empty()) {
        Require(LevelTextBytes(level) == bytes);
        return;
    }
    const std::string edited = LevelTextBytes(level);
    const LevelText again = ParseLevelText(edited);
    std::vector<Reading> others;
    for (size_t i = 0; i < again.records.size(); ++i)
        if (i < record || !Blank(again.records[i])) others.push_back(ReadingOf(again.records[i]));
    std::vector<Reading> expected = was.before;
    expected.insert(expected.end(), was.after.begin(), was.after.end());
    Require(others == expected);
    Require(EndLines(edited) == EndLines(bytes));
}

// The same bytes as a type's descriptor: a key's value set (one the file has, and one it
// has not) is what the engine then reads for it, and every other key reads as before.
std::map<std::string, std::string> DescriptorReading(const std::string& bytes) {
    const std::vector<LevelLine> lines = CutLevelLines(bytes);
    std::map<std::string, std::string> values;
    for (size_t i = 0; i < lines.size(); i += 2) values[lines[i].text] = i + 1 < lines.size() ? lines[i + 1].text : "";
    return values;
}

void DescriptorValueSet(const std::string& bytes, const std::string& key) {
    DescriptorText text = ParseDescriptorText(bytes);
    Require(DescriptorTextBytes(text) == bytes);
    SetDescriptorValue(text, key, "7.5");
    const std::string edited = DescriptorTextBytes(text);
    std::map<std::string, std::string> expected = DescriptorReading(bytes);
    expected[key] = "7.5";
    Require(DescriptorReading(edited) == expected);
    std::string value;
    Require(DescriptorValue(ParseDescriptorText(edited), key, value) && value == "7.5");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<LevelLine> lines = CutLevelLines(bytes);
    if (!lines.empty()) DescriptorValueSet(bytes, lines.front().text);
    if (lines.size() > 2) DescriptorValueSet(bytes, lines[2].text);
    DescriptorValueSet(bytes, "worldFTileVELO");
    LevelText level = ParseLevelText(bytes);
    Require(LevelTextBytes(level) == bytes);

    // The first, a middle and the last record: a short record is most often the last.
    const size_t count = level.records.size();
    for (const size_t record : {size_t{0}, count / 2, count - 1}) {
        LayerChange(bytes, record);
        UnusedEmptied(bytes, record);
        Removal(bytes, record);
    }

    const size_t before = level.records.size();
    if (before > 0) (void)SetFieldText(level, 0, FieldX, "12");
    const size_t added = AddLevelRecord(level, "NEWTYPE", 1.5f, -2.0f, 16.0f, 24.0f, 3);
    const bool removed = before > 1 && RemoveLevelRecord(level, 0).empty();
    const size_t at = removed ? added - 1 : added;

    const std::string edited = LevelTextBytes(level);
    const LevelText again = ParseLevelText(edited);
    Require(LevelTextBytes(again) == edited);
    Require(again.records.size() == level.records.size());
    Require(at < again.records.size());
    const LevelRecord& r = again.records[at];
    Require(FieldText(r, FieldType) == "NEWTYPE");
    Require(FieldText(r, FieldX) == "1.5");
    Require(FieldText(r, FieldY) == "-2");
    Require(FieldText(r, FieldLayer) == "3");
    return 0;
}
