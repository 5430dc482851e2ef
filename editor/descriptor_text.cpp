#include "descriptor_text.h"

namespace {

// The index of the last key line holding the key, or the number of lines for none. Keys
// are the lines at even indices: the engine reads the file as pairs from its first line.
size_t LastKey(const DescriptorText& text, const std::string& key) {
    size_t found = text.lines.size();
    for (size_t i = 0; i < text.lines.size(); i += 2)
        if (text.lines[i].text == key) found = i;
    return found;
}

std::string OneLine(const std::string& value) {
    std::string line;
    for (const char c : value)
        if (c != '\r' && c != '\n' && c != '\0') line += c;
    return line;
}

}  // namespace

DescriptorText ParseDescriptorText(const std::string& bytes) {
    DescriptorText text;
    text.lines = CutLevelLines(bytes);
    // New lines take the file's own end; a NUL ends a line but is no end anyone writes.
    for (const LevelLine& line : text.lines)
        if (!line.end.empty() && line.end[0] != '\0') {
            text.newline = line.end;
            break;
        }
    return text;
}

std::string DescriptorTextBytes(const DescriptorText& text) {
    std::string bytes;
    for (const LevelLine& line : text.lines) bytes += line.text + line.end;
    return bytes;
}

bool DescriptorValue(const DescriptorText& text, const std::string& key, std::string& value) {
    const size_t at = LastKey(text, key);
    if (at == text.lines.size()) return false;
    value = at + 1 < text.lines.size() ? text.lines[at + 1].text : "";
    return true;
}

void SetDescriptorValue(DescriptorText& text, const std::string& key, const std::string& value) {
    size_t at = LastKey(text, key);
    if (at == text.lines.size()) {
        // A last line without an end gets one first, or the new key would join it. A last
        // key without its value line pairs with the new key as its value: it gets its
        // empty value line, which it reads already.
        if (!text.lines.empty() && text.lines.back().end.empty()) text.lines.back().end = text.newline;
        if (text.lines.size() % 2 == 1) text.lines.push_back({"", text.newline});
        at = text.lines.size();
        text.lines.push_back({OneLine(key), text.newline});
    }
    if (at + 1 == text.lines.size()) {
        if (text.lines[at].end.empty()) text.lines[at].end = text.newline;
        text.lines.push_back({"", text.newline});
    }
    LevelLine& line = text.lines[at + 1];
    line.text = OneLine(value);
    // A lone CR before an empty line that ends in LF would read as one CR LF end, the lines
    // after it out of step: the CR gets its LF, which reads as the same one end.
    LevelLine& keyLine = text.lines[at];
    if (keyLine.end == "\r" && line.text.empty() && !line.end.empty() && line.end[0] == '\n') keyLine.end = "\r\n";
}
