#define FAULT_MODULE "systemcore"
// The collector of what the readers meet; without one every report is dropped.
#include "content_report.h"

#include <cctype>
#include <cstdio>

#include "numbers.h"

static ContentCollector g_Collector;

void InstallContentCollector(const ContentCollector& collector) { g_Collector = collector; }

bool ContentCollectorInstalled() { return g_Collector.problem != nullptr; }

void ReportContent(const std::string& path, int32_t line, Severity severity, const std::string& message) {
    ReportUnknownName(path, line, severity, message, NameKind::None, std::string());
}

void ReportUnknownName(const std::string& path, int32_t line, Severity severity, const std::string& message,
                       NameKind kind, const std::string& name) {
    if (g_Collector.problem == nullptr) return;
    g_Collector.problem(ContentProblem{path, line, severity, message, kind, name});
}

void ReportSetting(const std::string& path, int32_t line, const std::string& key, const std::string& value) {
    if (g_Collector.setting != nullptr) g_Collector.setting(path, line, key, value);
}

void ReportPairShape(const std::string& path, int32_t keyLine, const std::string& key, bool valueMissing,
                     std::map<std::string, int32_t>& seen) {
    if (valueMissing) {
        ReportContent(path, keyLine, Severity::Warning, "key '" + key + "' has no value line; it gets an empty value");
    }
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
    for (size_t k = at; k < text.size(); ++k) {
        if (!Blank(text[k])) return false;
    }
    return true;
}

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
        if (exponent > 0) at = after;
    }
    if (!OnlyBlanksFrom(text, at)) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(ReadDecimal(text)));
        return "'" + text + "' is not a number; the engine reads " + shown;
    }
    return std::string();
}
