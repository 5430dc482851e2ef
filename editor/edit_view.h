// The level as the engine shows it: the editor's text read by the engine's own level
// reader and drawn by its own world frame, paused; and the way between the screen's
// pixels and the level's design pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content_report.h"
#include "level_edits.h"

struct DesignPoint {
    float x, y;
};
struct ScreenRect {
    int32_t x, y, width, height;
};

// Forgets the view.
void StopLevelView();
// The grid snapped to and each load's start as the engine's first: what the configuration
// gave, taken once the world is read.
void TakeConfiguredGrid();
float GridStep();

// Builds the level in the engine's tables from the edited text's bytes, as the engine
// builds it from the file, and shows it where the author scrolled to.
void ShowLevel(const LevelText& level, const std::string& levelPath);
// Shows records of the level last shown whose x, y, width and height lines alone changed,
// without reading the level again: the objects are put and sized as a reading would put
// and size them. False, with nothing done, when only a reading can show the change (the
// map start moved, the last reading met problems or was cut short, a record made no
// object, an animated or full-screen object changed size, the overview).
bool ShowPlaced(const LevelText& level, const std::vector<int32_t>& records);
// Plays the level: loaded as the engine loads a level (its sound, its loading screen) from
// the edited text.
void PlayLevel(const LevelText& level, const std::string& levelPath);
// What the level reader found wrong in the last load, with the level file's name and lines.
const std::vector<ContentProblem>& LevelProblems();

// Scrolls by screen pixels (the overview shows the whole level and does not scroll).
void ScrollView(float dx, float dy);

DesignPoint ScreenToDesign(int32_t x, int32_t y);
// Design pixels per screen pixel, across and down.
DesignPoint DesignPerScreen();
// Where an object at this design position and size is drawn on the screen now.
ScreenRect DesignRectOnScreen(float x, float y, float width, float height);
// The record whose object is drawn topmost at the screen point, or -1. Full-screen
// backdrops are not picked: they would cover every click.
int32_t RecordAt(int32_t x, int32_t y);
// Where a record's object is on the screen; false when it made no object.
bool RecordRect(size_t record, ScreenRect& rect);
// True when the record's object is not drawn when the level starts (hidden at the start,
// as the pools that firing objects take their shots from are), so the editor outlines it.
bool RecordHiddenAtStart(size_t record);
// Shows a record's object at a new design position before the level is loaded again,
// so that a drag follows the mouse.
void MoveShownObject(size_t record, float x, float y);

// The world frame, paused, into the back buffer.
void DrawLevelFrame();
