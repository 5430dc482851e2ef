#define FAULT_MODULE "DESCRIPTOR"
#include "descriptor.h"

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

struct KeyEntry {
    const char* key;
    Kind kind;
    float ObjectDescriptor::*f = nullptr;
    int8_t ObjectDescriptor::*i8 = nullptr;
    int32_t ObjectDescriptor::*i32 = nullptr;
    std::string ObjectDescriptor::*s = nullptr;
};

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

}  // namespace

void ApplyDescriptorPair(ObjectDescriptor& d, const std::string& key, const std::string& value) {
    FAULT_MARK();
    for (const KeyEntry& entry : Keys) {
        if (key != entry.key) continue;
        switch (entry.kind) {
        case Kind::Decimal: d.*entry.f = ReadDecimal(value); break;
        case Kind::WholeNumber: d.*entry.f = static_cast<float>(ReadInteger(value)); break;
        case Kind::Integer8: d.*entry.i8 = LowByte(ReadInteger(value)); break;
        case Kind::Integer32: d.*entry.i32 = ReadInteger(value); break;
        case Kind::RoundedDecimal8: d.*entry.i8 = LowByte(RoundToInt32(ReadDecimal(value))); break;
        case Kind::Text: d.*entry.s = value; break;
        case Kind::Ignored: break;
        }
        return;
    }
}

void ReadDescriptor(int32_t t) {
    FAULT_MARK();
    if (t < 0 || static_cast<size_t>(t) >= Descriptors.size() || static_cast<size_t>(t) >= TypeNames.size()) return;
    int32_t file = PfFileOpenRead(GFX + TypeNames[static_cast<size_t>(t)] + ".dll");
    if (file == 0) return;
    ObjectDescriptor& d = Descriptors[static_cast<size_t>(t)];
    // Line pairs: the key, then its value; at the end of the file a missing value
    // reads as empty text.
    while (!PfFileEof(file)) {
        FAULT_MARK();
        std::string key = PfFileReadLine(file);
        std::string value = PfFileReadLine(file);
        ApplyDescriptorPair(d, key, value);
    }
    PfFileClose(file);
}
