// What the readers of a world's files meet on the way (an unknown key, a value that is not
// a number, a record out of step), told to a collector when one is installed. The engine
// installs none and goes on as it always did; tessara-check installs one to show the
// author every problem at its file and line.
#pragma once
#include <cstdint>
#include <map>
#include <string>

enum class Severity : int8_t { Note, Warning, Error };

// What kind of name a report is about, when it is about a name the reader did not know:
// a tool can then offer the closest known one.
enum class NameKind : int8_t { None, ConfigurationKey, CodecKey, SystemTextKey, DescriptorKey, TypeName };

struct ContentProblem {
    std::string path;  // as the reader opened it
    int32_t line = 0;  // 1-based; 0 for the file as a whole
    Severity severity = Severity::Warning;
    std::string message;
    NameKind kind = NameKind::None;
    std::string name;  // the unknown name, when kind is not None
};

struct ContentCollector {
    void (*problem)(const ContentProblem& problem) = nullptr;
    // Every key/value pair a reader applied, with the line of the key, so that what a
    // setting names can be checked where it was written.
    void (*setting)(const std::string& path, int32_t line, const std::string& key, const std::string& value) = nullptr;
    // Every object a level created, with the line its record starts at.
    void (*object)(const std::string& path, int32_t line, int32_t index) = nullptr;
};

// Installs the collector (a default-made one removes it).
void InstallContentCollector(const ContentCollector& collector);
// Readers skip the work of looking for problems when nobody listens.
bool ContentCollectorInstalled();

void ReportContent(const std::string& path, int32_t line, Severity severity, const std::string& message);
void ReportUnknownName(const std::string& path, int32_t line, Severity severity, const std::string& message,
                       NameKind kind, const std::string& name);
void ReportSetting(const std::string& path, int32_t line, const std::string& key, const std::string& value);
void ReportObject(const std::string& path, int32_t line, int32_t index);
// What every file of key and value lines shares: a key without its value line, and a key
// given again (the later value wins). `seen` holds the line each key was first given at.
void ReportPairShape(const std::string& path, int32_t keyLine, const std::string& key, bool valueMissing,
                     std::map<std::string, int32_t>& seen);

// A value line as the number readers take it: "" when the whole line is the number the
// engine reads (surrounding blanks allowed), otherwise why not, for the message.
std::string IntegerProblem(const std::string& text);
std::string DecimalProblem(const std::string& text);
