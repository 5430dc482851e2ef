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

// The frame tables of one direction of an object.
struct DirectionFields {
    int32_t* images;
    int32_t* sprites;
    int32_t* widths;
    int32_t* heights;
    int32_t* count;
};

void LoadDirection(int32_t object, const char* subFolder, DirectionFields (*select)(WorldObject&)) {
    FAULT_MARK();
    if (!ObjectInTable(object)) return;
    WorldObject& o = Objects[static_cast<size_t>(object)];
    DirectionFields d = select(o);

    int32_t last = o.MaxAnimFrames;
    if (last > FrameSlots - 1) last = FrameSlots - 1;

    // A direction without any frame ends with count 0, and every slot that holds no
    // frame of this object holds 0: the frame steppers treat a 0 sprite as "keep the
    // current sprite", so nothing of an earlier occupant of the slot can show.
    *d.count = 0;
    const std::string prefix = ANIMSYSTEM + o.animContainer + subFolder;
    for (int32_t n = 1; n < FrameSlots; ++n) {
        FAULT_MARK();
        if (PfImageValid(d.images[n])) PfImageFree(d.images[n]);
        if (PfSpriteValid(d.sprites[n])) PfSpriteFree(d.sprites[n]);
        d.images[n] = 0;
        d.sprites[n] = 0;
        d.widths[n] = 0;
        d.heights[n] = 0;
        if (n > last) continue;

        int32_t image = PfImageLoad(prefix + std::to_string(n) + GFXCODEC);
        d.images[n] = image;
        if (image == 0) continue;  // a gap does not end the search
        PfImageSetTransparent(image, 255, 255, 255);
        const int32_t w = PfImageWidth(image);
        const int32_t h = PfImageHeight(image);
        d.sprites[n] = PfSpriteCreate(image);
        *d.count = n;
        const int32_t zw = RoundToInt32(static_cast<float>(w) * ScaleX);
        const int32_t zh = RoundToInt32(static_cast<float>(h) * ScaleY);
        PfSpriteZoom(d.sprites[n], zw, zh);
        d.widths[n] = zw;
        d.heights[n] = zh;
    }
    if (!ContentCollectorInstalled()) return;
    for (int32_t n = 1; n < *d.count; ++n) {
        if (d.images[n] != 0) continue;
        ReportContent(prefix + std::to_string(n) + GFXCODEC, 0, Severity::Warning,
                      "frame " + std::to_string(n) + " is missing or does not load, while frame " +
                          std::to_string(*d.count) +
                          " exists; the animation holds the frame before it one step longer. Number the frames 1, 2, "
                          "3 without gaps");
    }
}

DirectionFields LeftFields(WorldObject& o) {
    return {o.Frames.LeftImages, o.Frames.LeftSprites, o.Frames.LeftWidths, o.Frames.LeftHeights, &o.AnimFramesLeft};
}
DirectionFields RightFields(WorldObject& o) {
    return {o.Frames.RightImages, o.Frames.RightSprites, o.Frames.RightWidths, o.Frames.RightHeights,
            &o.AnimFramesRight};
}
DirectionFields UpFields(WorldObject& o) {
    return {o.Frames.UpImages, o.Frames.UpSprites, o.Frames.UpWidths, o.Frames.UpHeights, &o.AnimFramesUp};
}
DirectionFields DownFields(WorldObject& o) {
    return {o.Frames.DownImages, o.Frames.DownSprites, o.Frames.DownWidths, o.Frames.DownHeights, &o.AnimFramesDown};
}
DirectionFields DefaultFields(WorldObject& o) {
    return {o.Frames.DefaultImages, o.Frames.DefaultSprites, o.Frames.DefaultWidths, o.Frames.DefaultHeights,
            &o.AnimFramesDefault};
}

}  // namespace

void LoadDirectionLeft(int32_t object) { LoadDirection(object, "\\LEFT\\", LeftFields); }
void LoadDirectionRight(int32_t object) { LoadDirection(object, "\\RIGHT\\", RightFields); }
void LoadDirectionUp(int32_t object) { LoadDirection(object, "\\UP\\", UpFields); }
void LoadDirectionDown(int32_t object) { LoadDirection(object, "\\DOWN\\", DownFields); }
void LoadDirectionDefault(int32_t object) { LoadDirection(object, "\\DEFAULT\\", DefaultFields); }
