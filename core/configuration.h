// The configuration, codecs and system-text files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads a text file as consecutive records of `size` lines until the end of the file
// (tested before each record); lines missing at the end read as empty text. Returns
// false when the file cannot be opened. `lines`, when given, receives the number of lines
// the file really holds.
bool ReadLineRecords(const std::string& path, int32_t size, std::vector<std::vector<std::string>>& records,
                     int32_t* lines = nullptr);

void ReadConfiguration();
void ReadCodecs(const std::string& path);
// Stores a codec setting; other keys do nothing (and give false).
bool ApplyCodec(const std::string& key, const std::string& value);
// The keys each file knows, for a checker's closest-name advice.
const std::vector<std::string>& ConfigurationKeys();
const std::vector<std::string>& CodecKeys();
const std::vector<std::string>& SystemTextKeys();
// Applies one key/value pair of the configuration file; unknown keys do nothing (and
// give false).
bool ApplyConfigurationPair(const std::string& key, const std::string& value);

// Fills ErrorTexts from the system-text file; a missing file ends the program.
void ReadSystemTexts();
