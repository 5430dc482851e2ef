// Fills the engine's settings from text files in which position alone tells a key from a value.
// ReadLineRecords cuts a file into records of a fixed number of lines, the apply functions store
// each value by its key and tell whether they knew it, and the check functions report problems
// only when a content collector is installed. ReadConfiguration goes first, because its pairs set
// the paths that ReadCodecs and ReadSystemTexts open. Within a file a later pair overwrites an
// earlier one with the same key.
#define FAULT_MODULE "systemcore"
// The configuration, codecs and system-text files, read as records of lines.
#include "configuration.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "content_report.h"
#include "errors.h"
#include "numbers.h"
#include "pf_files.h"
#include "pf_system.h"
#include "state.h"

// ---------------------------------------------------------------------------
// Line records

bool ReadLineRecords(const std::string& path, int32_t size, std::vector<std::vector<std::string>>& records,
                     int32_t* lines) {
    FAULT_MARK();
    // Both outputs are reset before the open, so a false return leaves no records and a count of
    // 0.
    records.clear();
    if (lines != nullptr) *lines = 0;
    int32_t file = PfFileOpenRead(path);
    if (file == 0) return false;
    // The end of the file is tested between records, not inside one, so every record has exactly
    // `size` strings and callers may index them without a check.
    while (!PfFileEof(file)) {
        std::vector<std::string> record;
        record.reserve(static_cast<size_t>(size));
        for (int32_t k = 0; k < size; ++k) {
            // Counts only lines the file really has. Three lines read with size 2 give two records
            // but a count of 3, which is how CheckPair later tells a missing value from an empty
            // one.
            if (lines != nullptr && !PfFileEof(file)) ++*lines;
            record.push_back(PfFileReadLine(file));
        }
        records.push_back(std::move(record));
    }
    PfFileClose(file);
    return true;
}

// ---------------------------------------------------------------------------
// Configuration

static int8_t ClampedDelay(int32_t value) {
    // Limits before narrowing: 200 becomes 127, where a bare cast to 8 bits would turn it into
    // -56.
    if (value > 127) return 127;
    if (value < 0) return 0;
    return static_cast<int8_t>(value);
}

// Keys must match exactly, case included. The result says only whether the key is known: a known
// key with a malformed value still returns true, and CheckConfigurationValue is what looks at the
// value.
bool ApplyConfigurationPair(const std::string& key, const std::string& value) {
    FAULT_MARK();
    if (key == "SYSTEMTEXT") {
        World.SYSTEMTEXT = value;
    } else if (key == "ATOMSYSTEM") {
        World.ATOMSYSTEM = value;
    } else if (key == "GRIDSIZE") {
        World.AreaHeight = World.AreaWidth = static_cast<float>(ReadInteger(value));
    } else if (key == "MATRIXSIZE") {
        World.MATRIXSIZE = ReadInteger(value);
        // Only the upper side is limited here; a zero or negative size is stored as read.
        if (World.MATRIXSIZE > MatrixSizeLimit) World.MATRIXSIZE = MatrixSizeLimit;
    } else if (key == "MATRIX_OFFSET_X") {
        Level.MatrixOffsetX = static_cast<float>(ReadInteger(value));
    } else if (key == "MATRIX_OFFSET_Y") {
        Level.MatrixOffsetY = static_cast<float>(ReadInteger(value));
    } else if (key == "APPMODE") {
        View.AppMode = ReadInteger(value);
    } else if (key == "CODECS") {
        World.CODECS = value;
    } else if (key == "GFX") {
        World.GFX = value;
    } else if (key == "MAXOBJECTS") {
        // Stored unchecked. ReadConfiguration tests the range after the last pair, so an
        // out-of-range value that a later pair replaces does no harm.
        World.MAXOBJECTS = ReadInteger(value);
    } else if (key == "SIMCORE") {
        World.SIMCORE = value;
    } else if (key == "SOURCEWIDTH") {
        World.SOURCEWIDTH = ReadDecimal(value);
    } else if (key == "ANIMSYSTEM") {
        World.ANIMSYSTEM = value;
    } else if (key == "MAXANIMFRAMES") {
        World.MAXANIMFRAMES = ReadInteger(value);
    } else if (key == "SOURCEHEIGHT") {
        World.SOURCEHEIGHT = ReadDecimal(value);
    } else if (key == "SOUNDPATH") {
        World.SOUNDPATH = value;
    } else if (key == "FILELOADMUSIC") {
        World.FILELOADMUSIC = value;
    } else if (key == "ERRORPATH") {
        World.ERRORPATH = value;
    } else if (key == "WARNINGS") {
        World.WARNINGS = value;
    } else if (key == "USRSCROLL") {
        // Only the low 8 bits are kept, so 300 is stored as 44.
        World.USRSCROLL = LowByte(ReadInteger(value));
    } else if (key == "VERSION") {
        World.VERSION = value;
    } else if (key == "DYNAMICSCROLL") {
        World.DYNAMICSCROLL = LowByte(ReadInteger(value));
    } else if (key == "PIP") {
        World.PIP = LowByte(ReadInteger(value));
    } else if (key == "APPENTRY") {
        World.APPENTRY = ReadInteger(value);
        RequestLevel(World.APPENTRY);
    } else if (key == "APPSMOOTH") {
        World.APPSMOOTH = LowByte(ReadInteger(value));
    } else if (key == "MULTITASK") {
        World.MultitaskDelay = ClampedDelay(ReadInteger(value));
        // Keeps a second copy of the limited value, not of the number in the file: 500 puts 127 in
        // both fields.
        World.MultitaskConfigured = World.MultitaskDelay;
    } else {
        return false;
    }
    return true;
}

// Must list the same keys as the chain in ApplyConfigurationPair; nothing ties the two together,
// so a new key has to be added to both.
const std::vector<std::string>& ConfigurationKeys() {
    static const std::vector<std::string> keys = {
        "SYSTEMTEXT",      "ATOMSYSTEM",    "GRIDSIZE",   "MATRIXSIZE",    "MATRIX_OFFSET_X",
        "MATRIX_OFFSET_Y", "APPMODE",       "CODECS",     "GFX",           "MAXOBJECTS",
        "SIMCORE",         "SOURCEWIDTH",   "ANIMSYSTEM", "MAXANIMFRAMES", "SOURCEHEIGHT",
        "SOUNDPATH",       "FILELOADMUSIC", "ERRORPATH",  "WARNINGS",      "USRSCROLL",
        "VERSION",         "DYNAMICSCROLL", "PIP",        "APPENTRY",      "APPSMOOTH",
        "MULTITASK"};
    return keys;
}

// ReadCodecs searches this list for keys on the wrong line, so a key that ApplyCodec knows but
// this list lacks would not be noticed there.
const std::vector<std::string>& CodecKeys() {
    static const std::vector<std::string> keys = {"GFXCODEC", "SOUNDCODEC", "MUSICCODEC"};
    return keys;
}

// What an author who misspelt a value would want to know: the number the engine reads
// instead, and values the engine limits or cuts to 8 bits. Only looked for when a
// checker listens.
static void CheckConfigurationValue(const std::string& path, int32_t line, const std::string& key,
                                    const std::string& value) {
    // These tables must agree with the reader ApplyConfigurationPair uses for each key,
    // ReadDecimal or ReadInteger. Keys in neither table hold text, and their values are not
    // checked.
    static const char* const Decimals[] = {"SOURCEWIDTH", "SOURCEHEIGHT"};
    static const char* const Integers[] = {
        "GRIDSIZE", "MATRIXSIZE", "MATRIX_OFFSET_X", "MATRIX_OFFSET_Y", "APPMODE", "MAXOBJECTS", "MAXANIMFRAMES",
        "APPENTRY", "MULTITASK",  "USRSCROLL",       "DYNAMICSCROLL",   "PIP",     "APPSMOOTH"};
    static const char* const Flags[] = {"USRSCROLL", "DYNAMICSCROLL", "PIP", "APPSMOOTH"};
    std::string problem;
    for (const char* k : Decimals) {
        if (key == k) problem = DecimalProblem(value);
    }
    bool integer = false;
    for (const char* k : Integers) integer = integer || key == k;
    if (integer) problem = IntegerProblem(value);
    if (!problem.empty()) {
        ReportContent(path, line, Severity::Error, key + ": " + problem);
        // A malformed number gets this one report; range warnings about whatever was read in its
        // place would only confuse.
        return;
    }
    // The 0 for keys that are not integers is never reported, since each range test below names
    // integer keys only.
    const int32_t n = integer ? ReadInteger(value) : 0;
    const auto limited = [&](int32_t used, const std::string& why) {
        ReportContent(path, line, Severity::Warning,
                      key + " " + std::to_string(n) + " " + why + "; the engine uses " + std::to_string(used));
    };
    for (const char* k : Flags) {
        if (key == k && (n < -128 || n > 127)) limited(LowByte(n), "does not fit 8 bits (only the low 8 bits count)");
    }
    if (key == "MATRIXSIZE" && n > MatrixSizeLimit) limited(MatrixSizeLimit, "is above the grid's limit");
    if (key == "MULTITASK" && (n < 0 || n > 127)) limited(ClampedDelay(n), "is outside 0 to 127");
    if (key == "MAXANIMFRAMES" && (n < 0 || n > FrameSlots - 1)) {
        limited(n < 0 ? 0 : FrameSlots - 1, "is outside the frame tables' 0 to " + std::to_string(FrameSlots - 1));
    }
    // An error and not a `limited` warning, because no substitute value is used: ReadConfiguration
    // stops on the same condition.
    if (key == "MAXOBJECTS" && (n < 0 || n > MaxObjectsLimit)) {
        ReportContent(path, line, Severity::Error,
                      "MAXOBJECTS " + std::to_string(n) + " is outside 0 to " + std::to_string(MaxObjectsLimit) +
                          "; the engine refuses to start");
    }
    // Written as a negated comparison, like the test in ComputeScaleFactors that falls back to the
    // screen size, so both agree on which values count as unusable.
    if ((key == "SOURCEWIDTH" || key == "SOURCEHEIGHT") && !(ReadDecimal(value) > 0.0f)) {
        ReportContent(path, line, Severity::Warning,
                      key + " is not above 0; the engine takes the content as made for whatever screen it opens");
    }
}

// Reports a pair file's key lines that no reader uses, keys given twice and a last key
// without its value line. `applied` says whether the key was one the reader knows.
static void CheckPair(const std::string& path, int32_t keyLine, int32_t valueLine, int32_t lines,
                      const std::string& key, bool applied, NameKind kind, std::map<std::string, int32_t>& seen) {
    // Empty lines at the very end pair up with nothing and change nothing.
    if (key.empty() && valueLine >= lines) return;
    if (key.empty()) {
        ReportContent(path, keyLine, Severity::Error,
                      "empty line where a key is expected: keys and values alternate line by line, so every pair "
                      "after it is read out of step; remove the line");
        return;
    }
    if (!applied) {
        ReportUnknownName(path, keyLine, Severity::Warning,
                          "unknown key '" + key + "'; the engine skips it and its value", kind, key);
        return;
    }
    ReportPairShape(path, keyLine, key, valueLine > lines, seen);
}

void ReadConfiguration() {
    FAULT_MARK();
    std::vector<std::vector<std::string>> pairs;
    const std::string path = Program.CorePath + "ini.crc";
    int32_t lines = 0;
    if (!ReadLineRecords(path, 2, pairs, &lines)) StartFileMissing(ErrorCodeInitInit, path);
    std::map<std::string, int32_t> seen;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& pair = pairs[i];
        // Applied before the collector is consulted, so the settings come out the same whether or
        // not a checker listens.
        const bool applied = ApplyConfigurationPair(pair[0], pair[1]);
        if (!ContentCollectorInstalled()) continue;
        const int32_t line = static_cast<int32_t>(2 * i + 1);
        CheckPair(path, line, line + 1, lines, pair[0], applied, NameKind::ConfigurationKey, seen);
        if (!applied) continue;
        CheckConfigurationValue(path, line + 1, pair[0], pair[1]);
        ReportSetting(path, line, pair[0], pair[1]);
    }

    // Every object table holds MAXOBJECTS + 1 records; a value outside what the tables
    // can hold is refused before anything is allocated for it.
    if (World.MAXOBJECTS < 0 || World.MAXOBJECTS > MaxObjectsLimit) {
        // The text is built before SystemError is called, so that it carries the offending number
        // and the file's path.
        World.ErrorTexts[ErrorCodeBadConfiguration] = "MAXOBJECTS " + std::to_string(World.MAXOBJECTS) + " IN " +
                                                      Program.CorePath + "ini.crc IS OUTSIDE 0 TO " +
                                                      std::to_string(MaxObjectsLimit);
        SystemError(ErrorCodeBadConfiguration);
    }
    // Left until every pair is read, because the CODECS pair that sets this path may stand
    // anywhere in the file.
    ReadCodecs(World.CODECS);
}

void ReadCodecs(const std::string& path) {
    FAULT_MARK();
    std::vector<std::vector<std::string>> records;
    int32_t lines = 0;
    // A codecs file that cannot be opened is passed over quietly and the codec values stay as they
    // were, unlike the configuration file, whose absence goes to StartFileMissing.
    if (!ReadLineRecords(path, 4, records, &lines)) return;
    std::map<std::string, int32_t> seen;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        const bool applied = ApplyCodec(record[0], record[2]);
        if (!ContentCollectorInstalled()) continue;
        const int32_t line = static_cast<int32_t>(4 * i + 1);
        // Written as plain pairs, a key lands on a value line or a line the reader skips.
        bool shifted = false;
        for (int32_t k = 1; k < 4 && !shifted; ++k) {
            const std::string& misplaced = record[static_cast<size_t>(k)];
            if (std::find(CodecKeys().begin(), CodecKeys().end(), misplaced) == CodecKeys().end()) continue;
            ReportContent(path, line + k, Severity::Error,
                          "'" + misplaced +
                              "' is not read as a key here: each record of the codecs file is four lines (key, an "
                              "empty line, the value, an empty line)");
            shifted = true;
        }
        if (shifted) break;
        CheckPair(path, line, line + 2, lines, record[0], applied, NameKind::CodecKey, seen);
        if (applied) ReportSetting(path, line, record[0], record[2]);
    }
}

bool ApplyCodec(const std::string& key, const std::string& value) {
    if (key == "GFXCODEC") {
        World.GFXCODEC = value;
    } else if (key == "SOUNDCODEC") {
        World.SOUNDCODEC = value;
    } else if (key == "MUSICCODEC") {
        World.MUSICCODEC = value;
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// System texts

static const char* const ErrorTextKeys[] = {
    "#ERROR_UNKNOWN", "#ERROR_INIT_IO",   "#ERROR_INIT_2D_GFX",           "#ERROR_INIT_3D_GFX",
    "#ERROR_INIT_UI", "#ERROR_INIT_INIT", "#ERROR_OPEN_DEVELOPER_WINDOW", "#ERROR_OPEN_WORLD_SCREEN",
};

const std::vector<std::string>& SystemTextKeys() {
    // Built from ErrorTextKeys so that the list offered to checkers cannot drift from the keys
    // ReadSystemTexts accepts.
    static const std::vector<std::string> keys(std::begin(ErrorTextKeys), std::end(ErrorTextKeys));
    return keys;
}

void ReadSystemTexts() {
    FAULT_MARK();
    std::vector<std::vector<std::string>> pairs;
    int32_t lines = 0;
    if (!ReadLineRecords(World.SYSTEMTEXT, 2, pairs, &lines)) StartFileMissing(ErrorCodeInitInit, World.SYSTEMTEXT);
    std::map<std::string, int32_t> seen;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& pair = pairs[i];
        bool applied = false;
        // A key's position in ErrorTextKeys is its error code, so the order of that table matters:
        // "#ERROR_INIT_INIT" stands at index 5 and fills ErrorTexts[5]. Codes whose key is absent
        // from the file keep the text they had.
        for (int32_t code = 0; code < static_cast<int32_t>(std::size(ErrorTextKeys)); ++code) {
            if (pair[0] == ErrorTextKeys[code]) {
                World.ErrorTexts[static_cast<size_t>(code)] = pair[1];
                applied = true;
                break;
            }
        }
        if (!ContentCollectorInstalled()) continue;
        const int32_t line = static_cast<int32_t>(2 * i + 1);
        CheckPair(World.SYSTEMTEXT, line, line + 1, lines, pair[0], applied, NameKind::SystemTextKey, seen);
        if (applied) ReportSetting(World.SYSTEMTEXT, line, pair[0], pair[1]);
    }
}
