// Turns findings about text files into calls through the function pointers of one static
// collector, and holds the text checks that word such findings. Plain and unknown-name problems
// share one path, while structural ones build their own record. The number checks scan a line much
// as the number readers do and call those readers to quote the value really used. The encoding
// checks rest on one UTF-8 sequence scanner. A collector has to be installed before reading
// starts, since no report is kept for later.
#define FAULT_MODULE "systemcore"
// The collector of what the readers meet; without one every report is dropped.
#include "content_report.h"

#include <cctype>
#include <cstdio>

#include "numbers.h"

static ContentCollector g_Collector;

// Replaces all three callbacks at once, so code that listens for a moment has to save
// InstalledContentCollector() first and install that copy again afterwards.
void InstallContentCollector(const ContentCollector& collector) { g_Collector = collector; }

// Only the problem callback decides this. A collector with just setting or object still gets those
// calls but counts as absent here, and SystemError then shows its boxes.
bool ContentCollectorInstalled() { return g_Collector.problem != nullptr; }

ContentCollector InstalledContentCollector() { return g_Collector; }

void ReportContent(const std::string& path, int32_t line, Severity severity, const std::string& message) {
    // NameKind::None is not a key kind, so the byte-order mark test is passed over and the message
    // arrives unchanged.
    ReportUnknownName(path, line, severity, message, NameKind::None, std::string());
}

void ReportStructure(const std::string& path, int32_t line, Severity severity, const std::string& message) {
    if (g_Collector.problem == nullptr) return;
    // The braces fill the members in their declared order, so reordering ContentProblem affects
    // this line and the two in ReportUnknownName.
    ContentProblem p{path, line, severity, message, NameKind::None, std::string()};
    p.structural = true;
    g_Collector.problem(p);
}

void ReportUnknownName(const std::string& path, int32_t line, Severity severity, const std::string& message,
                       NameKind kind, const std::string& name) {
    if (g_Collector.problem == nullptr) return;
    // The mark is invisible: shown as the key, the key would look as if written right.
    const bool key = kind == NameKind::ConfigurationKey || kind == NameKind::CodecKey ||
                     kind == NameKind::SystemTextKey || kind == NameKind::DescriptorKey;
    // Only the first line can carry the mark of the file. With the bytes EF BB BF before ABC the
    // name has six bytes, and substr(3) leaves ABC for both the message and the closest-name
    // search.
    if (key && line == 1 && StartsWithByteOrderMark(name)) {
        const std::string bare = name.substr(3);
        g_Collector.problem(ContentProblem{path, line, severity,
                                           "the file starts with a UTF-8 byte-order mark (the invisible bytes EF BB "
                                           "BF), which the engine reads as part of the first line, so it does not "
                                           "know the key '" +
                                               bare +
                                               "' and skips it and its value; save the file as plain text without "
                                               "the mark",
                                           kind, bare});
        // Without this return the same key would be reported a second time with the caller's
        // message.
        return;
    }
    g_Collector.problem(ContentProblem{path, line, severity, message, kind, name});
}

void ReportSetting(const std::string& path, int32_t line, const std::string& key, const std::string& value) {
    if (g_Collector.setting != nullptr) g_Collector.setting(path, line, key, value);
}

void ReportPairShape(const std::string& path, int32_t keyLine, const std::string& key, bool valueMissing,
                     std::map<std::string, int32_t>& seen) {
    // Independent of the repeat test below: a repeated key that also lacks its value gives two
    // warnings.
    if (valueMissing) {
        ReportContent(path, keyLine, Severity::Warning, "key '" + key + "' has no value line; it gets an empty value");
    }
    // emplace leaves an existing entry alone and returns it with fresh false, so the earlier line
    // is still there for the message.
    auto [at, fresh] = seen.emplace(key, keyLine);
    if (!fresh) {
        ReportContent(path, keyLine, Severity::Warning,
                      "key '" + key + "' is given again (first at line " + std::to_string(at->second) +
                          "); this later value is the one used");
        at->second = keyLine;
    }
}

void ReportObject(const std::string& path, int32_t line, int32_t index) {
    if (g_Collector.object != nullptr) g_Collector.object(path, line, index);
}

static bool Blank(char c) { return c == ' ' || c == '\t'; }

// True when only blanks follow position `at`.
static bool OnlyBlanksFrom(const std::string& text, size_t at) {
    // When `at` equals the length the loop does not run and the answer is true, which lets a
    // number that ends the line pass.
    for (size_t k = at; k < text.size(); ++k) {
        if (!Blank(text[k])) return false;
    }
    return true;
}

// Scans blanks, one sign and digits, then accepts only blanks. " 42 " gives an empty result;
// "12abc" stops at the a, and ReadInteger supplies the 12 quoted in the message.
std::string IntegerProblem(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && Blank(text[at])) ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) ++at;
    if (at == digits) return "'" + text + "' is not a whole number; the engine reads 0";
    if (!OnlyBlanksFrom(text, at)) {
        return "'" + text + "' is not a whole number; the engine reads " + std::to_string(ReadInteger(text));
    }
    return std::string();
}

std::string DecimalProblem(const std::string& text) {
    // The same scan as the decimal reader: sign, digits, fraction, exponent.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    // Counts digits on both sides of the point together, so "5." and ".5" are numbers while "."
    // alone is not.
    size_t digits = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) ++at, ++digits;
    }
    if (digits == 0) return "'" + text + "' is not a number; the engine reads 0";
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t after = at + 1;
        if (after < text.size() && (text[after] == '-' || text[after] == '+')) ++after;
        size_t exponent = 0;
        while (after < text.size() && std::isdigit(static_cast<unsigned char>(text[after])) != 0) ++after, ++exponent;
        // The exponent is taken only when it has a digit. For "1.5e" the position stays at the e,
        // the blank test fails, and the message says the engine reads 1.5.
        if (exponent > 0) at = after;
    }
    if (!OnlyBlanksFrom(text, at)) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(ReadDecimal(text)));
        return "'" + text + "' is not a number; the engine reads " + shown;
    }
    return std::string();
}

// compare clips its count to the text, so a text shorter than three bytes is simply unequal.
bool StartsWithByteOrderMark(const std::string& text) { return text.compare(0, 3, "\xEF\xBB\xBF") == 0; }

// The length of the UTF-8 sequence at `at`, 0 when the bytes there are not one.
static size_t Utf8Length(const std::string& text, size_t at) {
    // Reads past the end as 0, which lies in no continuation range, so a sequence cut off by the
    // end of the text is refused without a separate length test.
    const auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned c = byte(at);
    const auto follows = [&](size_t k, unsigned low, unsigned high) { return byte(k) >= low && byte(k) <= high; };
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only encode characters that fit in one byte.
    if (c >= 0xC2 && c <= 0xDF) return follows(at + 1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // The second byte's range is narrower after two lead bytes: E0 needs at least A0 to rule
        // out overlong forms, and ED at most 9F to rule out surrogates.
        const unsigned low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // F0 needs at least 90 to rule out overlong forms, and F4 at most 8F to stay within
        // U+10FFFF.
        const unsigned low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2, 0x80, 0xBF) && follows(at + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

bool IsUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const size_t n = Utf8Length(text, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

// Writes at most three bytes, so the code must not exceed 0xFFFF; the 16-bit table and single
// bytes of its caller keep to that. 0x20AC becomes E2 82 AC.
static void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Utf8FromWindows1252(const std::string& text) {
    // 0x80 to 0x9F; 0xFFFD where Windows-1252 has no character.
    static const uint16_t High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Outside 0x80 to 0x9F the byte value is itself the character code: E9 becomes U+00E9,
        // written as C3 A9.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? uint32_t{High[b - 0x80]} : uint32_t{b});
    }
    return out;
}

// Tries the surest signs first: a UTF-16 mark, then many zero bytes, then bytes that break UTF-8.
// The zero test has to precede the last, because a zero byte is valid UTF-8 and plain letters in
// UTF-16 would pass it.
EncodingGuess GuessEncoding(const std::string& bytes) {
    EncodingGuess guess;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        guess.line = 1;
        guess.encoding = bytes[0] == '\xFF' ? "UTF-16 (little-endian)" : "UTF-16 (big-endian)";
        return guess;
    }
    // Text of two bytes a character has a zero byte beside every plain letter.
    size_t zerosEven = 0, zerosOdd = 0;
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] == '\0') ++(k % 2 == 0 ? zerosEven : zerosOdd);
    }
    // A quarter of the bytes being zero is enough. The letters "hi" as 68 00 69 00 have both zeros
    // at odd offsets, meaning the low byte comes first: little-endian.
    if (bytes.size() >= 2 && 4 * (zerosEven + zerosOdd) >= bytes.size()) {
        guess.line = 1;
        guess.encoding = zerosOdd >= zerosEven ? "UTF-16 (little-endian)" : "UTF-16 (big-endian)";
        return guess;
    }
    size_t first = std::string::npos;
    bool windows = false;  // a byte that only Windows-1252 gives a letter
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = Utf8Length(bytes, at);
        if (n > 0) {
            at += n;
            continue;
        }
        const auto b = static_cast<unsigned char>(bytes[at]);
        if (first == std::string::npos) first = at;
        windows = windows || (b >= 0x80 && b < 0xA0);
        // Steps a single byte after a failure so that a valid sequence starting right behind it is
        // still recognised.
        ++at;
    }
    if (first == std::string::npos) return guess;
    guess.line = 1;
    for (size_t k = 0; k < first; ++k) {
        // Lines end as the readers end them: CR LF, LF, CR or NUL.
        if (bytes[k] == '\n' || bytes[k] == '\0' || (bytes[k] == '\r' && bytes[k + 1] != '\n')) ++guess.line;
    }
    guess.encoding = windows ? "Windows-1252" : "Latin-1 (ISO 8859-1)";
    guess.byte = static_cast<unsigned char>(bytes[first]);
    // One conversion serves both guesses: Latin-1 is chosen only when no offending byte lies in
    // 0x80 to 0x9F, the one range where the two differ.
    guess.shown = Utf8FromWindows1252(bytes.substr(first, 1));
    return guess;
}
