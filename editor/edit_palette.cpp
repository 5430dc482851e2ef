// Keeps and draws the column of object types at the right of the screen and tells which type lies
// under a point. StartPalette gathers the catalogue's types that have a valid image and a name,
// with a sprite for each; Filter then picks those whose names match, and drawing, scrolling and
// hit tests go through that picked list. The state sits in one record, and the geometry is worked
// out from it and the screen size on each call, so the rows drawn and the rows clicked agree. The
// type indices are a snapshot: a changed catalogue needs StartPalette again.
#define FAULT_MODULE "EDITOR"
#include "edit_palette.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"

namespace {

constexpr int32_t kThumb = 36;  // thumbnail box, screen pixels
constexpr int32_t kPad = 4;

constexpr int32_t kNarrowest = 100;
constexpr int32_t kEdgeGrip = 4;  // pixels either side of the edge that grab it

// Everything below is written here only.
struct Palette {
    std::vector<int32_t> all;      // type indices, catalogue order
    std::vector<int32_t> sprites;  // a thumbnail per entry of all
    // These are positions in all and sprites, not type indices: a row's type is all[shown[row]]
    // and its picture sprites[shown[row]].
    std::vector<size_t> shown;     // the entries of all the filter lets through
    int32_t first = 0;             // the row at the top
    // Kept when the thumbnails are made again (the catalogue changed): the author's.
    bool hidden = false;
    int32_t width = 0;  // 0: a fifth of the screen
    std::string filter;
};
Palette g_Palette;

int32_t ScreenW() { return RoundToInt32(Program.DesktopWidth); }
int32_t ScreenH() { return RoundToInt32(Program.DesktopHeight); }
int32_t LineHeight() { return PfTextLineHeight() > 0 ? PfTextLineHeight() : 16; }
int32_t RowHeight() { return std::max(kThumb + 2 * kPad, LineHeight() + 2 * kPad); }
int32_t Top() { return LineHeight() + 2 * kPad; }  // below the heading
int32_t RowsShown() { return std::max((ScreenH() - Top()) / RowHeight(), 1); }
// Not below kNarrowest even on a tiny screen, since std::clamp needs its low bound no greater than
// its high one.
int32_t Widest() { return std::max(ScreenW() / 2, kNarrowest); }
// A width set by dragging is clamped again here because the screen may have changed since. With
// none set, a screen 1920 wide gives 384, cut to 280.
int32_t Width() {
    return g_Palette.width > 0 ? std::clamp(g_Palette.width, kNarrowest, Widest())
                               : std::clamp(ScreenW() / 5, 140, 280);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// An empty filter lets every entry through. The size test comes first so that name[c] stays in
// range, and the list goes back to the top because the old first row may lie past the end of a
// shorter one.
void Filter() {
    g_Palette.shown.clear();
    for (size_t i = 0; i < g_Palette.all.size(); ++i) {
        const std::string& name = World.TypeNames[static_cast<size_t>(g_Palette.all[i])];
        bool starts = name.size() >= g_Palette.filter.size();
        for (size_t c = 0; starts && c < g_Palette.filter.size(); ++c)
            starts = Upper(name[c]) == Upper(g_Palette.filter[c]);
        if (starts) g_Palette.shown.push_back(i);
    }
    g_Palette.first = 0;
}

}  // namespace

void StartPalette() {
    FAULT_MARK();
    const bool hidden = g_Palette.hidden;
    const int32_t width = g_Palette.width;
    const std::string filter = g_Palette.filter;
    // This frees the old sprites and also resets the whole record, so the author's settings are
    // copied out before it and put back after.
    StopPalette();
    g_Palette.hidden = hidden;
    g_Palette.width = width;
    g_Palette.filter = filter;
    for (int32_t t = 0; t <= World.TypeCount && static_cast<size_t>(t) < World.TypeSprites.size(); ++t) {
        const int32_t image = World.TypeSprites[static_cast<size_t>(t)];
        if (!PfImageValid(image) || static_cast<size_t>(t) >= World.TypeNames.size()) continue;
        const int32_t w = std::max(PfImageWidth(image), 1), h = std::max(PfImageHeight(image), 1);
        const int32_t sprite = PfSpriteCreate(image);
        // The whole picture in the box, its shape kept.
        const int32_t longer = std::max(w, h);
        // A 72 by 18 image becomes 36 by 9; the floor of 1 keeps a very thin one, such as 200 by
        // 2, from shrinking to nothing.
        PfSpriteZoom(sprite, std::max(w * kThumb / longer, 1), std::max(h * kThumb / longer, 1));
        g_Palette.all.push_back(t);
        g_Palette.sprites.push_back(sprite);
    }
    Filter();
}

void StopPalette() {
    for (const int32_t sprite : g_Palette.sprites)
        if (PfSpriteValid(sprite)) PfSpriteFree(sprite);
    g_Palette = Palette{};
}

int32_t PaletteLeft() { return g_Palette.hidden ? ScreenW() : ScreenW() - Width(); }

bool InPalette(int32_t x, int32_t) { return !g_Palette.hidden && x >= PaletteLeft(); }

// With a line height of 16 the heading takes 24 pixels and a row 44, so y = 120 with first = 5
// gives row 5 + 96 / 44 = 7. The heading and the space past the last entry give -1.
int32_t PaletteTypeAt(int32_t x, int32_t y) {
    if (!InPalette(x, y) || y < Top()) return -1;
    const int32_t row = g_Palette.first + (y - Top()) / RowHeight();
    if (row < 0 || static_cast<size_t>(row) >= g_Palette.shown.size()) return -1;
    return g_Palette.all[g_Palette.shown[static_cast<size_t>(row)]];
}

void ScrollPalette(int32_t rows) {
    // The furthest first row that still fills the column; 0 when the whole list fits.
    const int32_t last = std::max(static_cast<int32_t>(g_Palette.shown.size()) - RowsShown(), 0);
    g_Palette.first = std::clamp(g_Palette.first + rows, 0, last);
}

bool TogglePalette() {
    g_Palette.hidden = !g_Palette.hidden;
    return !g_Palette.hidden;
}

// The grip reaches a few pixels outside the column too, so a caller has to ask this before
// InPalette, or a press just inside the edge would pick a type.
bool OnPaletteEdge(int32_t x, int32_t) { return !g_Palette.hidden && std::abs(x - PaletteLeft()) <= kEdgeGrip; }

int32_t PaletteWidth() { return Width(); }

// The result is at least kNarrowest, so it can't become the 0 that stands for no width set.
void SetPaletteWidth(int32_t width) { g_Palette.width = std::clamp(width, kNarrowest, Widest()); }

const std::string& PaletteFilter() { return g_Palette.filter; }

void SetPaletteFilter(const std::string& start) {
    g_Palette.filter = start;
    Filter();
}

void DrawPalette(int32_t chosenType) {
    FAULT_MARK();
    if (g_Palette.hidden) return;
    const int32_t left = PaletteLeft(), width = Width(), rowHeight = RowHeight();
    const int32_t shown = RowsShown();
    const size_t count = g_Palette.shown.size();
    const size_t first = static_cast<size_t>(g_Palette.first);
    const size_t end = std::min(count, first + static_cast<size_t>(shown));
    Pf2DBegin();
    PfDrawBox(left, 0, width, ScreenH(), 24, 24, 32, 1);
    PfDrawBox(left, 0, 1, ScreenH(), 120, 120, 140, 1);
    for (size_t i = first; i < end; ++i) {
        if (g_Palette.all[g_Palette.shown[i]] != chosenType) continue;
        const int32_t y = Top() + static_cast<int32_t>(i - first) * rowHeight;
        PfDrawBox(left + 1, y, width - 1, rowHeight, 60, 70, 120, 1);
    }
    Pf2DEnd();
    PfSetBlend(5, 6);
    for (size_t i = first; i < end; ++i) {
        const int32_t y = Top() + static_cast<int32_t>(i - first) * rowHeight;
        PfSpriteDraw(g_Palette.sprites[g_Palette.shown[i]], left + kPad, y + kPad, 255);
    }
    Pf2DBegin();
    PfTextTransparent(1);
    const std::string more = count > static_cast<size_t>(shown) ? "  (wheel, Page Up/Down)" : "";
    // Cut by a filter, the heading says to what; typing over the column changes it.
    const std::string heading = g_Palette.filter.empty() ? std::to_string(count) + " TYPES" + more
                                                         : g_Palette.filter + "...: " + std::to_string(count) + " OF " +
                                                               std::to_string(g_Palette.all.size()) + more;
    PfDrawText(left + kPad, kPad, heading, 220, 220, 220);
    // The font is monospaced, its advance a little over half its line height.
    const int32_t charWidth = std::max(LineHeight() * 5 / 8, 1);
    // At least 4 columns, so columns - 1 below can't wrap around. A width of 280 and a line height
    // of 16 give 232 / 10 = 23: a longer name shows 22 characters and the mark.
    const size_t columns = static_cast<size_t>(std::max((width - kThumb - 3 * kPad) / charWidth, 4));
    for (size_t i = first; i < end; ++i) {
        const int32_t y = Top() + static_cast<int32_t>(i - first) * rowHeight;
        std::string name = World.TypeNames[static_cast<size_t>(g_Palette.all[g_Palette.shown[i]])];
        if (name.size() > columns) name = name.substr(0, columns - 1) + "~";
        PfDrawText(left + kThumb + 2 * kPad, y + (rowHeight - LineHeight()) / 2, name, 255, 255, 255);
    }
    Pf2DEnd();
}
