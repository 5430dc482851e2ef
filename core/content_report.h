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
    // The level file's shape is broken (records out of step, a record short or long, no
    // header, no end line, an empty file): what a file still being written reads like.
    bool structural = false;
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
// The collector installed now, so that a reader can listen for a moment and then give the
// reports back to it.
ContentCollector InstalledContentCollector();
// Readers skip the work of looking for problems when nobody listens.
bool ContentCollectorInstalled();

void ReportContent(const std::string& path, int32_t line, Severity severity, const std::string& message);
// A problem of the file's shape (see ContentProblem::structural).
void ReportStructure(const std::string& path, int32_t line, Severity severity, const std::string& message);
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

// The three bytes some editors put before the first line of a text saved as UTF-8.
bool StartsWithByteOrderMark(const std::string& text);

// What text that is not UTF-8 looks like, for an author to act on: where it first is not
// UTF-8, the encoding its bytes suggest, and the first such character as it reads there.
struct EncodingGuess {
    int32_t line = 0;      // 1-based, lines ended as the readers end them; 0: all UTF-8
    std::string encoding;  // "Latin-1 (ISO 8859-1)", "Windows-1252", "UTF-16 (little-endian)", ...
    int byte = -1;         // the first byte that is not UTF-8, when one was found
    std::string shown;     // that byte read in the guessed encoding, written in UTF-8
};
EncodingGuess GuessEncoding(const std::string& bytes);
// Text of one byte a character (Windows-1252, which is Latin-1 with letters in 0x80 to
// 0x9F) written in UTF-8.
std::string Utf8FromWindows1252(const std::string& text);
bool IsUtf8(const std::string& text);
