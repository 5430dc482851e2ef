// Turns descriptor files, written as alternating key and value lines, into the fields of
// ObjectDescriptor. One static table ties each key to a conversion kind and a field; loading,
// checking and the list of known keys all work from it. ReadDescriptor reads a type's file pair by
// pair, stores each pair through ApplyDescriptorPair, and judges it with CheckValue only when a
// content collector is installed. World.Descriptors and World.TypeNames are indexed by the same
// type number, so both must be sized and the names filled before a read.
#define FAULT_MODULE "DESCRIPTOR"
#include "descriptor.h"

#include <map>

#include "content_report.h"
#include "numbers.h"
#include "pf_files.h"
#include "pf_system.h"
#include "state.h"

namespace {

// How a value line becomes a field value.
enum class Kind {
    Decimal,          // float field, C-style decimal number
    WholeNumber,      // float field read as an integer ("2.7" gives 2.0)
    Integer8,         // int8 field: integer, low 8 bits
    Integer32,        // int32 field: integer
    RoundedDecimal8,  // int8 field: decimal rounded to nearest (ties to even), low 8 bits
    Text,             // the whole line, unchanged
    Ignored,          // recognised key without a field
};

// One row of the key table. The kind decides which member pointer is followed, and
// ApplyDescriptorPair follows it without a null test, so a row must set the pointer that its kind
// uses. An Ignored row sets none.
struct KeyEntry {
    const char* key;
    Kind kind;
    float ObjectDescriptor::*f = nullptr;
    int8_t ObjectDescriptor::*i8 = nullptr;
    int32_t ObjectDescriptor::*i32 = nullptr;
    std::string ObjectDescriptor::*s = nullptr;
};

// These one-letter builders fix the kind and the pointer slot together, so the compiler rejects a
// row whose field has the wrong C++ type. It cannot tell F from W, or B from R, since those pairs
// share a field type; there the choice of letter decides how the text is parsed.
KeyEntry F(const char* key, float ObjectDescriptor::*m) { return {key, Kind::Decimal, m, nullptr, nullptr, nullptr}; }
KeyEntry W(const char* key, float ObjectDescriptor::*m) {
    return {key, Kind::WholeNumber, m, nullptr, nullptr, nullptr};
}
KeyEntry B(const char* key, int8_t ObjectDescriptor::*m) { return {key, Kind::Integer8, nullptr, m, nullptr, nullptr}; }
KeyEntry R(const char* key, int8_t ObjectDescriptor::*m) {
    return {key, Kind::RoundedDecimal8, nullptr, m, nullptr, nullptr};
}
KeyEntry I(const char* key, int32_t ObjectDescriptor::*m) {
    return {key, Kind::Integer32, nullptr, nullptr, m, nullptr};
}
KeyEntry T(const char* key, std::string ObjectDescriptor::*m) {
    return {key, Kind::Text, nullptr, nullptr, nullptr, m};
}

using D = ObjectDescriptor;

// To add a key, add a row here with the builder that suits its field; the reader, the checker and
// DescriptorKeys then pick it up. Keys should stay unique, because the search stops at the first
// match.
const KeyEntry Keys[] = {
    F("worldFTileRotate", &D::worldFTileRotate),
    T("worldFTileFollow", &D::worldFTileFollow),
    F("worldFTileTransparency", &D::worldFTileTransparency),
    B("worldFTileGOBACK", &D::worldFTileGOBACK),
    B("worldFTileTouchMove", &D::worldFTileTouchMove),
    I("worldFTileTouchTransparency", &D::worldFTileTouchTransparency),
    I("worldFTilePlayerID", &D::worldFTilePlayerID),
    F("worldFTileExpansionValue", &D::worldFTileExpansionValue),
    B("worldFTileIsGUI", &D::worldFTileIsGUI),
    B("worldFStretch", &D::worldFStretch),
    I("worldFTileMove", &D::worldFTileMove),
    F("worldFTileVELO", &D::worldFTileVELO),
    I("worldFTilePlayerMOVE", &D::worldFTilePlayerMOVE),
    B("worldFTilePLINKI", &D::worldFTilePLINKI),
    F("worldFTileGravity", &D::worldFTileGravity),
    B("worldFTileCollision", &D::worldFTileCollision),
    F("worldFTileScrollH", &D::worldFTileScrollH),
    B("worldFTileCollisionDestroy", &D::worldFTileCollisionDestroy),
    W("worldFTileLaunch", &D::worldFTileLaunch),
    W("worldFTileGlobalGravity", &D::worldFTileGlobalGravity),
    I("worldFTileFollowObject", &D::worldFTileFollowObject),
    F("worldFTileMoveH", &D::worldFTileMoveH),
    F("worldFTileMoveV", &D::worldFTileMoveV),
    I("worldFTileUseMoveLogic", &D::worldFTileUseMoveLogic),
    I("worldFTileIsEMUMousePointer", &D::worldFTileIsEMUMousePointer),
    B("worldFTileUseKeyboard", &D::worldFTileUseKeyboard),
    I("worldFTileUseJoyStick", &D::worldFTileUseJoyStick),
    I("worldFTileIsHWMousePointer", &D::worldFTileIsHWMousePointer),
    I("worldFTileTouchRotate", &D::worldFTileTouchRotate),
    B("useLayerScroll", &D::useLayerScroll),
    F("worldGlobalScrollH", &D::worldGlobalScrollH),
    F("worldGlobalScrollV", &D::worldGlobalScrollV),
    W("worldFTileShadow", &D::worldFTileShadow),
    B("worldFTileTransport", &D::worldFTileTransport),
    W("worldFTileFlire", &D::worldFTileFlire),
    I("worldFTileID", &D::worldFTileID),
    T("worldFTileIDString", &D::worldFTileIDString),
    I("hp", &D::hp),
    T("useWeapon", &D::useWeapon),
    T("postEFFECT", &D::postEFFECT),
    F("worldFTileFadeOut", &D::worldFTileFadeOut),
    B("worldFTileLoopH", &D::worldFTileLoopH),
    B("worldFTileLoopV", &D::worldFTileLoopV),
    F("worldFTileFadeIn", &D::worldFTileFadeIn),
    F("worldFTileFadeInStep", &D::worldFTileFadeInStep),
    F("worldFTileBounceTopDown", &D::worldFTileBounceTopDown),
    R("worldFTileDoCrushH", &D::worldFTileDoCrushH),
    F("worldFTileCollisionSize", &D::worldFTileCollisionSize),
    T("geneseID", &D::geneseID),
    B("worldFTileRandomMove", &D::worldFTileRandomMove),
    I("worldFTileLifeTime", &D::worldFTileLifeTime),
    I("worldFTileTimerMS", &D::worldFTileTimerMS),
    B("worldFTilePattern", &D::worldFTilePattern),
    B("noSmooth", &D::noSmooth),
    I("animTimer", &D::animTimer),
    B("worldFTileUSEFX", &D::worldFTileUSEFX),
    T("animContainer", &D::animContainer),
    B("animAutoPlay", &D::animAutoPlay),
    B("worldFTileHideOnStart", &D::worldFTileHideOnStart),
    B("AI", &D::AI),
    I("worldFTileIsMirror", &D::worldFTileIsMirror),
    T("worldFTileMirrorAt", &D::worldFTileMirrorAt),
    T("worldFTileSoundFile", &D::worldFTileSoundFile),
    I("worldFTileSoundDuration", &D::worldFTileSoundDuration),
    B("worldFTileSoundVolume", &D::worldFTileSoundVolume),
    {"worldFTileAutoLoad", Kind::Ignored},
};

// Linear search by exact, case-sensitive text. The result points into the static table, so it
// stays valid after the call; null means the key is unknown.
const KeyEntry* FindKey(const std::string& key) {
    for (const KeyEntry& entry : Keys) {
        if (key == entry.key) return &entry;
    }
    return nullptr;
}

// What an author would want to know about a value: the number the engine reads when the
// line is not one, and the value an 8-bit field really keeps.
void CheckValue(const std::string& path, int32_t line, const KeyEntry& entry, const std::string& value) {
    std::string problem;
    switch (entry.kind) {
    case Kind::Decimal:
    case Kind::RoundedDecimal8: problem = DecimalProblem(value); break;
    case Kind::WholeNumber:
    case Kind::Integer8:
    case Kind::Integer32: problem = IntegerProblem(value); break;
    case Kind::Text:
    case Kind::Ignored: break;
    }
    // A malformed value gets this one error and no more: the checks below would only judge the
    // fallback number that the engine reads in its place.
    if (!problem.empty()) {
        ReportContent(path, line, Severity::Error, std::string(entry.key) + ": " + problem);
        return;
    }
    // Computed at full 32-bit width, before narrowing, so that the range test can see the
    // overflow. Other kinds get 0, which is never out of range. For example, "200" in an Integer8
    // field gives n = 200, and the warning reports the stored value as -56 (200 - 256).
    const int32_t n = entry.kind == Kind::Integer8          ? ReadInteger(value)
                      : entry.kind == Kind::RoundedDecimal8 ? RoundToInt32(ReadDecimal(value))
                                                            : 0;
    if ((entry.kind == Kind::Integer8 || entry.kind == Kind::RoundedDecimal8) && (n < -128 || n > 127)) {
        ReportContent(path, line, Severity::Warning,
                      std::string(entry.key) + " " + std::to_string(n) +
                          " does not fit 8 bits; the engine keeps the low 8 bits and reads " +
                          std::to_string(LowByte(n)));
    }
    // Copied into a std::string so that the comparisons below compare text; entry.key is a bare
    // char pointer, and == on it would compare addresses.
    const std::string key = entry.key;
    if (key == "worldFTileTransparency") {
        const float opacity = ReadDecimal(value);
        if (opacity < 0.0f || opacity > 255.0f) {
            ReportContent(path, line, Severity::Warning,
                          "worldFTileTransparency " + value +
                              " is outside 0 to 255; only the low 8 bits of the opacity count when it is drawn");
        }
    }
    // Tests the number as written, not the byte that is stored, so 256 draws both the 8-bit
    // warning above and this one.
    if (key == "worldFTileHideOnStart") {
        const int32_t hide = ReadInteger(value);
        if (hide < 0 || hide > 2) {
            ReportContent(path, line, Severity::Warning,
                          "worldFTileHideOnStart " + std::to_string(hide) +
                              " means nothing: 0 shows the object, 1 hides it, 2 starts it fully transparent");
        }
    }
}

}  // namespace

// Built once, on the first call, in table order; later calls return the same vector. Ignored keys
// are included, since a file may hold them too.
const std::vector<std::string>& DescriptorKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> names;
        for (const KeyEntry& entry : Keys) names.emplace_back(entry.key);
        return names;
    }();
    return keys;
}

void ApplyDescriptorPair(ObjectDescriptor& d, const std::string& key, const std::string& value) {
    FAULT_MARK();
    // No record is kept of which keys were set, so when a file repeats a key the last value wins.
    if (const KeyEntry* found = FindKey(key)) {
        const KeyEntry& entry = *found;
        switch (entry.kind) {
        case Kind::Decimal: d.*entry.f = ReadDecimal(value); break;
        case Kind::WholeNumber: d.*entry.f = static_cast<float>(ReadInteger(value)); break;
        case Kind::Integer8: d.*entry.i8 = LowByte(ReadInteger(value)); break;
        case Kind::Integer32: d.*entry.i32 = ReadInteger(value); break;
        // Rounding comes before narrowing: "199.6" becomes 200 and is then stored as -56, while
        // "2.5" becomes 2 because ties go to the even number.
        case Kind::RoundedDecimal8: d.*entry.i8 = LowByte(RoundToInt32(ReadDecimal(value))); break;
        case Kind::Text: d.*entry.s = value; break;
        case Kind::Ignored: break;
        }
    }
}

void RereadDescriptor(int32_t t) {
    if (t < 0 || static_cast<size_t>(t) >= World.Descriptors.size()) return;
    // The reset must come first, because reading only overwrites fields whose keys are in the
    // file; a key the editor removed would otherwise keep its old value. Objects already built are
    // not touched here, as CreateObject copied their values.
    World.Descriptors[static_cast<size_t>(t)] = ObjectDescriptor{};
    ReadDescriptor(t);
}

void ReadDescriptor(int32_t t) {
    FAULT_MARK();
    if (t < 0 || static_cast<size_t>(t) >= World.Descriptors.size() || static_cast<size_t>(t) >= World.TypeNames.size())
        return;
    const std::string path = World.GFX + World.TypeNames[static_cast<size_t>(t)] + ".dll";
    int32_t file = PfFileOpenRead(path);
    if (file == 0) return;
    ObjectDescriptor& d = World.Descriptors[static_cast<size_t>(t)];
    // Asked once per file. Without a collector the reporting work is skipped, and the stored
    // values are the same either way.
    const bool checked = ContentCollectorInstalled();
    // Declared outside the loop so that it lasts for the whole file, letting ReportPairShape look
    // at a pair in the light of the earlier ones.
    std::map<std::string, int32_t> seen;
    int32_t line = 1;
    // Line pairs: the key, then its value; at the end of the file a missing value
    // reads as empty text.
    while (!PfFileEof(file)) {
        FAULT_MARK();
        std::string key = PfFileReadLine(file);
        // Must be asked between the two reads. After the value has been read, a file whose last
        // line is a proper value would also be at its end and would look as if the value were
        // missing.
        const bool valueMissing = PfFileEof(file) != 0;
        std::string value = PfFileReadLine(file);
        // Stored before any check and whatever the checks find, so a reported problem never
        // changes what is loaded.
        ApplyDescriptorPair(d, key, value);
        if (checked) {
            const KeyEntry* entry = FindKey(key);
            // The end-of-file test separates harmless trailing blank lines from a blank pair in
            // the middle of the file, which falls through to the error below.
            if (key.empty() && value.empty() && PfFileEof(file) != 0) {
                // Empty lines at the very end pair up with nothing and change nothing.
            } else if (key.empty()) {
                ReportContent(path, line, Severity::Error,
                              "empty line where a key is expected: keys and values alternate line by line, so every "
                              "pair after it is read out of step; remove the line");
            } else if (entry == nullptr) {
                ReportUnknownName(path, line, Severity::Warning,
                                  "unknown key '" + key + "'; the engine skips it and its value",
                                  NameKind::DescriptorKey, key);
            } else {
                ReportPairShape(path, line, key, valueMissing, seen);
                // The value stands on the line after its key, hence line + 1; problems with the
                // key itself are reported at line.
                CheckValue(path, line + 1, *entry, value);
                ReportSetting(path, line, key, value);
            }
        }
        line += 2;
    }
    // The loop has no early exit, so each file that was opened reaches this close; a new return
    // inside the loop would leak the handle.
    PfFileClose(file);
}
