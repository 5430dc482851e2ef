// Number reading, as every content file uses it, and the float-to-integer stores.
#pragma once
#include <cstdint>
#include <string>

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
