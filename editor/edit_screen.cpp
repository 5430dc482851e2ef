#define FAULT_MODULE "EDITOR"
// The editor's screen over the world: the grid, the outlines of the selected, the pointed
// at and the hidden objects, the chosen type half seen, the palette, the problem list and
// the status lines.
#include "edit_screen.h"

#include <algorithm>
#include <cmath>

#include "edit_fields.h"
#include "edit_palette.h"
#include "edit_session.h"
#include "edit_types.h"
#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_graphics.h"
#include "pf_input.h"
#include "pf_system.h"
#include "state.h"

namespace {

int32_t LineHeight() { return PfTextLineHeight() > 0 ? PfTextLineHeight() : 16; }
// The font is monospaced, its advance a little over half its line height.
int32_t CharWidth() { return std::max(LineHeight() * 5 / 8, 1); }

void DrawGrid() {
    const float step = GridStep();
    const DesignPoint per = DesignPerScreen();
    if (!g_Session.snap || step <= 0.0f || step / per.x < 6.0f || step / per.y < 6.0f) return;
    const int32_t right = PaletteLeft(), bottom = RoundToInt32(Program.DesktopHeight);
    const DesignPoint origin = ScreenToDesign(0, 0);
    const float firstX = std::ceil(origin.x / step) * step, firstY = std::ceil(origin.y / step) * step;
    // Counted, not summed: far from the origin a float plus one step can stay where it was,
    // and a level's file may put the map start anywhere. A line is at least 6 pixels from
    // the next, so no more lines than that fit.
    for (int32_t i = 0; i <= right / 6; ++i) {
        const int32_t sx = RoundToInt32((firstX + static_cast<float>(i) * step - origin.x) / per.x);
        if (sx >= right) break;
        PfDrawBox(sx, 0, 1, bottom, 90, 90, 110, 1);
    }
    for (int32_t i = 0; i <= bottom / 6; ++i) {
        const int32_t sy = RoundToInt32((firstY + static_cast<float>(i) * step - origin.y) / per.y);
        if (sy >= bottom) break;
        PfDrawBox(0, sy, right, 1, 90, 90, 110, 1);
    }
}

std::string RecordLine(size_t record) {
    const LevelRecord& r = g_Session.text.records[record];
    return FieldText(r, FieldType) + "  x " + FieldText(r, FieldX) + "  y " + FieldText(r, FieldY) + "  w " +
           FieldText(r, FieldWidth) + "  h " + FieldText(r, FieldHeight) + "  layer " + FieldText(r, FieldLayer);
}

// The chosen type, half seen, where and as large as a click would place it.
void DrawGhost(int32_t mouseX, int32_t mouseY) {
    const int32_t type = g_Session.chosenType;
    if (type != g_Session.ghostType) {
        FreeGhost();
        g_Session.ghost = PfSpriteCreate(World.TypeSprites[static_cast<size_t>(type)]);
        g_Session.ghostType = type;
    }
    const Placement p = PlacementAt(type, mouseX, mouseY);
    const ScreenRect r = DesignRectOnScreen(p.x, p.y, p.width, p.height);
    PfSpriteZoom(g_Session.ghost, std::max(r.width, 1), std::max(r.height, 1));
    PfSetBlend(5, 6);
    PfSpriteDraw(g_Session.ghost, r.x, r.y, 150);
}

}  // namespace

// The file, the type chosen, the layer for new objects, and what the layer keys and
// Delete act on: the selected object, or (without one) the objects placed next.
std::string StatusLine() {
    std::string keys = "new objects";
    if (!g_Session.selection.empty()) keys = "the selected " + SelectionName();
    return FileName() + (Dirty() ? "  (unsaved)" : "") + "   type: " +
           (g_Session.chosenType >= 0 ? World.TypeNames[static_cast<size_t>(g_Session.chosenType)]
                                      : std::string("none")) +
           "   new layer: " + std::to_string(g_Session.newLayer) + "   keys act on: " + keys +
           "   grid: " + (g_Session.snap ? "on" : "off") + (View.OverviewMode == 1 ? "   overview" : "");
}

void FreeGhost() {
    if (PfSpriteValid(g_Session.ghost)) PfSpriteFree(g_Session.ghost);
    g_Session.ghost = 0;
    g_Session.ghostType = -1;
}

void DrawEditorScreen() {
    FAULT_MARK();
    const int32_t lineHeight = LineHeight();
    const int32_t right = PaletteLeft(), bottom = RoundToInt32(Program.DesktopHeight);
    Pf2DBegin();
    DrawGrid();
    ScreenRect r;
    for (size_t record = 0; record < g_Session.text.records.size(); ++record)
        if (RecordHiddenAtStart(record) && RecordRect(record, r))
            PfDrawBox(r.x, r.y, r.width, r.height, 90, 160, 200, 0);
    for (const int32_t record : g_Session.selection) {
        if (!RecordRect(static_cast<size_t>(record), r)) continue;
        PfDrawBox(r.x - 1, r.y - 1, r.width + 2, r.height + 2, 255, 230, 0, 0);
        PfDrawBox(r.x - 2, r.y - 2, r.width + 4, r.height + 4, 0, 0, 0, 0);
    }
    // One selected object can be resized by its handles: yellow squares edged in black.
    for (int32_t h = TopLeft; SelectedOne() >= 0 && h <= Left; ++h) {
        if (!HandleRect(static_cast<size_t>(SelectedOne()), static_cast<Handle>(h), r)) break;
        PfDrawBox(r.x - 1, r.y - 1, r.width + 2, r.height + 2, 0, 0, 0, 1);
        PfDrawBox(r.x, r.y, r.width, r.height, 255, 230, 0, 1);
    }
    // Without a type chosen, what a click would pick is outlined.
    const int32_t mouseX = PfMouseX(), mouseY = PfMouseY();
    const bool overWorld = !InPalette(mouseX, mouseY);
    if (overWorld && g_Session.chosenType < 0 && g_Session.drag == Drag::None) {
        const int32_t under = RecordAt(mouseX, mouseY);
        if (under >= 0 && !IsSelected(under) && RecordRect(static_cast<size_t>(under), r))
            PfDrawBox(r.x, r.y, r.width, r.height, 255, 255, 255, 0);
    }
    // The band, white, from where it was pressed to the mouse.
    if (g_Session.drag == Drag::Band) {
        const int32_t x0 = std::min(mouseX, g_Session.pressX), y0 = std::min(mouseY, g_Session.pressY);
        PfDrawBox(x0, y0, std::abs(mouseX - g_Session.pressX), std::abs(mouseY - g_Session.pressY), 255, 255, 255, 0);
    }
    Pf2DEnd();
    if (overWorld && g_Session.chosenType >= 0) DrawGhost(mouseX, mouseY);
    DrawPalette(g_Session.chosenType);

    std::vector<std::string> lines;
    const std::vector<ContentProblem>& problems = LevelProblems();
    if (g_Session.problemsFolded) {
        // Folded, one short line still says they are there.
        lines.push_back(std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems") +
                        " (H shows)");
    } else {
        for (const ContentProblem& p : problems) {
            if (lines.size() >= 6) break;
            lines.push_back(ProblemLine(p));
        }
    }
    Pf2DBegin();
    PfTextTransparent(1);
    if (!lines.empty()) {
        const int32_t folded = CharWidth() * static_cast<int32_t>(lines.front().size()) + 12;
        const int32_t width = g_Session.problemsFolded ? std::min(right, folded) : right;
        PfDrawBox(0, 0, width, static_cast<int32_t>(lines.size()) * lineHeight + 8, 70, 50, 0, 1);
        int32_t y = 4;
        for (const std::string& line : lines) {
            PfDrawText(6, y, line, 255, 255, 255);
            y += lineHeight;
        }
    }
    DrawTypePanel();
    DrawFieldPanel();
    const std::string status = StatusLine();
    std::string selected = "Tab plays, Ctrl+S saves, tessara --help lists the keys";
    if (SelectedOne() >= 0) {
        selected = RecordLine(static_cast<size_t>(SelectedOne()));
    } else if (!g_Session.selection.empty()) {
        selected = SelectionName() +
                   " selected: drag one to move them all, arrows nudge, Ctrl+C copies, Ctrl+D "
                   "duplicates, Delete deletes";
    }
    const bool showMessage =
        !g_Session.message.empty() &&
        !ClockLater(PfClock(), ClockAdd(g_Session.messageShownAt, kMessageMs * (g_Session.messageIsError ? 2 : 1)));
    const int32_t rows = showMessage ? 3 : 2;
    const int32_t top = bottom - rows * lineHeight - 8;
    PfDrawBox(0, top, right, bottom - top, 16, 16, 24, 1);
    int32_t y = top + 4;
    if (showMessage) {
        PfDrawText(6, y, g_Session.message, g_Session.messageIsError ? 255 : 140, g_Session.messageIsError ? 120 : 255,
                   g_Session.messageIsError ? 120 : 140);
        y += lineHeight;
    }
    PfDrawText(6, y, status, 255, 255, 255);
    PfDrawText(6, y + lineHeight, selected, 255, 230, 120);
    Pf2DEnd();
}
