#define FAULT_MODULE "IO"
// Animation folders: the frames of each direction of an object's animContainer.
#include "animation_folders.h"

#include "content_report.h"
#include "numbers.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"

namespace {

// The frame tables of one direction, and the object's frame count for it.
struct DirectionFields {
    int32_t (ObjectFrames::*images)[FrameSlots];
    int32_t (ObjectFrames::*sprites)[FrameSlots];
    int32_t (ObjectFrames::*widths)[FrameSlots];
    int32_t (ObjectFrames::*heights)[FrameSlots];
    int32_t WorldObject::*count;
};

constexpr DirectionFields LeftFields{&ObjectFrames::LeftImages, &ObjectFrames::LeftSprites, &ObjectFrames::LeftWidths,
                                     &ObjectFrames::LeftHeights, &WorldObject::AnimFramesLeft};
constexpr DirectionFields RightFields{&ObjectFrames::RightImages, &ObjectFrames::RightSprites,
                                      &ObjectFrames::RightWidths, &ObjectFrames::RightHeights,
                                      &WorldObject::AnimFramesRight};
constexpr DirectionFields UpFields{&ObjectFrames::UpImages, &ObjectFrames::UpSprites, &ObjectFrames::UpWidths,
                                   &ObjectFrames::UpHeights, &WorldObject::AnimFramesUp};
constexpr DirectionFields DownFields{&ObjectFrames::DownImages, &ObjectFrames::DownSprites, &ObjectFrames::DownWidths,
                                     &ObjectFrames::DownHeights, &WorldObject::AnimFramesDown};
constexpr DirectionFields DefaultFields{&ObjectFrames::DefaultImages, &ObjectFrames::DefaultSprites,
                                        &ObjectFrames::DefaultWidths, &ObjectFrames::DefaultHeights,
                                        &WorldObject::AnimFramesDefault};

void LoadDirection(int32_t object, const char* subFolder, const DirectionFields& d) {
    FAULT_MARK();
    if (!ObjectInTable(object)) return;
    WorldObject& o = World.Objects[static_cast<size_t>(object)];

    int32_t last = o.MaxAnimFrames;
    if (last > FrameSlots - 1) last = FrameSlots - 1;

    // A direction without any frame ends with count 0, and every slot that holds no
    // frame of this object holds 0: the frame steppers treat a 0 sprite as "keep the
    // current sprite", so nothing of an earlier occupant of the slot can show. An object
    // without frame tables has nothing to clear; it gets its record with its first frame,
    // so an object whose folders hold none costs no record.
    ObjectFrames* frames = o.FramesSlot != 0 ? &OwnFrames(o) : nullptr;
    int32_t& count = o.*d.count;
    count = 0;
    const std::string prefix = World.ANIMSYSTEM + o.animContainer + subFolder;
    for (int32_t n = 1; n < FrameSlots; ++n) {
        FAULT_MARK();
        if (frames != nullptr) {
            int32_t& oldImage = (frames->*d.images)[n];
            int32_t& oldSprite = (frames->*d.sprites)[n];
            if (PfImageValid(oldImage)) PfImageFree(oldImage);
            if (PfSpriteValid(oldSprite)) PfSpriteFree(oldSprite);
            oldImage = 0;
            oldSprite = 0;
            (frames->*d.widths)[n] = 0;
            (frames->*d.heights)[n] = 0;
        }
        if (n > last) continue;

        const int32_t image = PfImageLoad(prefix + std::to_string(n) + World.GFXCODEC);
        if (image == 0) continue;  // a gap does not end the search
        if (frames == nullptr) frames = &OwnFrames(o);
        (frames->*d.images)[n] = image;
        PfImageSetTransparent(image, 255, 255, 255);
        const int32_t w = PfImageWidth(image);
        const int32_t h = PfImageHeight(image);
        const int32_t sprite = PfSpriteCreate(image);
        (frames->*d.sprites)[n] = sprite;
        count = n;
        const int32_t zw = RoundToInt32(static_cast<float>(w) * World.ScaleX);
        const int32_t zh = RoundToInt32(static_cast<float>(h) * World.ScaleY);
        PfSpriteZoom(sprite, zw, zh);
        (frames->*d.widths)[n] = zw;
        (frames->*d.heights)[n] = zh;
    }
    if (!ContentCollectorInstalled()) return;
    const ObjectFrames& loaded = FramesOf(o);
    for (int32_t n = 1; n < count; ++n) {
        if ((loaded.*d.images)[n] != 0) continue;
        ReportContent(prefix + std::to_string(n) + World.GFXCODEC, 0, Severity::Warning,
                      "frame " + std::to_string(n) + " is missing or does not load, while frame " +
                          std::to_string(count) +
                          " exists; the animation holds the frame before it one step longer. Number the frames 1, 2, "
                          "3 without gaps");
    }
}

}  // namespace

void LoadDirectionLeft(int32_t object) { LoadDirection(object, "\\LEFT\\", LeftFields); }
void LoadDirectionRight(int32_t object) { LoadDirection(object, "\\RIGHT\\", RightFields); }
void LoadDirectionUp(int32_t object) { LoadDirection(object, "\\UP\\", UpFields); }
void LoadDirectionDown(int32_t object) { LoadDirection(object, "\\DOWN\\", DownFields); }
void LoadDirectionDefault(int32_t object) { LoadDirection(object, "\\DEFAULT\\", DefaultFields); }
