// Number reading shared by every text file of the engine, and the float-to-integer
// stores.
#include "numbers.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

int32_t ReadInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Stops growing once the value passes 2147483648, so it stays far inside 64 bits however
        // many digits follow, while still being large enough to saturate below.
        if (value <= static_cast<int64_t>(INT32_MAX) + 1) value = value * 10 + (text[i] - '0');
    }
    // Negating in 64 bits lets "-2147483648" come out exactly, although its positive form does not
    // fit in 32 bits.
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

float ReadDecimal(const std::string& text) {
    // Only ordinary decimal numbers count: the C library would also take "inf", "nan"
    // and hexadecimal forms, which content never means.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                               text[i] == '\f' || text[i] == '\r'))
        ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0.0f;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        size_t expDigits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++expDigits;
        // An e without digits is left out of the number: "2e+" is read as 2.
        if (expDigits > 0) i = j;
    }
    // strtod sees only the characters scanned above. "0x10" is cut to "0", and "inf" has already
    // returned for want of digits.
    std::string number = text.substr(start, i - start);
    double value = std::strtod(number.c_str(), nullptr);
    if (std::isnan(value)) return 0.0f;
    // The limits come before the cast because a double beyond the float range has no defined
    // conversion. "1e999" gives FLT_MAX.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

int8_t LowByte(int32_t value) {
    // Masking as unsigned works for negative values too; 200 comes out as -56.
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu));
}

static int32_t SaturateToInt32(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it as for
    // values out of range.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// 2.5 gives 2 and 3.5 gives 4.
int32_t RoundToInt32(double value) {
    // nearbyint rounds half to even in the default rounding mode.
    return SaturateToInt32(std::nearbyint(value));
}

// Rounds towards positive infinity, so 2.1 gives 3 but -2.9 gives -2.
int32_t CeilToInt32(double value) { return SaturateToInt32(std::ceil(value)); }
