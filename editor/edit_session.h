// The editing session, shared by the editor's files: its state, written by the session's
// changes (edit_session.cpp) and by the author's input (edit_input.cpp), and read by the
// screen (edit_screen.cpp); the changes to the level, the play, the messages.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content_report.h"
#include "edit_history.h"
#include "edit_view.h"
#include "level_edits.h"

constexpr float kArrowStep = 8.0f;   // screen pixels a held arrow scrolls per pass
constexpr float kWheelStep = 48.0f;  // screen pixels one step of the wheel scrolls
constexpr int32_t kDragStart = 3;    // a press moves an object once the mouse went this far
constexpr int32_t kMessageMs = 5000;

constexpr int32_t kHandle = 7;  // a resize handle's side, screen pixels

// Move: the selected objects; Resize: the one selected, by a handle; Band: a rubber band
// that selects what it encloses; Palette: the palette's edge.
enum class Drag : int8_t { None, Move, Scroll, Resize, Band, Palette };

// A resize handle: the corners and the middles of the edges, clockwise from the top left.
enum Handle : int32_t { HandleNone = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// A record as copied: its type, unused line, size and layer as the file says them, and where
// it was, so that a paste keeps the arrangement.
struct CopiedRecord {
    std::string type, unused, width, height, layer;
    float x, y;
};

// The editing session; everything below is written here only.
struct Session {
    int32_t level = 0;
    std::string levelPath;   // as the engine names it
    LevelText text;          // the level as edited
    std::string savedBytes;  // the file as last read or saved
    LevelText saved;         // the same, as text
    bool onDisk = false;     // the level's file exists
    bool dirty = false;      // the text differs from savedBytes
    // Kept so that a change of a few records tells whether the text is still the file
    // without comparing it whole: whether the text has the saved one's header, end and
    // number of records, and then how many of its records differ from the saved ones.
    bool savedShape = true;
    std::vector<uint8_t> differs;  // by record: 1 where it differs from the saved one
    int64_t differing = 0;
    EditHistory history;
    std::vector<int32_t> selection;  // records, ascending
    int32_t chosenType = -1;
    int32_t newLayer = 1;
    bool snap = false;
    bool typingFilter = false;  // Ctrl+F: the keys typed go to the palette's filter
    bool playing = false;
    Drag drag = Drag::None;
    int32_t pressX = 0, pressY = 0;
    int32_t pressed = -1;                     // the record a move was started on
    std::vector<DesignPoint> startPositions;  // each selected record's, when the move started
    Handle handle = HandleNone;
    float startRect[4] = {};  // x, y, width and height of the record resized, when it started
    bool bandAdds = false;    // Shift was held: the band adds to the selection
    int32_t paletteStartWidth = 0;
    std::vector<KeptRecord> dragged;  // the records a move or resize drags, as they were
    std::vector<CopiedRecord> copied;
    bool moved = false;
    bool leftHeld = false, rightHeld = false;
    std::string message;
    bool messageIsError = false;
    int32_t messageShownAt = 0;
    bool wasHeld[256] = {};  // the keys held in the pass before
    int32_t ghost = 0;       // the chosen type's picture, shown where a click puts it
    int32_t ghostType = -1;
    bool problemsFolded = false;
    std::string problemsShown;  // the problem list the fold was made on
    bool quitWarned = false;
    bool quitKeysHeld = false;
    bool ended = false;
};
extern Session g_Session;

// Shows a message on the editor's screen (an error's on standard error too).
void Say(const std::string& text, bool error = false);
// Runs an engine step (returning "" or why it did not); an error it would end the program
// with is shown instead. False when it failed.
bool Guarded(const std::function<std::string()>& step);
// The last halt's text in one line.
std::string HaltMessage();
bool Dirty();
std::string ProblemLine(const ContentProblem& p);
// Shows the level as the text now holds it; every change of the text ends here. A change
// made by a drag keeps the drag on. Records that were only moved or resized (their x, y,
// width and height) are shown so without the level being read again, where that shows
// the same.
void Show(bool duringDrag = false, const std::vector<int32_t>& placed = {});
// Every change goes through here: what was before is kept for undo, with what the change
// did, in the words undo and redo say it with.
void Changed(const LevelText& before, const std::string& description);
// The same for a change that rewrote only lines of these records, kept as they were before;
// `placed`: their x, y, width and height alone changed.
void ChangedRecords(std::vector<KeptRecord> before, const std::string& description, bool placed);
// The same for a change of a type's descriptor file, its bytes before kept; the level is
// shown again, its objects with the type's new values.
void ChangedDescriptor(const std::string& type, const std::string& before, const std::string& description);
// The selected records as they are now, to keep before a change of them.
std::vector<KeptRecord> SelectedRecords();
// The text now is the file's: after it was read or saved.
void TakeAsSaved();
float FieldNumber(size_t record, RecordField field);
std::string TypeOf(size_t record);
// Where a record is, as its file says it.
std::string PositionOf(size_t record);
std::string FileName();
float Snapped(float v);

struct Placement {
    float x, y, width, height;  // design pixels
};
// Where a click at the mouse puts a type: centred on it, or snapped with its corner on
// the grid, at the size of its picture.
Placement PlacementAt(int32_t type, int32_t mouseX, int32_t mouseY);

// The selection: the one selected record, or -1 when none or several are.
int32_t SelectedOne();
bool IsSelected(int32_t record);
// Selects these records (in any order, repeats ignored); none lets the selection go.
void Select(std::vector<int32_t> records);
// Shift with a click: adds the record to the selection, or takes it out.
void ToggleSelected(int32_t record);
// Why the selected records cannot be edited, "" when they all can.
std::string SelectionRefusal();
// "ROCK" for one selected object, "3 objects" for several.
std::string SelectionName();

void Place(int32_t type, int32_t mouseX, int32_t mouseY);
void DeleteSelected();
// The layer keys act on the selected objects; without any, on the objects placed next.
void SetLayer(int32_t layer);
// Moves the selected objects by design pixels, as one change.
void NudgeSelected(float dx, float dy);
void CopySelected();
// The copied objects, their arrangement kept, centred on the mouse.
void PasteAt(int32_t mouseX, int32_t mouseY);
// The selected objects again, one grid step right and down; the copies are then selected.
void DuplicateSelected();
// Where a handle of the record's object is drawn and grabbed, or false.
bool HandleRect(size_t record, Handle handle, ScreenRect& rect);
// The record's size and place, as the handle's drag from the start rectangle to the mouse
// leaves them: its edges on the grid while snapping, Shift keeping the proportions.
Placement Resized(const float start[4], Handle handle, float dx, float dy, bool keepShape);
void Save();
void UndoOrRedo(bool undo);
void FoldProblems();

void StopSounds();
void StartPlay();
void StopPlay();
// The type a new level's map start is made of, or -1.
int32_t MapStartType();
