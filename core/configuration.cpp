#define FAULT_MODULE "systemcore"
// The configuration, codecs and system-text files, read as records of lines.
#include "configuration.h"

#include <iterator>

#include "errors.h"
#include "numbers.h"
#include "pf_files.h"
#include "pf_system.h"
#include "state.h"

// ---------------------------------------------------------------------------
// Line records

bool ReadLineRecords(const std::string& path, int32_t size, std::vector<std::vector<std::string>>& records) {
    FAULT_MARK();
    records.clear();
    int32_t file = PfFileOpenRead(path);
    if (file == 0) return false;
    while (!PfFileEof(file)) {
        std::vector<std::string> record;
        record.reserve(static_cast<size_t>(size));
        for (int32_t k = 0; k < size; ++k) record.push_back(PfFileReadLine(file));
        records.push_back(std::move(record));
    }
    PfFileClose(file);
    return true;
}

// ---------------------------------------------------------------------------
// Configuration

static int8_t ClampedDelay(int32_t value) {
    if (value > 127) return 127;
    if (value < 0) return 0;
    return static_cast<int8_t>(value);
}

void ApplyConfigurationPair(const std::string& key, const std::string& value) {
    FAULT_MARK();
    if (key == "SYSTEMTEXT") {
        SYSTEMTEXT = value;
    } else if (key == "ATOMSYSTEM") {
        ATOMSYSTEM = value;
    } else if (key == "GRIDSIZE") {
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
    if (!ReadLineRecords(CorePath + "ini.crc", 2, pairs)) SystemError(ErrorCodeInitInit);
    for (const auto& pair : pairs) ApplyConfigurationPair(pair[0], pair[1]);

    // Every object table holds MAXOBJECTS + 1 records; a value outside what the tables
    // can hold is refused before anything is allocated for it.
    if (MAXOBJECTS < 0 || MAXOBJECTS > MaxObjectsLimit) {
        ErrorTexts[ErrorCodeBadConfiguration] = "MAXOBJECTS " + std::to_string(MAXOBJECTS) + " IN " + CorePath +
                                                "ini.crc IS OUTSIDE 0 TO " + std::to_string(MaxObjectsLimit);
        SystemError(ErrorCodeBadConfiguration);
    }
    ReadCodecs(CODECS);
}

void ReadCodecs(const std::string& path) {
    FAULT_MARK();
    std::vector<std::vector<std::string>> records;
    if (!ReadLineRecords(path, 4, records)) return;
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
// System texts

static const char* const ErrorTextKeys[] = {
    "#ERROR_UNKNOWN", "#ERROR_INIT_IO",   "#ERROR_INIT_2D_GFX",           "#ERROR_INIT_3D_GFX",
    "#ERROR_INIT_UI", "#ERROR_INIT_INIT", "#ERROR_OPEN_DEVELOPER_WINDOW", "#ERROR_OPEN_WORLD_SCREEN",
};

void ReadSystemTexts() {
    FAULT_MARK();
    std::vector<std::vector<std::string>> pairs;
    if (!ReadLineRecords(SYSTEMTEXT, 2, pairs)) SystemError(ErrorCodeInitInit);
    for (const auto& pair : pairs) {
        for (int32_t code = 0; code < static_cast<int32_t>(std::size(ErrorTextKeys)); ++code) {
            if (pair[0] == ErrorTextKeys[code]) {
                ErrorTexts[static_cast<size_t>(code)] = pair[1];
                break;
            }
        }
    }
}
