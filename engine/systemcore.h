// Configuration, codecs and system-text files, the error path, the warning and fault
// logs, and the number reading shared by every text file of the engine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- Number reading, as every content file uses it ----
// Integer: blanks and tabs skipped, optional sign, decimal digits up to the first other
// character; no digits give 0. Numbers beyond the 32-bit range saturate.
int32_t ReadInteger(const std::string& text);
// Decimal: leading white space, optional sign, digits with an optional fraction and
// exponent, stopping at the first character that does not fit; nothing valid gives 0.
// Values beyond the float range saturate at the largest float.
float ReadDecimal(const std::string& text);
// The low 8 bits as a signed value (256 reads as 0, 255 as -1).
int8_t LowByte(int32_t value);
// Nearest integer, ties to even; saturating, NaN gives 0.
int32_t RoundToInt32(double value);
// Rounded up (the ceiling); saturating, NaN gives 0.
int32_t CeilToInt32(double value);

// ---- Line records ----
// Reads a text file as consecutive records of `size` lines until the end of the file
// (tested before each record); lines missing at the end read as empty text. Returns
// false when the file cannot be opened.
bool ReadLineRecords(const std::string& path, int32_t size, std::vector<std::vector<std::string>>& records);

// ---- Configuration ----
void ReadConfiguration();
void ReadCodecs(const std::string& path);
void ApplyCodec(const std::string& key, const std::string& value);
// Applies one key/value pair of the configuration file; unknown keys do nothing.
void ApplyConfigurationPair(const std::string& key, const std::string& value);

// ---- Errors, warnings, logs ----
void ReadSystemTexts();
[[noreturn]] void SystemError(int32_t code);
void WriteWarning(const std::string& message);
[[noreturn]] void FaultHandler();
[[noreturn]] void EndProgram();
// What EndProgram does before the process exits: the platform services ended in order.
void ShutDownPlatform();
// "2024,03,05  TIME:07:08:09" for the current local time.
std::string DateText();
// Test hook: when set, EndProgram calls this instead of ending the process (it must not
// return, e.g. it throws or longjmps).
extern void (*EndProgramOverride)();

constexpr int32_t ErrorCodeInitInit = 5;
constexpr int32_t ErrorCodeOpenWorldScreen = 7;
// Not a system-text code: the engine fills its text itself for a configuration it refuses.
constexpr int32_t ErrorCodeBadConfiguration = 8;
