// Turns text files of fixed-size line records into the engine's global settings, codec names and
// error texts, and gives errors and faults one way out of the process. ReadConfiguration has to
// come first, since its pairs supply the paths that ReadCodecs, ReadSystemTexts and the two logs
// open. The readers share ReadLineRecords for the cutting and ReadInteger or ReadDecimal for the
// numbers, so bad number text becomes 0 or a limit and stops nothing. SystemError and FaultHandler
// both finish in EndProgram, which does not return, so the code after such a call relies on the
// failure having been dealt with.
#define FAULT_MODULE "systemcore"
#include "systemcore.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "ENV.h"
#include "pf_draw2d.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_sound.h"
#include "pf_system.h"

void (*EndProgramOverride)() = nullptr;

// ---------------------------------------------------------------------------
// Numbers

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
        // Growth stops once the value passes 2147483648, so the largest it can reach is
        // 21474836489, well inside 64 bits however many digits follow. The loop still steps over
        // the remaining digits. The bound is one above INT32_MAX so that "-2147483648" is held
        // exactly before the sign is applied.
        if (value <= static_cast<int64_t>(INT32_MAX) + 1) value = value * 10 + (text[i] - '0');
    }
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
    // The sign belongs to the text handed to strtod, so the start is noted before the sign is
    // stepped over.
    size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // Digits on either side of the point count together: "5." and ".5" are numbers, while "." or
    // "-" alone gives 0. "0x10" stops at the x and also reads as 0.
    if (digits == 0) return 0.0f;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is scanned with a separate index and accepted only if it has a digit.
        // "1.5e+" therefore keeps i at the e and reads as 1.5, while "1.5e2" moves i on and reads
        // as 150.
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        size_t expDigits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++expDigits;
        if (expDigits > 0) i = j;
    }
    std::string number = text.substr(start, i - start);
    double value = std::strtod(number.c_str(), nullptr);
    if (std::isnan(value)) return 0.0f;
    // A huge exponent such as "1e999" comes back from strtod as infinity, which this comparison
    // also catches. Limiting happens while the value is still a double, before the narrowing.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// Wraps where ClampedDelay limits: 200 becomes -56 and 300 becomes 44.
int8_t LowByte(int32_t value) {
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu));
}

// Converting a double outside the int32_t range is undefined in C++, so both limits are tested
// before the cast. NaN needs its own test because it compares false with either limit and would
// reach the cast.
static int32_t SaturateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundToInt32(double value) {
    // nearbyint rounds half to even in the default rounding mode.
    return SaturateToInt32(std::nearbyint(value));
}

// Rounds towards positive infinity, so 2.1 gives 3 and -1.5 gives -1.
int32_t CeilToInt32(double value) { return SaturateToInt32(std::ceil(value)); }

// ---------------------------------------------------------------------------
// Line records

bool ReadLineRecords(const std::string& path, int32_t size, std::vector<std::vector<std::string>>& records) {
    FAULT_MARK();
    // Cleared before the open, so a failed read leaves an empty list and no records from an
    // earlier call.
    records.clear();
    int32_t file = PfFileOpenRead(path);
    if (file == 0) return false;
    while (!PfFileEof(file)) {
        std::vector<std::string> record;
        record.reserve(static_cast<size_t>(size));
        // The end of the file is not tested inside a record, so each one has exactly `size`
        // entries and callers may index them unchecked. Five lines read in pairs give three
        // records, the last with an empty second entry.
        for (int32_t k = 0; k < size; ++k) record.push_back(PfFileReadLine(file));
        records.push_back(std::move(record));
    }
    PfFileClose(file);
    return true;
}

// ---------------------------------------------------------------------------
// Configuration

static int8_t ClampedDelay(int32_t value) {
    // The delay is stored in an int8_t, so 200 is held at 127 here; LowByte would have made it
    // negative.
    if (value > 127) return 127;
    if (value < 0) return 0;
    return static_cast<int8_t>(value);
}

// Keys must match exactly, including case. Pairs are applied in file order, so a repeated key
// takes its last value.
void ApplyConfigurationPair(const std::string& key, const std::string& value) {
    FAULT_MARK();
    if (key == "SYSTEMTEXT") {
        SYSTEMTEXT = value;
    } else if (key == "ATOMSYSTEM") {
        ATOMSYSTEM = value;
    } else if (key == "GRIDSIZE") {
        // One number sets both sides of a square area. It is read as an integer, so "32.7" gives
        // 32.
        AreaHeight = AreaWidth = static_cast<float>(ReadInteger(value));
    } else if (key == "MATRIXSIZE") {
        MATRIXSIZE = ReadInteger(value);
        if (MATRIXSIZE > MatrixSizeLimit) MATRIXSIZE = MatrixSizeLimit;
    } else if (key == "MATRIX_OFFSET_X") {
        MatrixOffsetX = static_cast<float>(ReadInteger(value));
    } else if (key == "MATRIX_OFFSET_Y") {
        MatrixOffsetY = static_cast<float>(ReadInteger(value));
    } else if (key == "APPMODE") {
        AppMode = ReadInteger(value);
    } else if (key == "CODECS") {
        CODECS = value;
    } else if (key == "GFX") {
        GFX = value;
    } else if (key == "MAXOBJECTS") {
        MAXOBJECTS = ReadInteger(value);
    } else if (key == "SIMCORE") {
        SIMCORE = value;
    } else if (key == "SOURCEWIDTH") {
        SOURCEWIDTH = ReadDecimal(value);
    } else if (key == "ANIMSYSTEM") {
        ANIMSYSTEM = value;
    } else if (key == "MAXANIMFRAMES") {
        MAXANIMFRAMES = ReadInteger(value);
    } else if (key == "SOURCEHEIGHT") {
        SOURCEHEIGHT = ReadDecimal(value);
    } else if (key == "SOUNDPATH") {
        SOUNDPATH = value;
    } else if (key == "FILELOADMUSIC") {
        FILELOADMUSIC = value;
    } else if (key == "ERRORPATH") {
        ERRORPATH = value;
    } else if (key == "WARNINGS") {
        WARNINGS = value;
    } else if (key == "USRSCROLL") {
        USRSCROLL = LowByte(ReadInteger(value));
    } else if (key == "VERSION") {
        VERSION = value;
    } else if (key == "DYNAMICSCROLL") {
        DYNAMICSCROLL = LowByte(ReadInteger(value));
    } else if (key == "PIP") {
        PIP = LowByte(ReadInteger(value));
    } else if (key == "APPENTRY") {
        APPENTRY = ReadInteger(value);
        // The entry level is also the first level requested, so both are set together.
        RequestedLevel = APPENTRY;
    } else if (key == "APPSMOOTH") {
        APPSMOOTH = LowByte(ReadInteger(value));
    } else if (key == "MULTITASK") {
        MultitaskDelay = ClampedDelay(ReadInteger(value));
        MultitaskConfigured = MultitaskDelay;
    }
}

void ReadConfiguration() {
    FAULT_MARK();
    std::vector<std::vector<std::string>> pairs;
    // SystemError does not return, so the loop below runs only on a file that was opened.
    if (!ReadLineRecords(CorePath + "ini.crc", 2, pairs)) SystemError(ErrorCodeInitInit);
    for (const auto& pair : pairs) ApplyConfigurationPair(pair[0], pair[1]);

    // Every object table holds MAXOBJECTS + 1 records; a value outside what the tables
    // can hold is refused before anything is allocated for it.
    if (MAXOBJECTS < 0 || MAXOBJECTS > MaxObjectsLimit) {
        // The text is stored before the call because SystemError looks it up by code. This code
        // lies beyond the keys ReadSystemTexts knows, so a texts file cannot replace it.
        ErrorTexts[ErrorCodeBadConfiguration] = "MAXOBJECTS " + std::to_string(MAXOBJECTS) +
                                                " IN " + CorePath + "ini.crc IS OUTSIDE 0 TO " +
                                                std::to_string(MaxObjectsLimit);
        SystemError(ErrorCodeBadConfiguration);
    }
    // Left until all pairs are applied, because the CODECS key may stand anywhere in the file.
    ReadCodecs(CODECS);
}

void ReadCodecs(const std::string& path) {
    FAULT_MARK();
    std::vector<std::vector<std::string>> records;
    // A codecs file that cannot be opened is no error: the codec settings keep the values they
    // had.
    if (!ReadLineRecords(path, 4, records)) return;
    // Of each four lines the first is the key and the third the value; the second and fourth are
    // ignored.
    for (const auto& record : records) ApplyCodec(record[0], record[2]);
}

void ApplyCodec(const std::string& key, const std::string& value) {
    if (key == "GFXCODEC") {
        GFXCODEC = value;
    } else if (key == "SOUNDCODEC") {
        SOUNDCODEC = value;
    } else if (key == "MUSICCODEC") {
        MUSICCODEC = value;
    }
}

// ---------------------------------------------------------------------------
// System texts and the error path

static const char* const ErrorTextKeys[] = {
    "#ERROR_UNKNOWN",   "#ERROR_INIT_IO",   "#ERROR_INIT_2D_GFX",           "#ERROR_INIT_3D_GFX",
    "#ERROR_INIT_UI",   "#ERROR_INIT_INIT", "#ERROR_OPEN_DEVELOPER_WINDOW", "#ERROR_OPEN_WORLD_SCREEN",
};

void ReadSystemTexts() {
    FAULT_MARK();
    std::vector<std::vector<std::string>> pairs;
    if (!ReadLineRecords(SYSTEMTEXT, 2, pairs)) SystemError(ErrorCodeInitInit);
    for (const auto& pair : pairs) {
        // A key's position in ErrorTextKeys is its error code, so the order of that table must
        // follow the ErrorCode constants: "#ERROR_INIT_INIT" is at index 5, the value of
        // ErrorCodeInitInit. Codes the file leaves out keep their present text.
        for (int32_t code = 0; code < static_cast<int32_t>(std::size(ErrorTextKeys)); ++code) {
            if (pair[0] == ErrorTextKeys[code]) {
                ErrorTexts[static_cast<size_t>(code)] = pair[1];
                break;
            }
        }
    }
}

void SystemError(int32_t code) {
    FAULT_MARK();
    std::string text;
    // A code outside the table shows an empty message, and the program still ends.
    if (code >= 0 && code < static_cast<int32_t>(ErrorTexts.size())) text = ErrorTexts[static_cast<size_t>(code)];
    PfMessageBox("TESSARA_CORE ERROR:", text);
    PfMessageBox("TESSARA_CORE INFO", "Sorry,Dear User: TESSARA has to quit, because of the error");
    EndProgram();
}

std::string DateText() {
    PfDateTime t = PfLocalTime();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d,%02d,%02d  TIME:%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buffer;
}

static const char WarningFrame[] = "####### WARNING ######### WARNING ######## WARNING ########";
static const char FaultFrame[] =
    "####### SORRY ######### SORRY ######## SORRY ######## SORRY ######## SORRY ###### SORRY ######";

void WriteWarning(const std::string& message) {
    FAULT_MARK();
    std::string date = DateText();
    int32_t file = PfFileOpenAppend(WARNINGS);
    // When the log cannot be opened the warning is dropped and the caller carries on.
    if (file == 0) return;
    PfFileWriteLine(file, WarningFrame);
    PfFileWriteLine(file, "");
    PfFileWriteLine(file, "TESSARA WARNING:DATE:" + date);
    PfFileWriteLine(file, message);
    PfFileWriteLine(file, "");
    PfFileWriteLine(file, WarningFrame);
    PfFileWriteLine(file, "");
    PfFileClose(file);
}

void FaultHandler() {
    // The fault's details are copied before the log is touched. A log that cannot be opened skips
    // only the writing; the program ends either way.
    std::string description = PfFaultDescription();
    std::string module = PfFaultModule();
    int32_t line = PfFaultLine();
    std::string date = DateText();
    int32_t file = PfFileOpenAppend(ERRORPATH);
    if (file != 0) {
        PfFileWriteLine(file, FaultFrame);
        PfFileWriteLine(file, "");
        PfFileWriteLine(file, "TESSARA ERROR HANDLER: ERROR DATE:" + date);
        PfFileWriteLine(file, description);
        PfFileWriteLine(file, "Module:" + module + " AT LINE:" + std::to_string(line));
        PfFileWriteLine(file, "FATAL ERROR,CAN NOT CONTINUE TESSARA_CORE, PLEASE CONTACT DEVELOPER");
        PfFileWriteLine(file, "");
        PfFileWriteLine(file, FaultFrame);
        PfFileWriteLine(file, "");
        PfFileClose(file);
    }
    EndProgram();
}

void ShutDownPlatform() {
    // Windows, 3D sprites, sound, fault capture, mouse, sprites, keyboard, joystick,
    // files, desktop, memory.
    PfCloseScreen();
    PfSprites3DShutdown();
    PfSoundShutdown();
    PfFaultShutdown();
    PfMouseShutdown();
    PfSpritesShutdown();
    PfKeyboardShutdown();
    PfJoystickShutdown();
    PfFilesShutdown();
    PfSystemShutdown();
}

void EndProgram() {
    // The override runs before any shutdown, so a test that throws from it finds the platform
    // services still up. If it did return, the normal exit would follow.
    if (EndProgramOverride) {
        EndProgramOverride();
    }
    ShutDownPlatform();
    // _Exit runs no exit handlers or static destructors and need not flush C streams, so buffered
    // output is written out here first. The status is 0 on the error paths too.
    std::fflush(nullptr);
    std::_Exit(0);
}
