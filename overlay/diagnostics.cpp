// Draws debugging output over the finished picture: the grid cells as outlines, sixteen numbered
// engine lines, a block of text beside each moving object, and the mouse dot. The values come from
// World, Level, Program and View, which are read and not changed. Building a line is kept apart
// from drawing it, so DiagnosticsLine can be called without a screen. Each text is tested against
// the screen edges before it reaches PfDrawText.
#define FAULT_MODULE "OUTPUT"
#include "diagnostics.h"

#include <cstdio>
#include <string>

#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_system.h"
#include "state.h"

// Overlay text colour.
constexpr int32_t TextR = 0, TextG = 200, TextB = 0;

// Six digits after the point, as the C library writes a double with "%f".
static std::string Fixed6(float value) {
    // The largest float has 39 digits before the point; with a sign, the point and six decimals
    // that makes 47 characters, so 64 bytes hold every value.
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    if (n < 0) return std::string();
    // snprintf returns the length it wanted to write, not what fitted. The cap at 63 keeps the
    // string from reading past the buffer.
    return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

static std::string Int(int32_t value) { return std::to_string(value); }
static std::string Rounded(float value) { return std::to_string(RoundToInt32(value)); }

// Text that lies wholly outside the back buffer shows nothing, so it is not drawn.
// Glyphs of the monospaced font are narrower than a line is high, which bounds the
// width of a text from its length without measuring it.
static bool TextOffScreen(int32_t x, int32_t y, size_t length, int32_t lineHeight) {
    if (static_cast<float>(x) >= Program.DesktopWidth || static_cast<float>(y) >= Program.DesktopHeight) return true;
    // The sum is taken in 64 bits because a y near the int32 limit would overflow. With a line
    // height of 16, y = -16 is off screen and y = -15 still shows one row.
    if (static_cast<int64_t>(y) + lineHeight <= 0) return true;
    // Each glyph counts as one line height wide: ten characters at height 16 count as 160 pixels,
    // so x = -160 is dropped and x = -159 is drawn. The estimate is too wide rather than too
    // narrow, so visible text is kept.
    return static_cast<int64_t>(x) + static_cast<int64_t>(length) * lineHeight <= 0;
}

static void DrawLine(int32_t x, int32_t y, const std::string& text, int32_t lineHeight) {
    if (text.empty() || TextOffScreen(x, y, text.size(), lineHeight)) return;
    PfDrawText(x, y, text, TextR, TextG, TextB);
}

void DrawGridOverlay() {
    FAULT_MARK();
    PfTextTransparent(1);
    const int32_t w = RoundToInt32(World.AreaWidth);
    const int32_t h = RoundToInt32(World.AreaHeight);
    // MATRIXSIZE is limited to the grid's size when read; the table bounds it again.
    const int64_t last = World.MATRIXSIZE;
    // The bound is inclusive: a MATRIXSIZE of 3 visits columns 0 to 3, if the table has them. A
    // negative size draws nothing, and the 64-bit counter cannot overflow even at the largest
    // int32 size.
    for (int64_t i = 0; i <= last && static_cast<size_t>(i) < World.Grid.size(); ++i) {
        FAULT_MARK();
        const std::vector<GridCell>& column = World.Grid[static_cast<size_t>(i)];
        for (int64_t j = 0; j <= last && static_cast<size_t>(j) < column.size(); ++j) {
            const GridCell& cell = column[static_cast<size_t>(j)];
            const float x = cell.CellX + Level.MatrixOffsetX;
            const float y = cell.CellY + Level.MatrixOffsetY;
            // Only the top-left corner is tested. The condition is written as a negated "inside"
            // test so that a NaN coordinate, for which every comparison is false, is skipped
            // before it gets to RoundToInt32.
            if (!(x >= -1.0f && x < Program.DesktopWidth && y >= -1.0f && y < Program.DesktopHeight)) continue;
            if (cell.Occupant != 0) {
                PfDrawBox(RoundToInt32(x), RoundToInt32(y), w, h, 255, 0, 0, 0);
            } else {
                PfDrawBox(RoundToInt32(x), RoundToInt32(y), w, h, 100, 100, 100, 0);
            }
        }
    }
}

// Lines count from 1, and any other number gives an empty string, which DrawLine skips.
std::string DiagnosticsLine(int line) {
    switch (line) {
    case 1:
        return "AREA-H: " + Fixed6(World.AreaHeight) + " AREA-W :" + Fixed6(World.AreaWidth) +
               " AREAS: " + Int(World.MATRIXSIZE) + "*" + Int(World.MATRIXSIZE) + " AREA X" + Int(View.AreaX) + ":Y" +
               Int(View.AreaY);
    case 2: return "AI-COLLSIONOBJECTS " + Int(Level.LastCollisionIndex);
    case 3: return "AI-HIT:  + ";
    case 4: return "SCALER X: " + Fixed6(World.ScaleX) + " SCALER Y: " + Fixed6(World.ScaleY);
    case 5:
        return "SRC_SCRW: " + Rounded(World.SOURCEWIDTH) + "  SRC_SCRH: " + Rounded(World.SOURCEHEIGHT) +
               " SCRW: " + Rounded(Program.ScreenWidth) + "  SCRH: " + Rounded(Program.ScreenHeight);
    case 6: return "ACTUAL SCOPE AT: ";
    case 7: return "TOTAL ORBA - TESSARA OBJECTS: " + Int(Level.LastObjectIndex);
    case 8: return "MULTITASK ENGINE DELAY (ms):" + Int(World.MultitaskDelay);
    case 9: return "ANIM_PATH: " + World.ANIMSYSTEM;
    case 10: return "MAXANIMFRAMES/OBJECT: " + Int(World.MAXANIMFRAMES);
    case 11: return "FX-SOUNDS: " + Int(World.LastSoundIndex);
    case 12: return "SOUNDPATH: " + World.SOUNDPATH;
    case 13: {
        std::string name;
        // LastSoundIndex may lie outside the table, for instance when it is negative. The name
        // then stays empty and the line shows just the path and the codec.
        if (World.LastSoundIndex >= 0 && static_cast<size_t>(World.LastSoundIndex) < World.Sounds.size())
            name = World.Sounds[static_cast<size_t>(World.LastSoundIndex)].SoundName;
        return "LAST SOUND:" + World.SOUNDPATH + name + World.SOUNDCODEC;
    }
    case 14: return "LEVEL LOADSOUND:" + World.FILELOADMUSIC;
    case 15: return "LEVEL LOADSOUND_ID:" + Int(World.LoadSoundId);
    case 16: return "MAPID#:" + Int(World.CurrentLevel);
    default: return std::string();
    }
}

// Offsets below an object's screen position of the thirteen lines of its block.
static const int32_t BlockOffsets[13] = {14, 28, 42, 56, 70, 84, 98, 112, 126, 140, 154, 170, 184};

static std::string BlockLine(int line, int32_t index, const WorldObject& o, int32_t sx, int32_t sy) {
    switch (line) {
    case 0: return "LifeTime:" + Int(o.worldFTileLifeTime);
    case 1: return "InternalID" + Int(index);
    case 2: return "InternalName" + o.worldFTileIDString;
    case 3: return "MapX:" + Int(sx) + "  MapY:" + Int(sy);
    case 4: return "ANIM CONTAINER: " + o.animContainer;
    case 5: return "AnimFramesLeft:" + Int(o.AnimFramesLeft);
    case 6: return "AnimFramesRight:" + Int(o.AnimFramesRight);
    case 7: return "SoundFile:" + o.worldFTileSoundFile + "  Index:" + Int(o.SoundIndex);
    case 8: return "SoundVolume:" + Int(o.worldFTileSoundVolume);
    case 9: return "ObjectFile:" + o.ObjectFile;
    case 10: return "IsInScreen:" + Int(o.IsInScreen);
    case 11: return "AnimFrame#:" + Int(o.AnimFrame);
    default: return "MoveLogicValue:" + Int(o.worldFTileUseMoveLogic);
    }
}

void DrawDiagnostics() {
    FAULT_MARK();
    PfTextTransparent(1);
    // A height of 0 would make TextOffScreen reject text at x = 0 or y = 0, so 1 is the least
    // used.
    const int32_t lineHeight = PfTextLineHeight() > 0 ? PfTextLineHeight() : 1;
    for (int line = 1; line <= 16; ++line) DrawLine(10, 10 + 14 * (line - 1), DiagnosticsLine(line), lineHeight);

    // LiveObjectIndex is asked before the table is indexed, and the first index it refuses ends
    // the walk.
    for (int32_t i = 0; LiveObjectIndex(i); ++i) {
        FAULT_MARK();
        const WorldObject& o = World.Objects[static_cast<size_t>(i)];
        const float x = o.MapX + Level.MatrixOffsetX;
        const float y = o.MapY + Level.MatrixOffsetY;
        const int32_t sx = RoundToInt32(x);
        const int32_t sy = RoundToInt32(y);
        // Just the block depends on speed and activity; the "2DGFXBASE:" label after it applies to
        // every object walked.
        if (o.worldFTileVELO != 0.0f && o.IsActive != 0) {
            // A block entirely right of, above or below the screen is skipped without
            // building its texts; lines reaching in from the left are tested one by one.
            const bool blockOff = static_cast<float>(sx) >= Program.DesktopWidth ||
                                  static_cast<float>(RoundToInt32(y + 14.0f)) >= Program.DesktopHeight ||
                                  static_cast<int64_t>(RoundToInt32(y + 184.0f)) + lineHeight <= 0;
            if (!blockOff) {
                for (int line = 0; line < 13; ++line) {
                    const int32_t ly = RoundToInt32(y + static_cast<float>(BlockOffsets[line]));
                    // DrawLine would reject these lines as well, but only after BlockLine had
                    // built the string.
                    if (static_cast<float>(ly) >= Program.DesktopHeight || static_cast<int64_t>(ly) + lineHeight <= 0)
                        continue;
                    DrawLine(sx, ly, BlockLine(line, i, o, sx, sy), lineHeight);
                }
            }
        }
        // The 10 is the length of "2DGFXBASE:". Passing the length alone avoids joining the
        // strings for labels that are not drawn.
        if (!TextOffScreen(sx, sy, 10 + o.ObjectFile.size(), lineHeight))
            PfDrawText(sx, sy, "2DGFXBASE:" + o.ObjectFile, TextR, TextG, TextB);
    }
}

void DrawMouseDot() {
    FAULT_MARK();
    PfDrawPixel(RoundToInt32(View.MouseX), RoundToInt32(View.MouseY), 255, 255, 255);
}
