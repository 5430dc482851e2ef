// The configuration, codecs and system-text files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads a text file as consecutive records of `size` lines until the end of the file
// (tested before each record); lines missing at the end read as empty text. Returns
// false when the file cannot be opened.
bool ReadLineRecords(const std::string& path, int32_t size, std::vector<std::vector<std::string>>& records);

void ReadConfiguration();
void ReadCodecs(const std::string& path);
void ApplyCodec(const std::string& key, const std::string& value);
// Applies one key/value pair of the configuration file; unknown keys do nothing.
void ApplyConfigurationPair(const std::string& key, const std::string& value);

// Fills ErrorTexts from the system-text file; a missing file ends the program.
void ReadSystemTexts();
