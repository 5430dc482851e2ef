// Turns a numbered level file into placed, scaled objects and a grid of collision codes. LoadLevel
// handles the sounds and calls ParseLevelFile, which reads the file in passes and gives matching
// line groups to CreateObject. That copies a type's descriptor into the object, scales it, loads
// its animation frames and sound, and records a snapshot. Once the objects stand, the map is
// shifted to its start, the grid is sized and the codes are marked. The steps share globals such
// as ScaleX, LastObjectIndex and AreaWidth, so their order matters.
#define FAULT_MODULE "IO"
#include "IO.h"

#include <cstdio>

#include "ENGINE_INTERNALS.h"
#include "ENV.h"
#include "GFXCORE.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "systemcore.h"

// ---------------------------------------------------------------------------
// Animation folders

namespace {

// The frame tables of one direction of an object.
struct DirectionFields {
    // The tables are indexed by frame number, so LoadDirection starts at slot 1 and leaves slot 0
    // alone.
    int32_t* images;
    int32_t* sprites;
    int32_t* widths;
    int32_t* heights;
    int32_t* count;
};

// Releases and zeroes each slot before refilling it, so it can run again on an object that already
// has frames. The select function picks the tables, which lets all five directions share this
// loop. An index outside Objects returns with nothing touched.
void LoadDirection(int32_t object, const char* subFolder, DirectionFields (*select)(WorldObject&)) {
    FAULT_MARK();
    if (object < 0 || static_cast<size_t>(object) >= Objects.size()) return;
    WorldObject& o = Objects[static_cast<size_t>(object)];
    DirectionFields d = select(o);

    // With room for frames 1 to 31, a MaxAnimFrames of 40 is cut to 31. At zero or below no file
    // is looked for and the loop just clears the slots.
    int32_t last = o.MaxAnimFrames;
    if (last > FrameSlots - 1) last = FrameSlots - 1;

    // A direction without any frame ends with count 0, and every slot that holds no
    // frame of this object holds 0: the frame steppers treat a 0 sprite as "keep the
    // current sprite", so nothing of an earlier occupant of the slot can show.
    *d.count = 0;
    const std::string prefix = ANIMSYSTEM + o.animContainer + subFolder;
    for (int32_t n = 1; n < FrameSlots; ++n) {
        FAULT_MARK();
        // Both handles are released before the zeros below overwrite them; the other way round
        // they would be lost.
        if (PfImageValid(d.images[n])) PfImageFree(d.images[n]);
        if (PfSpriteValid(d.sprites[n])) PfSpriteFree(d.sprites[n]);
        d.images[n] = 0;
        d.sprites[n] = 0;
        d.widths[n] = 0;
        d.heights[n] = 0;
        // Slots above the limit have been cleared by now but get no file, which is why the loop
        // runs to the end of the table and not to last.
        if (n > last) continue;

        // Frame 3 of the left direction is ANIMSYSTEM + animContainer + "\LEFT\" + "3" + GFXCODEC.
        // Numbers carry no leading zeros.
        int32_t image = PfImageLoad(prefix + std::to_string(n) + GFXCODEC);
        d.images[n] = image;
        if (image == 0) continue;  // a gap does not end the search
        // Pure white is the see-through colour of the frames.
        PfImageSetTransparent(image, 255, 255, 255);
        const int32_t w = PfImageWidth(image);
        const int32_t h = PfImageHeight(image);
        d.sprites[n] = PfSpriteCreate(image);
        *d.count = n;
        // The tables store the zoomed size, not the file's: a 64 pixel wide image at ScaleX 1.5 is
        // kept as 96. The scale factors must therefore be computed before any direction is loaded.
        const int32_t zw = RoundToInt32(static_cast<float>(w) * ScaleX);
        const int32_t zh = RoundToInt32(static_cast<float>(h) * ScaleY);
        PfSpriteZoom(d.sprites[n], zw, zh);
        d.widths[n] = zw;
        d.heights[n] = zh;
    }
}

DirectionFields LeftFields(WorldObject& o) {
    return {o.LeftImages, o.LeftSprites, o.LeftWidths, o.LeftHeights, &o.AnimFramesLeft};
}
DirectionFields RightFields(WorldObject& o) {
    return {o.RightImages, o.RightSprites, o.RightWidths, o.RightHeights, &o.AnimFramesRight};
}
DirectionFields UpFields(WorldObject& o) { return {o.UpImages, o.UpSprites, o.UpWidths, o.UpHeights, &o.AnimFramesUp}; }
DirectionFields DownFields(WorldObject& o) {
    return {o.DownImages, o.DownSprites, o.DownWidths, o.DownHeights, &o.AnimFramesDown};
}
DirectionFields DefaultFields(WorldObject& o) {
    return {o.DefaultImages, o.DefaultSprites, o.DefaultWidths, o.DefaultHeights, &o.AnimFramesDefault};
}

bool InTable(int32_t object) { return object >= 0 && static_cast<size_t>(object) < Objects.size(); }

}  // namespace

void LoadDirectionLeft(int32_t object) { LoadDirection(object, "\\LEFT\\", LeftFields); }
void LoadDirectionRight(int32_t object) { LoadDirection(object, "\\RIGHT\\", RightFields); }
void LoadDirectionUp(int32_t object) { LoadDirection(object, "\\UP\\", UpFields); }
void LoadDirectionDown(int32_t object) { LoadDirection(object, "\\DOWN\\", DownFields); }
void LoadDirectionDefault(int32_t object) { LoadDirection(object, "\\DEFAULT\\", DefaultFields); }

// ---------------------------------------------------------------------------
// Screen scale factors

static const char* const BandAspectTexts[] = {"1.25", "1.33", "1.60", "1.66", "1.67",
                                              "1.70", "1.77", "1.78", "1.80"};

// Sets the factors to screen size over design size and, when the two aspects differ, refits the
// vertical factor to a 16:10 band as wide as the screen. An 800x600 design on a 1600x1200 screen
// gives 2 for both factors and returns early, leaving AspectText and the band values as they were.
void ComputeScaleFactors() {
    FAULT_MARK();
    float sourceWidth = SOURCEWIDTH;
    float sourceHeight = SOURCEHEIGHT;
    // Without a usable design size the content is taken as made for this screen.
    if (!(sourceWidth > 0.0f) || !(sourceHeight > 0.0f)) {
        sourceWidth = ScreenWidth;
        sourceHeight = ScreenHeight;
    }
    // Written as a negated comparison so that NaN is caught too. With no usable size on either
    // side the factors become 1 and the aspect values keep their earlier contents.
    if (!(sourceWidth > 0.0f) || !(sourceHeight > 0.0f)) {
        ScaleX = ScaleY = 1.0f;
        return;
    }

    ScaleX = ScreenWidth / sourceWidth;
    ScaleY = ScreenHeight / sourceHeight;
    SourceAspect = sourceWidth / sourceHeight;
    ScreenAspect = ScreenHeight != 0.0f ? ScreenWidth / ScreenHeight : 0.0f;
    // Sizes in the same proportion divide to the same float, so an exact comparison is enough
    // here.
    if (SourceAspect == ScreenAspect) return;

    char text[64];
    // Two decimals, rounded: 800x600 gives 1.3333 and the text "1.33". The table lookup below
    // compares text, so it relies on a locale that prints a decimal point.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(SourceAspect));
    AspectText = text;
    // On a 1280x1024 screen the unit is 80, the band 800 high and the bar below it 224. A design
    // height of 600 then gets a ScaleY of 800 / 600, about 1.33, in place of 1024 / 600.
    BandUnit = ScreenWidth / 16.0f;
    BandHeight = BandUnit * 10.0f;
    BottomBarHeight = ScreenHeight - BandHeight;
    ScaleY = BandHeight / sourceHeight;

    bool listed = false;
    for (const char* t : BandAspectTexts) listed = listed || AspectText == t;
    if (!listed) {
        ScaleY = ScaleY - (ScreenAspect - SourceAspect);
        BottomBarHeight = sourceHeight - ScreenHeight;
    }
}

// Converts position, size and speed from design units to screen units in place, so it must run
// once for each fresh set of values; a second call would scale them again. The factors are
// refreshed even when the index is outside the table. Positions and sizes round up: MapX 101 at
// ScaleX 1.5 is 151.5 and becomes 152.
void ScaleObject(int32_t object) {
    FAULT_MARK();
    ComputeScaleFactors();
    if (!InTable(object)) return;
    WorldObject& o = Objects[static_cast<size_t>(object)];
    o.MapX = static_cast<float>(CeilToInt32(o.MapX * ScaleX));
    o.MapY = static_cast<float>(CeilToInt32(o.MapY * ScaleY));
    o.Width = static_cast<float>(CeilToInt32(o.Width * ScaleX));
    o.Height = static_cast<float>(CeilToInt32(o.Height * ScaleY));
    // This single speed serves both axes, so it takes the ratio of the factors: 1.6 and 1.25
    // multiply it by 1.28. The test avoids a division by zero.
    if (ScaleY != 0.0f) o.worldFTileVELO = o.worldFTileVELO * (ScaleX / ScaleY);
    o.VeloX = o.VeloX * ScaleX;
    o.VeloY = o.VeloY * ScaleY;
    PfSpriteZoom(o.CurrentSprite, RoundToInt32(o.Width), RoundToInt32(o.Height));
}

// ---------------------------------------------------------------------------
// Grid and map placement

void CellOfPoint(float x, float y, int32_t& column, int32_t& row) {
    // A cell size of 0 puts every point off the grid except the origin.
    auto cell = [](float v, float size) -> int32_t {
        if (size == 0.0f) return v > 0.0f ? INT32_MAX : (v < 0.0f ? INT32_MIN : 0);
        // Rounding up puts a point on a cell's far edge into that cell: with a size of 32, 32
        // gives 1, 33 gives 2 and just 0 or slightly negative values give 0.
        return CeilToInt32(v / size);
    };
    column = cell(x, AreaWidth);
    row = cell(y, AreaHeight);
}

// Scales the cell size first, because each cell's position is its index times that scaled size:
// cell 3 at an AreaWidth of 48 starts at 144. ScaleX and ScaleY must be set beforehand.
void GridReset() {
    FAULT_MARK();
    AreaWidth = static_cast<float>(CeilToInt32(AreaWidth * ScaleX));
    AreaHeight = static_cast<float>(CeilToInt32(AreaHeight * ScaleY));
    // An inclusive index, hence the size minus 1 below. An empty Grid gives -1 and the loop does
    // not run.
    int32_t last = MATRIXSIZE < MatrixSizeLimit ? MATRIXSIZE : MatrixSizeLimit;
    if (last >= static_cast<int32_t>(Grid.size())) last = static_cast<int32_t>(Grid.size()) - 1;
    for (int32_t i = 0; i <= last; ++i) {
        std::vector<GridCell>& column = Grid[static_cast<size_t>(i)];
        // The same limit serves both directions, but columns may differ in length, so each one is
        // also held to its own size.
        for (int32_t j = 0; j <= last && j < static_cast<int32_t>(column.size()); ++j) {
            column[static_cast<size_t>(j)].CellX =
                static_cast<float>(CeilToInt32(static_cast<float>(i) * AreaWidth));
            column[static_cast<size_t>(j)].CellY =
                static_cast<float>(CeilToInt32(static_cast<float>(j) * AreaHeight));
        }
    }
}

// Marks the three corners of one object with its collision code. Codes of 9 or less
// mark nothing and clear nothing.
static void MarkObject(const WorldObject& o) {
    if (o.worldFTileCollision <= 9) return;
    // The corners are the origin, the far end in x and the far end in y. With cells of 32, an
    // object at 64,64 sized 32x32 marks cells 2,2 and 3,2 and 2,3.
    const float xs[3] = {o.MapX, o.MapX + o.Width, o.MapX};
    const float ys[3] = {o.MapY, o.MapY, o.MapY + o.Height};
    for (int k = 0; k < 3; ++k) {
        CellOfPoint(xs[k], ys[k], AreaX, AreaY);
        // With cells of 32, a corner at -10 rounds up to cell 0 and still marks it, while one at
        // -40 gives -1 and is skipped.
        if (AreaX < 0 || AreaY < 0) continue;
        // Corners beyond the last cell lie outside the grid and mark nothing.
        if (static_cast<size_t>(AreaX) >= Grid.size()) continue;
        std::vector<GridCell>& column = Grid[static_cast<size_t>(AreaX)];
        if (static_cast<size_t>(AreaY) >= column.size()) continue;
        // A later write replaces an earlier one, so where objects share a cell the one marked last
        // decides its code.
        column[static_cast<size_t>(AreaY)].Occupant = o.worldFTileCollision;
    }
}

// Holds LastObjectIndex inside the table so that callers can loop with <= safely. An empty table
// gives -1, which runs no loop.
static int32_t LastLiveIndex() {
    int32_t last = LastObjectIndex;
    if (last >= static_cast<int32_t>(Objects.size())) last = static_cast<int32_t>(Objects.size()) - 1;
    return last;
}

void MarkGrid() {
    FAULT_MARK();
    const int32_t last = LastLiveIndex();
    for (int32_t i = 0; i <= last; ++i) MarkObject(Objects[static_cast<size_t>(i)]);
}

// Makes the first object with the id string MAPSTART the origin of the map, or object 0 when there
// is none. With the start at 320,96, an object at 400,96 moves to 80,0.
void MapStartShift() {
    FAULT_MARK();
    const int32_t last = LastLiveIndex();
    if (last < 0) return;
    size_t start = 0;
    for (int32_t i = 0; i <= last; ++i) {
        if (Objects[static_cast<size_t>(i)].worldFTileIDString == "MAPSTART") {
            start = static_cast<size_t>(i);
            break;
        }
    }
    // Copied out before the loop because the start object moves as well; once it stands at 0,0 its
    // own fields no longer hold the distance.
    MatrixOffsetX = Objects[start].MapX;
    MatrixOffsetY = Objects[start].MapY;

    // Moving object i and then marking the whole grid, for every i in turn, leaves
    // exactly the marks of two passes: first each object k >= 1 at its old place in
    // index order (the last old-place write to a cell comes from the highest such k,
    // in the iteration just before k moves), then every object at its new place in
    // index order (the final iteration, which overwrites every cell it touches).
    // Doing the two passes keeps the result and avoids quadratic time in large levels.
    for (int32_t k = 1; k <= last; ++k) MarkObject(Objects[static_cast<size_t>(k)]);
    for (int32_t i = 0; i <= last; ++i) {
        WorldObject& o = Objects[static_cast<size_t>(i)];
        o.MapX -= MatrixOffsetX;
        o.MapY -= MatrixOffsetY;
    }
    MarkGrid();
}

// ---------------------------------------------------------------------------
// Snapshots

void TakeSnapshot(int32_t object) {
    // Records go into one running slot, in the order of the calls, and not under the object's
    // index.
    FAULT_MARK();
    if (!InTable(object) || Snapshots.empty()) return;
    // The last usable slot: a MAXOBJECTS of 500 with 300 records gives 299. SnapshotSlot is then
    // held between 0 and this value before it is used as an index.
    int32_t limit = MAXOBJECTS;
    if (limit > static_cast<int32_t>(Snapshots.size()) - 1) limit = static_cast<int32_t>(Snapshots.size()) - 1;
    if (limit < 0) limit = 0;
    if (SnapshotSlot > limit) SnapshotSlot = limit;
    if (SnapshotSlot < 0) SnapshotSlot = 0;

    const WorldObject& o = Objects[static_cast<size_t>(object)];
    ObjectSnapshot& s = Snapshots[static_cast<size_t>(SnapshotSlot)];
    s.worldFTileCollision = o.worldFTileCollision;
    s.Transparency = RoundToInt32(o.worldFTileTransparency);
    s.worldFTileRotate = o.worldFTileRotate;
    s.worldFTileVELO = o.worldFTileVELO;
    s.VeloX = o.VeloX;
    s.VeloY = o.VeloY;
    s.worldFTileMoveV = o.worldFTileMoveV;
    s.worldFTileMoveH = o.worldFTileMoveH;
    s.IsActive = o.IsActive;
    s.useWeapon = o.useWeapon;
    s.worldFTileIDString = o.worldFTileIDString;
    s.worldFTileLifeTime = o.worldFTileLifeTime;
    s.worldFTileTimerMS = o.worldFTileTimerMS;
    s.LifeTimeStamp = o.LifeTimeStamp;
    s.worldFTileSoundFile = o.worldFTileSoundFile;
    s.worldFTileSoundDuration = o.worldFTileSoundDuration;

    // The slot runs on across levels and stays on the last record once it gets there.
    ++SnapshotSlot;
    if (SnapshotSlot > limit) SnapshotSlot = limit;
}

// ---------------------------------------------------------------------------
// Level loading

std::string LevelFileName(int32_t level) { return SIMCORE + "LVL" + std::to_string(level) + ".dll"; }

// Built from CurrentLevel, so that must be set before the call: level 3 gives "#L3" between path
// and ending.
static std::string LevelSoundName() { return SOUNDPATH + "#L" + std::to_string(CurrentLevel) + SOUNDCODEC; }

// Builds object n from one line group of the level file. Returns false (and leaves
// the slot as it was) when the group names no type that binding finds.
static bool CreateObject(int32_t n, const std::string lines[8]) {
    FAULT_MARK();
    if (!BindObjectToType(lines[1], n)) return false;
    WorldObject& o = Objects[static_cast<size_t>(n)];
    // Stands in when CurrentType lies outside Descriptors, so the object gets default values and
    // nothing is read past the table's end.
    const ObjectDescriptor blank{};
    const ObjectDescriptor& d = (CurrentType >= 0 && static_cast<size_t>(CurrentType) < Descriptors.size())
                                    ? Descriptors[static_cast<size_t>(CurrentType)]
                                    : blank;

    o.worldFTileTransparency = d.worldFTileTransparency;
    // Keeps the starting value, which a worldFTileHideOnStart of 2 wipes from
    // worldFTileTransparency further down.
    o.TransparencyStart = RoundToInt32(o.worldFTileTransparency);
    o.worldFTileRotate = d.worldFTileRotate;
    o.postEFFECT = d.postEFFECT;
    o.worldFTileCollision = d.worldFTileCollision;
    o.worldFTileTouchTransparency = d.worldFTileTouchTransparency;
    o.worldFTileTouchRotate = d.worldFTileTouchRotate;
    o.worldFTileLifeTime = d.worldFTileLifeTime;
    o.worldFTileTimerMS = d.worldFTileTimerMS;
    o.worldFTileFadeIn = d.worldFTileFadeIn;
    o.worldFTileIsMirror = d.worldFTileIsMirror;
    o.worldFTileMirrorAt = d.worldFTileMirrorAt;
    o.worldFTileFlire = d.worldFTileFlire;
    o.worldFTileRandomMove = d.worldFTileRandomMove;
    o.worldFTileUseMoveLogic = d.worldFTileUseMoveLogic;
    o.worldFTileFadeInStep = d.worldFTileFadeInStep;
    o.animAutoPlay = d.animAutoPlay;
    o.animContainer = d.animContainer;
    o.animTimer = d.animTimer;
    o.worldFStretch = d.worldFStretch;

    // While the file is read, LastCollisionIndex is the next free entry. When the list is full the
    // object is still created, just not listed.
    if (o.worldFTileCollision == 1 && LastCollisionIndex >= 0 &&
        static_cast<size_t>(LastCollisionIndex) < CollisionList.size()) {
        CollisionList[static_cast<size_t>(LastCollisionIndex)] = n;
        ++LastCollisionIndex;
    }

    o.worldFTileHideOnStart = d.worldFTileHideOnStart;
    o.worldFTilePlayerID = d.worldFTilePlayerID;
    o.worldFTileUseKeyboard = d.worldFTileUseKeyboard;
    o.worldFTileUseJoyStick = LowByte(d.worldFTileUseJoyStick);
    o.worldFTileMoveH = d.worldFTileMoveH;
    o.worldFTileMoveV = d.worldFTileMoveV;
    o.worldFTileVELO = d.worldFTileVELO;
    // Both axes start from the unscaled speed; ScaleObject then multiplies each by its own factor,
    // so these lines must stay ahead of it.
    o.VeloX = o.worldFTileVELO;
    o.VeloY = o.worldFTileVELO;
    o.CanMoveH = 1;
    o.CanMoveV = 1;
    o.worldFTileTransport = d.worldFTileTransport;
    o.worldFTileFollow = d.worldFTileFollow;
    o.worldFTileFollowObject = d.worldFTileFollowObject;
    o.worldFTileIDString = d.worldFTileIDString;
    o.useWeapon = d.useWeapon;
    o.AI = d.AI;
    o.worldFTileSoundFile = d.worldFTileSoundFile;
    o.worldFTileSoundDuration = d.worldFTileSoundDuration;
    o.SoundStartTime = 0;
    o.worldFTileSoundVolume = d.worldFTileSoundVolume;

    o.MapX = ReadDecimal(lines[3]);
    o.MapY = ReadDecimal(lines[4]);
    o.Width = ReadDecimal(lines[5]);
    o.Height = ReadDecimal(lines[6]);
    PfSpriteZoom(o.CurrentSprite, RoundToInt32(o.Width), RoundToInt32(o.Height));

    // Must follow the reads above, as it scales those fields in place, and precede the direction
    // loads, which use the factors it computes.
    ScaleObject(n);

    // An empty container or the word NOPE means the object has no animation, and its frame tables
    // are left alone.
    if (!o.animContainer.empty() && o.animContainer != "NOPE") {
        // The frame tables have room for frames 1 to 31.
        o.MaxAnimFrames = MAXANIMFRAMES > FrameSlots - 1 ? FrameSlots - 1 : (MAXANIMFRAMES < 0 ? 0 : MAXANIMFRAMES);
        o.AnimFrame = 1;
        o.AnimLastStep = PfClock();
        LoadDirectionLeft(n);
        LoadDirectionRight(n);
        LoadDirectionUp(n);
        LoadDirectionDown(n);
        LoadDirectionDefault(n);
    }

    // Just the sprite is stretched to the screen; Width and Height keep their scaled values.
    // ClearEachFrame stays 0 for the rest of the level once one such object exists, until
    // ParseLevelFile sets it to 1 again.
    if (o.worldFStretch != 0) {
        ClearEachFrame = 0;
        PfSpriteZoom(o.CurrentSprite, RoundToInt32(ScreenWidth), RoundToInt32(ScreenHeight));
    }

    if (!o.worldFTileSoundFile.empty()) {
        // The slot's earlier sound is this slot's own; release it rather than leave it
        // playing or leaking.
        if (PfSoundValid(o.SoundIndex)) {
            PfSoundStop(o.SoundIndex);
            PfSoundFree(o.SoundIndex);
        }
        // Zeroed so that no released handle remains if the load below finds no sound.
        o.SoundIndex = 0;
        LoadObjectSound(n);
    }

    // Taken before the hide rules below, so the record holds the active flag and transparency the
    // object has when it is shown.
    TakeSnapshot(n);

    if (o.worldFTileHideOnStart == 1) o.IsActive = 0;
    if (o.worldFTileHideOnStart == 2) o.worldFTileTransparency = 0.0f;

    if (LevelLoading == 1) DrawLoadingFrame();
    return true;
}

// Reads the whole file once for each pass from 0 to 8 and creates just the groups whose last line
// equals the pass. Objects are thus ordered by that number first and by place in the file second:
// groups marked 2, 0, 1 become objects 2, 0 and 1. A number outside 0 to 8 creates nothing.
void ParseLevelFile(const std::string& path) {
    FAULT_MARK();
    // During reading this is the next free index; it becomes the last used index after the passes.
    LastObjectIndex = 0;
    LastCollisionIndex = 0;
    CollisionCount = 0;
    CurrentType = 0;
    MatrixOffsetX = 0.0f;
    MatrixOffsetY = 0.0f;
    ClearEachFrame = 1;

    // Objects beyond the table are never created: once it is full, reading stops.
    const int32_t capacity = static_cast<int32_t>(Objects.size());
    bool full = capacity == 0;

    for (int32_t pass = 0; pass <= 8 && !full; ++pass) {
        FAULT_MARK();
        int32_t file = PfFileOpenRead(path);
        if (file == 0) {
            // The flag is raised and the next pass tries the file again; if none opens it, no
            // object is created.
            LevelFileMissing = 1;
            continue;
        }
        // Each pass reopens the file, so these two header lines must be consumed every time or the
        // groups would be read out of step.
        MatrixOffsetX = static_cast<float>(ReadInteger(PfFileReadLine(file)));
        MatrixOffsetY = static_cast<float>(ReadInteger(PfFileReadLine(file)));
        std::string lines[8];
        while (true) {
            FAULT_MARK();
            lines[0] = PfFileReadLine(file);
            // Tested before the other seven lines are read, since the end marker stands alone and
            // is not part of a group.
            if (lines[0] == "ENGINETILEINFOEND") break;
            for (int k = 1; k < 8; ++k) lines[k] = PfFileReadLine(file);
            if (ReadInteger(lines[7]) == pass) {
                // Leaves the inner loop without returning, so the file is still closed below, and
                // full then ends the passes.
                if (LastObjectIndex >= capacity) {
                    full = true;
                    break;
                }
                // The index moves on only after success, so a group with an unknown type leaves no
                // hole and its slot goes to the next one.
                if (CreateObject(LastObjectIndex, lines)) ++LastObjectIndex;
            }
            // Ends the pass for a file that stops without the end marker.
            if (PfFileEof(file)) break;
        }
        PfFileClose(file);
    }

    // The count is saved before both indexes step back from next free to last used: 3 entries give
    // a CollisionCount of 3 and a LastCollisionIndex of 2. Zero stays 0 and does not become -1.
    CollisionCount = LastCollisionIndex;
    if (LastObjectIndex > 0) --LastObjectIndex;
    if (LastCollisionIndex > 0) --LastCollisionIndex;

    // The shift needs the last used index set above. GridReset changes the cell size the shift
    // marked with, so the grid is marked again afterwards.
    MapStartShift();
    GridReset();
    MarkGrid();
}

// Swaps the level sound, plays the loading sound while the file is parsed, then starts the level
// sound. CurrentLevel is set first because both the sound name and the file name depend on it.
void LoadLevel() {
    FAULT_MARK();
    CurrentLevel = RequestedLevel;
    LevelLoading = 1;

    if (PfSoundValid(LevelSound)) {
        PfSoundStop(LevelSound);
        PfSoundFree(LevelSound);
        LevelSound = -1;
    }
    LevelSound = PfSoundLoad(LevelSoundName());
    // A failed load is folded into -1, the one value tested for "no level sound" at the end.
    if (LevelSound == 0) LevelSound = -1;

    if (PfSoundValid(LoadSoundId)) {
        PfSoundStop(LoadSoundId);
        PfSoundFree(LoadSoundId);
    }
    LoadSoundId = PfSoundLoad(SOUNDPATH + FILELOADMUSIC + SOUNDCODEC);
    if (LoadSoundId != 0) PfSoundPlay(LoadSoundId, 1);

    ParseLevelFile(LevelFileName(CurrentLevel));

    MultitaskDelay = MultitaskConfigured;

    // Stopped but not released: LoadSoundId keeps its handle, and the next call frees it before
    // loading anew.
    if (PfSoundValid(LoadSoundId)) PfSoundStop(LoadSoundId);

    if (LevelSound != -1) {
        // Level 999 plays at 10, level 1000 at 100.
        PfSoundVolume(LevelSound, CurrentLevel > 999 ? 100 : 10);
        PfSoundPlay(LevelSound, 1);
    } else {
        WriteWarning("COULD NOT FIND SOUND:" + LevelSoundName());
    }
    LevelLoading = 0;
}
