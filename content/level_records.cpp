#define FAULT_MODULE "IO"
#include "level_records.h"

namespace {

// The line at `pos`, cut as PfFileReadLine cuts it: at CR LF, LF, a lone CR or NUL, or at
// the end of the bytes. Moves `pos` past the line and its end.
LevelLine ReadLine(const std::string& bytes, size_t& pos) {
    LevelLine line;
    const size_t start = pos;
    while (pos < bytes.size()) {
        const char c = bytes[pos];
        if (c == '\n' || c == '\0') {
            line.end.assign(1, c);
            break;
        }
        if (c == '\r') {
            line.end = (pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ? "\r\n" : "\r";
            break;
        }
        ++pos;
    }
    line.text = bytes.substr(start, pos - start);
    pos += line.end.size();
    return line;
}

}  // namespace

std::vector<LevelLine> CutLevelLines(const std::string& bytes) {
    std::vector<LevelLine> lines;
    for (size_t pos = 0; pos < bytes.size();) lines.push_back(ReadLine(bytes, pos));
    return lines;
}

LevelText ParseLevelText(const std::string& bytes) {
    LevelText level;
    // New lines take the file's own end. A NUL ends a line for the engine but is no line
    // end anyone writes on purpose, so it is passed over.
    for (size_t pos = 0; pos < bytes.size();) {
        const LevelLine line = ReadLine(bytes, pos);
        if (!line.end.empty() && line.end[0] != '\0') {
            level.newline = line.end;
            break;
        }
    }

    size_t pos = 0;
    while (level.header.size() < 2 && pos < bytes.size()) level.header.push_back(ReadLine(bytes, pos));
    // The load reads one more group whenever the file is not at its end after a group,
    // and always at least one: a group begun at the end of the file is only empty lines
    // read past it. Such a group has no bytes, so it is no record here; a group with at
    // least one line in the file is one, however short.
    while (pos < bytes.size()) {
        LevelLine marker = ReadLine(bytes, pos);
        if (marker.text == LevelEndLine) {
            level.ended = true;
            level.endLine = std::move(marker);
            level.rest = bytes.substr(pos);
            break;
        }
        LevelRecord record;
        record.lines.push_back(std::move(marker));
        while (record.lines.size() < LevelRecordLines && pos < bytes.size())
            record.lines.push_back(ReadLine(bytes, pos));
        level.records.push_back(std::move(record));
    }
    return level;
}

std::string LevelTextBytes(const LevelText& level) {
    std::string bytes;
    auto put = [&bytes](const LevelLine& line) { bytes += line.text + line.end; };
    for (const LevelLine& line : level.header) put(line);
    for (const LevelRecord& record : level.records)
        for (const LevelLine& line : record.lines) put(line);
    if (level.ended) put(level.endLine);
    bytes += level.rest;
    return bytes;
}

std::string FieldText(const LevelRecord& record, RecordField field) {
    const size_t k = static_cast<size_t>(field);
    return k < record.lines.size() ? record.lines[k].text : std::string();
}

LevelGroups GroupsOf(const LevelText& level) {
    LevelGroups groups;
    for (const LevelRecord& record : level.records) {
        std::array<std::string, LevelRecordLines> fields;
        for (size_t k = 0; k < LevelRecordLines; ++k) fields[k] = FieldText(record, static_cast<RecordField>(k));
        groups.fields.push_back(std::move(fields));
    }
    if (level.records.empty() && !level.ended) groups.fields.emplace_back();
    groups.lastAtEnd = !level.ended;
    return groups;
}
