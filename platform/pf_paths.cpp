// Names compared without regard to ASCII case, and "*" patterns, for every system.
#include "pf_paths.h"

namespace {

// Bytes above 127 pass unchanged, so accented UTF-8 letters must match exactly.
unsigned char LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

bool PfEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(static_cast<unsigned char>(a[i])) != LowerAscii(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool PfWildcardMatch(const std::string& name, const std::string& pattern) {
    size_t n = 0, p = 0;
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        // Checked before the literal case, which would otherwise pair the star with a '*' in the
        // name.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && LowerAscii(static_cast<unsigned char>(pattern[p])) ==
                                             LowerAscii(static_cast<unsigned char>(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // The latest star takes one more byte and the rest is retried: "aab" against "*ab"
            // fails at n = 1, restarts there and matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern bytes left over mean failure: "ab" does not match "abc".
    return p == pattern.size();
}
