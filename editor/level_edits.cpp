// Changes to a level file's text: fields set, records added and removed, each keeping every
// line it does not change byte for byte and never writing into another record's lines.
#include "level_edits.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "content_report.h"
#include "numbers.h"

namespace {

const char* const EndMarker = LevelEndLine;
constexpr size_t RecordLines = LevelRecordLines;

// Text as one line: anything that would end the line early would shift every record
// after it, so it is left out.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0') out.push_back(c);
    return out;
}

// A line that is about to get another line after it needs an end of its own.
void EndLine(LevelLine& line, const std::string& newline) {
    if (line.end.empty()) line.end = newline;
}

// What the engine reads at line k of a record whose text there is `text`, written so that
// it reads the same: numbers as the number read, the type as read (the end line's text
// names no type, as an empty line does not), and the unused line as the type.
std::string EngineReading(const LevelRecord& record, size_t k, const std::string& text) {
    switch (static_cast<int32_t>(k)) {
    case FieldType: return text == EndMarker ? std::string() : text;
    case FieldUnused: return FieldText(record, FieldType);
    case FieldLayer: return std::to_string(ReadInteger(text));
    case FieldX:
    case FieldY:
    case FieldWidth:
    case FieldHeight: return LevelNumberText(ReadDecimal(text));
    default: return text;
    }
}

// A record cut short by the end of the file, filled up to eight lines with what the
// engine read past the end (""), so that whatever follows it starts a record of its own.
void FillRecord(LevelRecord& record, const std::string& newline) {
    if (record.lines.size() >= RecordLines) return;
    if (!record.lines.empty()) EndLine(record.lines.back(), newline);
    while (record.lines.size() < RecordLines)
        record.lines.push_back(LevelLine{EngineReading(record, record.lines.size(), ""), newline});
}

// Record r, short before the end line at its line k: its own lines are those before k.
// The lines from k on, as the engine read them into the record, are written in their
// place, so that the record reads as before; the end line is then read as the end, and
// what followed it (nothing the engine makes an object of) is kept after it, unread.
void MendBeforeEndLine(LevelText& level, size_t r, size_t k) {
    LevelRecord& record = level.records[r];
    std::string after;
    for (size_t j = k + 1; j < record.lines.size(); ++j) after += record.lines[j].text + record.lines[j].end;
    for (size_t i = r + 1; i < level.records.size(); ++i)
        for (const LevelLine& line : level.records[i].lines) after += line.text + line.end;
    if (level.ended) after += level.endLine.text + level.endLine.end;
    after += level.rest;

    const std::vector<LevelLine> read = record.lines;
    level.endLine = read[k];
    level.ended = true;
    level.rest = std::move(after);
    record.lines.resize(k);
    for (size_t j = k; j < RecordLines; ++j)
        record.lines.push_back(LevelLine{EngineReading(record, j, j < read.size() ? read[j].text : ""), level.newline});
    level.records.resize(r + 1);
}

// A lone CR end followed by an empty line ending in LF reads as one CR LF end: one line
// fewer, and every record after it out of step. Edits can bring the two together (an
// empty line added or set, a record taken out between them), so the CR then gets its LF
// here, which reads as the same one line end it was.
void KeepLinesApart(LevelText& level) {
    LevelLine* before = nullptr;
    auto next = [&before](LevelLine& line) {
        if (before && before->end == "\r" && line.text.empty() && !line.end.empty() && line.end[0] == '\n')
            before->end = "\r\n";
        before = &line;
    };
    for (LevelLine& line : level.header) next(line);
    for (LevelRecord& record : level.records)
        for (LevelLine& line : record.lines) next(line);
    if (level.ended) next(level.endLine);
}

// The marker the level's records start with: the first record's, unless that is empty
// or a number (then it cannot tell a record's start from its values).
std::string LevelMarker(const LevelText& level) {
    if (level.records.empty()) return "";
    const std::string& marker = level.records.front().lines.front().text;
    if (marker.find_first_not_of(" \t") == std::string::npos || IntegerProblem(marker).empty() ||
        DecimalProblem(marker).empty())
        return "";
    return marker;
}

// How many of a record's lines are its own: those before a line that starts something
// else, the end line or a record of the level's marker.
size_t OwnLines(const LevelRecord& record, const std::string& marker) {
    for (size_t k = 1; k < record.lines.size(); ++k)
        if (record.lines[k].text == EndMarker || (!marker.empty() && record.lines[k].text == marker)) return k;
    return record.lines.size();
}

bool Blank(const LevelRecord& record) {
    for (const LevelLine& line : record.lines)
        if (!line.text.empty()) return false;
    return true;
}

// Whether record r is short before the end line with nothing the engine makes an object
// of after it: then it can be given its missing lines and nothing else moves.
bool MendableBeforeEndLine(const LevelText& level, size_t r, size_t own) {
    if (own >= level.records[r].lines.size() || level.records[r].lines[own].text != EndMarker) return false;
    for (size_t i = r + 1; i < level.records.size(); ++i)
        if (!Blank(level.records[i])) return false;
    return true;
}

const char* const FieldNames[] = {"marker", "type", "note", "x", "y", "width", "height", "layer"};

}  // namespace

LevelText EmptyLevelText() {
    LevelText level;
    level.header = {LevelLine{"0", "\r\n"}, LevelLine{"0", "\r\n"}};
    level.ended = true;
    level.endLine = LevelLine{EndMarker, "\r\n"};
    level.newline = "\r\n";
    return level;
}

std::string RecordEditRefusal(const LevelText& level, size_t record) {
    if (record >= level.records.size()) return "not changed: there is no such record";
    const std::string marker = LevelMarker(level);
    // Walks the records up to this one: a record short of lines starts a run of records
    // read out of step, which ends where a record starts with the marker again.
    const size_t none = level.records.size();
    size_t first = none;  // the short record that began the run
    size_t firstOwn = 0;
    for (size_t i = 0; i <= record; ++i) {
        const LevelRecord& r = level.records[i];
        if (first != none && !marker.empty() && r.lines.front().text == marker) first = none;
        const size_t own = OwnLines(r, marker);
        if (first != none || own == r.lines.size()) continue;
        if (MendableBeforeEndLine(level, i, own)) {
            // It is mended when edited; only blank lines follow it, after the end line as
            // the author wrote it.
            if (i == record) return "";
            return "not changed: this record lies after the end line (line " + std::to_string(3 + 8 * i + own) + ")";
        }
        first = i;
        firstOwn = own;
    }
    if (first == none) return "";
    const LevelLine& taken = level.records[first].lines[firstOwn];
    const std::string at = std::to_string(3 + 8 * first), line = std::to_string(3 + 8 * first + firstOwn);
    const std::string field = FieldNames[firstOwn];
    if (taken.text == EndMarker)
        return "not changed: the end line (line " + line + ") is read as the " + field + " of the record at line " +
               at + ", and the lines after it as records; fix the file in a text editor";
    return "not changed: line " + line + " (" + taken.text + ") starts a record, yet is read as the " + field +
           " of the record at line " + at + "; fix the file in a text editor";
}

namespace {

// Gives a record that can be edited the lines it is short of.
void MendRecord(LevelText& level, size_t record) {
    LevelRecord& r = level.records[record];
    const size_t own = OwnLines(r, LevelMarker(level));
    if (own < r.lines.size()) {
        MendBeforeEndLine(level, record, own);
    } else {
        FillRecord(r, level.newline);
    }
}

}  // namespace

std::string SetFieldText(LevelText& level, size_t record, RecordField field, const std::string& text) {
    const size_t k = static_cast<size_t>(field);
    if (k >= RecordLines) return "not changed: there is no such field";
    std::string why = RecordEditRefusal(level, record);
    if (!why.empty()) return why;
    const size_t lines = level.records[record].lines.size();
    MendRecord(level, record);
    LevelRecord& r = level.records[record];
    r.lines[k].text = OneLine(text);
    if (r.lines.size() != lines || k == 0) {
        KeepLinesApart(level);
    } else if (k > 0 && r.lines[k - 1].end == "\r" && r.lines[k].text.empty() && !r.lines[k].end.empty() &&
               r.lines[k].end[0] == '\n') {
        // Only this line's text changed, so only it and the line before can have come
        // together: on a level of a hundred thousand objects the rest is not walked.
        r.lines[k - 1].end = "\r\n";
    }
    return "";
}

namespace {

// VALUE in fixed notation with DIGITS decimals, or the fewest that read back as the same
// float when DIGITS is negative.
std::string FixedText(float value, int digits) {
    char buffer[256];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    const auto end = digits < 0
                         ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                         : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return std::string(buffer, end.ptr);
#else
    // A C++ library without floating-point to_chars (the web build's): the nearest text
    // with a given number of decimals is what printf writes, and the first count whose
    // text reads back is the shortest, as to_chars gives it.
    if (digits >= 0) {
        std::snprintf(buffer, sizeof buffer, "%.*f", digits, static_cast<double>(value));
        return buffer;
    }
    for (int n = 0;; ++n) {
        std::snprintf(buffer, sizeof buffer, "%.*f", n, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value || n >= 149) return buffer;
    }
#endif
}

}  // namespace

std::string LevelNumberText(float value) {
    // The engine reads numbers with ReadDecimal, which knows no "nan" or "inf" and holds
    // at most the largest float.
    if (std::isnan(value)) value = 0.0f;
    if (std::isinf(value)) value = value > 0 ? FLT_MAX : -FLT_MAX;
    if (value == 0.0f) value = 0.0f;  // no "-0"
    // Fixed notation: whole numbers come without a point and no number needs an exponent.
    // The shortest such text reads back as the same float through strtof; ReadDecimal goes
    // through a double first, so the text is checked with it and, should that one extra
    // rounding ever land elsewhere, digits are added until it does not (the exact value,
    // at most 149 decimals, always reads back).
    std::string text = FixedText(value, -1);
    for (int digits = 1; ReadDecimal(text) != value && digits <= 149; ++digits) text = FixedText(value, digits);
    return text;
}

size_t AddLevelRecord(LevelText& level, const std::string& type, float x, float y, float width, float height,
                      int32_t layer) {
    const std::string& nl = level.newline;
    // A short header would make the engine take the record's first lines for the offsets.
    while (level.header.size() < 2) {
        if (!level.header.empty()) EndLine(level.header.back(), nl);
        level.header.push_back(LevelLine{"0", nl});
    }
    // Only a last record can be cut short, by the end of the file or (as the author wrote
    // it) by the end line. One short before the end line, with nothing but blank lines
    // after it, gets its missing lines, so the new record goes before the end line and the
    // blank lines stay after it. One of nothing but empty lines is the blank lines a file
    // may end with, which the engine skips: the new record takes its place rather than
    // turning them into a whole empty record. Any other is filled up so the new record is
    // read as a record of its own.
    size_t last = level.records.size();
    while (last > 0 && Blank(level.records[last - 1])) --last;
    if (last > 0 && OwnLines(level.records[last - 1], "") < level.records[last - 1].lines.size()) {
        MendBeforeEndLine(level, last - 1, OwnLines(level.records[last - 1], ""));
    } else if (!level.records.empty()) {
        if (level.records.back().lines.size() < RecordLines && Blank(level.records.back())) {
            level.records.pop_back();
        } else {
            FillRecord(level.records.back(), nl);
        }
    }
    EndLine(level.records.empty() ? level.header.back() : level.records.back().lines.back(), nl);

    std::string marker = level.records.empty() ? std::string() : FieldText(level.records.front(), FieldMarker);
    if (marker.empty()) marker = "TILE";
    const std::string name = OneLine(type);
    LevelRecord record;
    // The unused line repeats the type name, which keeps the file readable by eye.
    for (const std::string& text : {marker, name, name, LevelNumberText(x), LevelNumberText(y), LevelNumberText(width),
                                    LevelNumberText(height), std::to_string(layer)})
        record.lines.push_back(LevelLine{text, nl});
    level.records.push_back(std::move(record));
    KeepLinesApart(level);
    return level.records.size() - 1;
}

std::string RemoveLevelRecord(LevelText& level, size_t record) {
    std::string why = RecordEditRefusal(level, record);
    if (!why.empty()) return why;
    // A record short before the end line is first given its missing lines, so that only
    // its own lines go and the end line stays.
    if (OwnLines(level.records[record], LevelMarker(level)) < level.records[record].lines.size())
        MendRecord(level, record);
    level.records.erase(level.records.begin() + static_cast<std::ptrdiff_t>(record));
    KeepLinesApart(level);
    return "";
}
