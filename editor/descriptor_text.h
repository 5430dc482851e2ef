// A type's descriptor file as text, for the editor: its lines as the engine's line reader
// cuts them, every byte kept, and the value of a key changed where the engine reads it,
// every other line written back byte for byte.
#pragma once
#include <string>
#include <vector>

#include "level_records.h"

struct DescriptorText {
    std::vector<LevelLine> lines;  // key, value, key, value, ...
    std::string newline = "\r\n";  // the end for lines added to the file: its own
};

DescriptorText ParseDescriptorText(const std::string& bytes);
std::string DescriptorTextBytes(const DescriptorText& text);
// The value the engine takes for the key: the last pair's that has it (a key on the last
// line has the empty value). False when no pair has the key.
bool DescriptorValue(const DescriptorText& text, const std::string& key, std::string& value);
// Makes the engine read this value for the key: the value line of the last pair with the
// key is rewritten, or a pair is added at the end. Line ends in the value are left out.
void SetDescriptorValue(DescriptorText& text, const std::string& key, const std::string& value);
