// Lists the image and sound folders and lets objects find their type and sound by name.
// BuildTypeCatalogue fills parallel tables of names, images and descriptors, and
// BuildSoundCatalogue fills the sound names. BindObjectToType and LoadObjectSound search those
// tables, so the catalogues must be built first. Files that cannot be used are reported as content
// errors and the build goes on.
#define FAULT_MODULE "GFXCORE"
#include "catalogue.h"

#include "content_report.h"
#include "descriptor.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"

// The base name of a listed file: everything before the first occurrence of the
// extension, compared with its case as written, so "X.BMP" with ".bmp" gives "".
static std::string BaseName(const std::string& entry, const std::string& extension) {
    // The match need not be at the end: "tree.bmp.bak" with ".bmp" gives "tree".
    size_t at = entry.find(extension);
    if (at == std::string::npos) return std::string();
    return entry.substr(0, at);
}

void BuildTypeCatalogue() {
    FAULT_MARK();
    std::vector<std::string> entries = PfListFolder(World.GFX, "*" + World.GFXCODEC + "*");

    // Holds the last index, not the number of files: 5 files give 4. One file and none both give
    // 0, so the tables have at least one slot, with an empty name when the folder is empty.
    World.TypeCount = entries.empty() ? 0 : static_cast<int32_t>(entries.size()) - 1;
    const size_t size = static_cast<size_t>(World.TypeCount) + 1;
    World.TypeNames.assign(size, std::string());
    for (size_t t = 0; t < entries.size(); ++t) {
        World.TypeNames[t] = BaseName(entries[t], World.GFXCODEC);
        if (World.TypeNames[t].empty() && !World.GFXCODEC.empty() && ContentCollectorInstalled()) {
            ReportContent(World.GFX + entries[t], 0, Severity::Error,
                          "the file name holds the image ending '" + World.GFXCODEC +
                              "' only in another case, so it gives no type name; rename it to end in " +
                              World.GFXCODEC);
        }
    }
    // Names, images and descriptors get the same size, so one type index is valid in all three.
    World.TypeSprites.assign(size, 0);
    World.Descriptors.assign(size, ObjectDescriptor{});

    for (int32_t t = 0; t <= World.TypeCount; ++t) {
        FAULT_MARK();
        const size_t i = static_cast<size_t>(t);
        World.TypeSprites[i] = PfImageLoad(World.GFX + World.TypeNames[i] + World.GFXCODEC);
        if (World.TypeSprites[i] == 0) {
            // An empty name is not reported here: it comes from an empty folder or from an entry
            // the loop above deals with.
            if (!World.TypeNames[i].empty()) {
                ReportContent(World.GFX + World.TypeNames[i] + World.GFXCODEC, 0, Severity::Error,
                              "the image does not load, so type '" + World.TypeNames[i] +
                                  "' has no picture and its descriptor is not read; save it again as a " +
                                  World.GFXCODEC + " image");
            }
            continue;
        }
        PfImageSetTransparent(World.TypeSprites[i], 255, 255, 255);
        ReadDescriptor(t);
        // Moves on just for images that load. If types 3 and 4 of 0 to 4 fail, it ends at 2 and
        // BindObjectToType does not search them; a failed type below it can still bind.
        World.LastTypeIndex = t;
    }
}

void BuildSoundCatalogue() {
    FAULT_MARK();
    std::vector<std::string> entries = PfListFolder(World.SOUNDPATH, "*" + World.SOUNDCODEC + "*");
    // The sound table has a fixed number of slots; files beyond it are not catalogued.
    if (entries.size() > static_cast<size_t>(SoundSlotCount)) {
        // Reported before the resize below drops these entries.
        for (size_t k = static_cast<size_t>(SoundSlotCount); k < entries.size(); ++k) {
            ReportContent(World.SOUNDPATH + entries[k], 0, Severity::Error,
                          "the sound table holds " + std::to_string(SoundSlotCount) +
                              " sounds and this one is beyond it, so no object can play it");
        }
        entries.resize(static_cast<size_t>(SoundSlotCount));
    }
    // Done even for an empty folder, because slot 0 is written in that case as well.
    if (World.Sounds.size() < static_cast<size_t>(SoundSlotCount))
        World.Sounds.resize(static_cast<size_t>(SoundSlotCount));

    if (!entries.empty()) World.LastSoundIndex = static_cast<int32_t>(entries.size()) - 1;
    if (entries.empty()) {
        World.Sounds[0].SoundName.clear();
        return;
    }
    for (size_t k = 0; k < entries.size(); ++k) World.Sounds[k].SoundName = BaseName(entries[k], World.SOUNDCODEC);
}

// Gives the object a sprite of the first type with exactly this name and returns the type's index.
// With no match or an object outside the table it returns -1 and leaves the object unchanged.
int32_t BindObjectToType(const std::string& name, int32_t object) {
    FAULT_MARK();
    if (!ObjectInTable(object)) return -1;
    WorldObject& o = World.Objects[static_cast<size_t>(object)];
    for (int32_t t = 0; t <= World.LastTypeIndex; ++t) {
        const size_t i = static_cast<size_t>(t);
        if (i >= World.TypeNames.size() || i >= World.TypeSprites.size()) break;
        if (World.TypeNames[i] != name) continue;
        if (PfSpriteValid(o.CurrentSprite)) PfSpriteFree(o.CurrentSprite);
        // After a binding both fields hold the same handle, so validity is asked again here, after
        // the first release, and not once for both.
        if (PfSpriteValid(o.BoundSprite)) PfSpriteFree(o.BoundSprite);
        // A type whose image did not load still binds, without a sprite.
        o.CurrentSprite = World.TypeSprites[i] != 0 ? PfSpriteCreate(World.TypeSprites[i]) : 0;
        o.BoundSprite = o.CurrentSprite;
        o.ObjectFile = name;
        o.IsActive = 1;
        Level.CurrentType = t;
        return t;
    }
    return -1;
}

// Compares the object's sound name exactly with the catalogued base names. Without a match
// SoundIndex keeps its value.
void LoadObjectSound(int32_t object) {
    FAULT_MARK();
    if (!ObjectInTable(object)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(object)];
    for (int32_t k = 0; k <= World.LastSoundIndex && k < static_cast<int32_t>(World.Sounds.size()); ++k) {
        if (World.Sounds[static_cast<size_t>(k)].SoundName != o.worldFTileSoundFile) continue;
        // Every matching slot loads the file again; only the last copy is kept.
        if (PfSoundValid(o.SoundIndex)) {
            PfSoundStop(o.SoundIndex);
            PfSoundFree(o.SoundIndex);
        }
        o.SoundIndex = PfSoundLoad(World.SOUNDPATH + o.worldFTileSoundFile + World.SOUNDCODEC);
    }
}
