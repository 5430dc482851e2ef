#define FAULT_MODULE "EDITOR"
#include "edit_view.h"

#include <cmath>

#include "input.h"
#include "level_load.h"
#include "numbers.h"
#include "overview.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "problem_list.h"
#include "scale.h"
#include "state.h"
#include "update.h"
#include "world_frame.h"

namespace {

// Everything below is written here only.
struct LevelView {
    std::string levelPath;
    float gridWidth = 32.0f, gridHeight = 32.0f;
    float scrollX = 0.0f, scrollY = 0.0f;  // how far the author scrolled, screen pixels
    float shiftX = 0.0f, shiftY = 0.0f;    // the scroll offsets the load left
    std::vector<int32_t> objectOfRecord;   // -1: the record made no object
    std::vector<int32_t> recordOfObject;
    bool shown = false;  // the tables hold the last reading of the edited level, whole
};
LevelView g_View;

constexpr int32_t kFirstRecordLine = 3;  // records start after the two offset lines

void NoteObject(const std::string&, int32_t line, int32_t index) {
    if (line < kFirstRecordLine || index < 0) return;
    const size_t record = static_cast<size_t>((line - kFirstRecordLine) / 8);
    if (record < g_View.objectOfRecord.size()) g_View.objectOfRecord[record] = index;
    if (static_cast<size_t>(index) >= g_View.recordOfObject.size())
        g_View.recordOfObject.resize(static_cast<size_t>(index) + 1, -1);
    g_View.recordOfObject[static_cast<size_t>(index)] = static_cast<int32_t>(record);
}

// Before the engine reads the edited level, with the editor listening to what it made of
// each record.
void PrepareForEngine(const LevelText& level, const std::string& levelPath) {
    g_View.levelPath = levelPath;
    g_View.objectOfRecord.assign(level.records.size(), -1);
    g_View.recordOfObject.clear();
    StartProblemList(ProblemList::Level);
    // Every load starts as the engine's first: the grid's cells are rescaled at each load
    // and the snapshots run on across loads, which an editor loading at every change would
    // otherwise pile up.
    StartLoadsAfresh(g_View.gridWidth, g_View.gridHeight);
}

// The editor listens to the level reader while it reads, and only then, also when an
// error cuts the reading short.
struct Listening {
    Listening() {
        ContentCollector collector;
        collector.object = NoteObject;
        collector.problem = CollectProblem;
        InstallContentCollector(collector);
    }
    ~Listening() { InstallContentCollector(ContentCollector{}); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
};

void AfterLoad() {
    ComputeScaleFactors();
    g_View.shiftX = Level.MatrixOffsetX;
    g_View.shiftY = Level.MatrixOffsetY;
}

bool Overview() { return View.OverviewMode == 1; }

}  // namespace

void StopLevelView() { g_View = LevelView{}; }

void TakeConfiguredGrid() {
    g_View.gridWidth = World.AreaWidth > 0.0f ? World.AreaWidth : 32.0f;
    g_View.gridHeight = World.AreaHeight > 0.0f ? World.AreaHeight : 32.0f;
}

float GridStep() { return g_View.gridWidth; }

// The edited level read by one of the engine's level readers, from its bytes, with the
// editor listening.
static void LoadEdited(const LevelText& level, const std::string& levelPath,
                       void (*load)(const std::string& name, const std::string& bytes)) {
    g_View.shown = false;
    PrepareForEngine(level, levelPath);
    {
        const Listening listening;
        load(levelPath, LevelTextBytes(level));
    }
    AfterLoad();
}

void ShowLevel(const LevelText& level, const std::string& levelPath) {
    FAULT_MARK();
    LoadEdited(level, levelPath, BuildLevelFromBytes);
    SetViewOffset(g_View.shiftX + g_View.scrollX, g_View.shiftY + g_View.scrollY);
    // The new sprites have their full size; the overview wants them small.
    if (Overview()) EnterOverview();
    g_View.shown = true;
}

namespace {

// Where and how large a record's object is placed, as the loader places it.
MapRect PlacedRecord(const LevelRecord& r) {
    return PlaceOnMap(ReadDecimal(FieldText(r, FieldX)), ReadDecimal(FieldText(r, FieldY)),
                      ReadDecimal(FieldText(r, FieldWidth)), ReadDecimal(FieldText(r, FieldHeight)));
}

}  // namespace

bool ShowPlaced(const LevelText& level, const std::vector<int32_t>& records) {
    if (!g_View.shown || Overview() || !LevelProblems().empty() || level.records.size() != g_View.objectOfRecord.size())
        return false;
    for (const int32_t record : records) {
        const size_t r = static_cast<size_t>(record);
        if (r >= g_View.objectOfRecord.size() || !LiveObjectIndex(g_View.objectOfRecord[r])) return false;
        const WorldObject& o = World.Objects[static_cast<size_t>(g_View.objectOfRecord[r])];
        // The map start's place shifts every object.
        if (o.worldFTileIDString == "MAPSTART") return false;
        // A full-screen object is drawn at the screen's size and an animated one's frames
        // at the size they were loaded at: only a reading sizes them.
        const MapRect placed = PlacedRecord(level.records[r]);
        const bool animated = !o.animContainer.empty() && o.animContainer != "NOPE";
        if ((placed.width != o.Width || placed.height != o.Height) && (animated || o.worldFStretch != 0)) return false;
    }
    for (const int32_t record : records) {
        const size_t r = static_cast<size_t>(record);
        const int32_t index = g_View.objectOfRecord[r];
        const MapRect placed = PlacedRecord(level.records[r]);
        const WorldObject& o = World.Objects[static_cast<size_t>(index)];
        if (placed.width != o.Width || placed.height != o.Height) SizeObject(index, placed.width, placed.height);
        PutObjectAt(index, placed.x - g_View.shiftX, placed.y - g_View.shiftY);
    }
    return true;
}

void PlayLevel(const LevelText& level, const std::string& levelPath) {
    FAULT_MARK();
    LoadEdited(level, levelPath, LoadLevelFromBytes);
    // The play changes the tables as it runs.
    g_View.shown = false;
}

const std::vector<ContentProblem>& LevelProblems() { return ProblemsIn(ProblemList::Level); }

void ScrollView(float dx, float dy) {
    if (Overview()) return;
    g_View.scrollX += dx;
    g_View.scrollY += dy;
    SetViewOffset(Level.MatrixOffsetX + dx, Level.MatrixOffsetY + dy);
}

DesignPoint DesignPerScreen() {
    const float zoomX = Overview() ? View.OverviewZoomX : 1.0f;
    const float zoomY = Overview() ? View.OverviewZoomY : 1.0f;
    const float sx = World.ScaleX * zoomX, sy = World.ScaleY * zoomY;
    return {sx > 0.0f ? 1.0f / sx : 1.0f, sy > 0.0f ? 1.0f / sy : 1.0f};
}

DesignPoint ScreenToDesign(int32_t x, int32_t y) {
    // The loader puts an object at its design position times the scale, less the map
    // start; the view adds the scroll offsets, the overview its zoom instead.
    float mapX, mapY;
    if (Overview()) {
        mapX = View.OverviewZoomX > 0.0f ? static_cast<float>(x) / View.OverviewZoomX : 0.0f;
        mapY = View.OverviewZoomY > 0.0f ? static_cast<float>(y) / View.OverviewZoomY : 0.0f;
    } else {
        mapX = static_cast<float>(x) - Level.MatrixOffsetX;
        mapY = static_cast<float>(y) - Level.MatrixOffsetY;
    }
    const float sx = World.ScaleX > 0.0f ? World.ScaleX : 1.0f, sy = World.ScaleY > 0.0f ? World.ScaleY : 1.0f;
    return {(mapX + g_View.shiftX) / sx, (mapY + g_View.shiftY) / sy};
}

ScreenRect DesignRectOnScreen(float x, float y, float width, float height) {
    // As the loader places and sizes an object, then as the view draws it.
    const MapRect placed = PlaceOnMap(x, y, width, height);
    const float mapX = placed.x - g_View.shiftX;
    const float mapY = placed.y - g_View.shiftY;
    const float w = placed.width;
    const float h = placed.height;
    if (Overview())
        return {RoundToInt32(mapX * View.OverviewZoomX), RoundToInt32(mapY * View.OverviewZoomY),
                CeilToInt32(w * View.OverviewZoomX), CeilToInt32(h * View.OverviewZoomY)};
    return {RoundToInt32(mapX + Level.MatrixOffsetX), RoundToInt32(mapY + Level.MatrixOffsetY), RoundToInt32(w),
            RoundToInt32(h)};
}

bool RecordRect(size_t record, ScreenRect& rect) {
    if (record >= g_View.objectOfRecord.size()) return false;
    const int32_t index = g_View.objectOfRecord[record];
    if (!LiveObjectIndex(index)) return false;
    const WorldObject& o = World.Objects[static_cast<size_t>(index)];
    if (Overview()) {
        rect = {RoundToInt32(o.MapX * View.OverviewZoomX), RoundToInt32(o.MapY * View.OverviewZoomY),
                CeilToInt32(o.Width * View.OverviewZoomX), CeilToInt32(o.Height * View.OverviewZoomY)};
    } else {
        rect = {RoundToInt32(o.MapX + Level.MatrixOffsetX), RoundToInt32(o.MapY + Level.MatrixOffsetY),
                RoundToInt32(o.Width), RoundToInt32(o.Height)};
    }
    return true;
}

int32_t RecordAt(int32_t x, int32_t y) {
    // Index order is draw order: the highest index is on top.
    for (int32_t i = static_cast<int32_t>(g_View.recordOfObject.size()) - 1; i >= 0; --i) {
        const int32_t record = g_View.recordOfObject[static_cast<size_t>(i)];
        if (record < 0 || !LiveObjectIndex(i) || World.Objects[static_cast<size_t>(i)].worldFStretch != 0) continue;
        ScreenRect r;
        if (!RecordRect(static_cast<size_t>(record), r)) continue;
        if (x >= r.x && y >= r.y && x < r.x + std::max(r.width, 1) && y < r.y + std::max(r.height, 1)) return record;
    }
    return -1;
}

bool RecordHiddenAtStart(size_t record) {
    if (record >= g_View.objectOfRecord.size()) return false;
    const int32_t index = g_View.objectOfRecord[record];
    if (!LiveObjectIndex(index)) return false;
    const WorldObject& o = World.Objects[static_cast<size_t>(index)];
    return o.worldFTileHideOnStart == 1 || o.worldFTileHideOnStart == 2;
}

void MoveShownObject(size_t record, float x, float y) {
    if (record >= g_View.objectOfRecord.size()) return;
    const int32_t index = g_View.objectOfRecord[record];
    if (!LiveObjectIndex(index)) return;
    // As the loader places it, less the map start.
    const MapRect placed = PlaceOnMap(x, y, 0.0f, 0.0f);
    PutObjectAt(index, placed.x - g_View.shiftX, placed.y - g_View.shiftY);
}

void DrawLevelFrame() {
    FAULT_MARK();
    // Paused, the world frame does not work out what is on the screen; the editor's view
    // moves without the world running, so it is worked out here, as a running frame would.
    for (int32_t i = 0; LiveObjectIndex(i); ++i) UpdateScreenFlags(i);
    PfBeginScene();
    WorldFrame();
    PfEndScene();
}
