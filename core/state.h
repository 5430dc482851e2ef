// The engine's global state: every table and every shared value lives here for the
// whole run. Procedures of every module read and write these directly; a record is
// addressed by its index in its table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Records

constexpr int32_t FrameSlots = 32;  // frame numbers 1..31; element 0 is never used

// The frame tables of an animated object, per direction of view: the image, 3D sprite,
// width and height of frame n in element n. They are read only when a frame changes and
// most objects have none, so they live in their own table (FrameTables), not in the
// object's record.
struct ObjectFrames {
    int32_t DefaultImages[FrameSlots] = {};
    int32_t RightImages[FrameSlots] = {};
    int32_t LeftImages[FrameSlots] = {};
    int32_t UpImages[FrameSlots] = {};
    int32_t DownImages[FrameSlots] = {};
    int32_t DefaultSprites[FrameSlots] = {};
    int32_t RightSprites[FrameSlots] = {};
    int32_t LeftSprites[FrameSlots] = {};
    int32_t UpSprites[FrameSlots] = {};
    int32_t DownSprites[FrameSlots] = {};
    int32_t RightWidths[FrameSlots] = {};
    int32_t RightHeights[FrameSlots] = {};
    int32_t LeftWidths[FrameSlots] = {};
    int32_t LeftHeights[FrameSlots] = {};
    int32_t UpWidths[FrameSlots] = {};
    int32_t UpHeights[FrameSlots] = {};
    int32_t DownWidths[FrameSlots] = {};
    int32_t DownHeights[FrameSlots] = {};
    int32_t DefaultHeights[FrameSlots] = {};
    int32_t DefaultWidths[FrameSlots] = {};
};

struct WorldObject {
    // Grouped by size, each group in its own order, so that no padding falls between
    // fields: a level holds MAXOBJECTS + 1 of these records whether it fills them or not.
    int32_t CurrentSprite = 0;
    // The sprite made for the object when it was bound to its type: the object's own.
    // Animation puts frame sprites, which the frame tables own, in CurrentSprite; this
    // one is freed when a frame first takes its place, or at the next binding.
    int32_t BoundSprite = 0;
    int32_t AnimFrame = 0;
    int32_t AnimFramesDefault = 0;
    int32_t AnimFramesRight = 0;
    int32_t AnimFramesLeft = 0;
    int32_t AnimFramesUp = 0;
    int32_t AnimFramesDown = 0;
    int32_t MaxAnimFrames = 0;
    int32_t AnimLastStep = 0;
    int32_t animTimer = 0;
    float MapX = 0.0f;
    float MapY = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    float worldFTileRotate = 0.0f;
    float worldFTileTransparency = 0.0f;
    int32_t TransparencyStart = 0;
    int32_t worldFTileTouchTransparency = 0;
    int32_t worldFTilePlayerID = 0;
    float Angle = 0.0f;
    float worldFTileVELO = 0.0f;
    float VeloY = 0.0f;
    float VeloX = 0.0f;
    int32_t worldFTileFollowObject = 0;
    float worldFTileMoveH = 0.0f;
    float worldFTileMoveV = 0.0f;
    int32_t worldFTileUseMoveLogic = 0;
    int32_t worldFTileTouchRotate = 0;
    float worldFTileFadeIn = 0.0f;
    float worldFTileFadeInStep = 0.0f;
    float worldFTileFlire = 0.0f;
    int32_t worldFTileLifeTime = 0;
    int32_t worldFTileTimerMS = 0;
    int32_t LifeTimeStamp = 0;
    int32_t OwnerIndex = 0;
    int32_t worldFTileIsMirror = 0;
    int32_t SoundIndex = 0;
    int32_t worldFTileSoundDuration = 0;
    int32_t SoundStartTime = 0;
    // The object's record in FrameTables; 0 while it has loaded no frame.
    int32_t FramesSlot = 0;
    int8_t IsFullyInScreen = 0;
    int8_t animAutoPlay = 0;
    int8_t worldFTileCollision = 0;
    int8_t worldFStretch = 0;
    int8_t IsActive = 0;
    int8_t worldFTileUseKeyboard = 0;
    int8_t worldFTileUseJoyStick = 0;
    int8_t worldFTileTransport = 0;
    int8_t CanMoveH = 0;
    int8_t CanMoveV = 0;
    int8_t worldFTileRandomMove = 0;
    int8_t worldFTileHideOnStart = 0;
    int8_t HasLiveShot = 0;
    int8_t AI = 0;
    int8_t worldFTileSoundVolume = 0;
    int8_t IsInScreen = 0;
    std::string ObjectFile;
    std::string animContainer;
    std::string worldFTileFollow;
    std::string worldFTileIDString;
    std::string useWeapon;
    std::string postEFFECT;
    std::string worldFTileMirrorAt;
    std::string worldFTileSoundFile;
};

// One object type's values, one field per descriptor key.
struct ObjectDescriptor {
    float worldFTileRotate = 0.0f;
    std::string worldFTileFollow;
    float worldFTileTransparency = 0.0f;
    int8_t worldFTileGOBACK = 0;
    int8_t worldFTileTouchMove = 0;
    int32_t worldFTileTouchTransparency = 0;
    int32_t worldFTilePlayerID = 0;
    float worldFTileExpansionValue = 0.0f;
    int8_t worldFTileIsGUI = 0;
    int8_t worldFStretch = 0;
    int32_t worldFTileMove = 0;
    float worldFTileVELO = 0.0f;
    int32_t worldFTilePlayerMOVE = 0;
    int8_t worldFTilePLINKI = 0;
    float worldFTileGravity = 0.0f;
    int8_t worldFTileCollision = 0;
    float worldFTileScrollH = 0.0f;
    int8_t worldFTileCollisionDestroy = 0;
    float worldFTileLaunch = 0.0f;
    float worldFTileGlobalGravity = 0.0f;
    int32_t worldFTileFollowObject = 0;
    float worldFTileMoveH = 0.0f;
    float worldFTileMoveV = 0.0f;
    int32_t worldFTileUseMoveLogic = 0;
    int32_t worldFTileIsEMUMousePointer = 0;
    int8_t worldFTileUseKeyboard = 0;
    int32_t worldFTileUseJoyStick = 0;
    int32_t worldFTileIsHWMousePointer = 0;
    int32_t worldFTileTouchRotate = 0;
    int8_t useLayerScroll = 0;
    float worldGlobalScrollH = 0.0f;
    float worldGlobalScrollV = 0.0f;
    float worldFTileShadow = 0.0f;
    int8_t worldFTileTransport = 0;
    float worldFTileFlire = 0.0f;
    int32_t worldFTileID = 0;
    std::string worldFTileIDString;
    int32_t hp = 0;
    std::string useWeapon;
    std::string postEFFECT;
    float worldFTileFadeOut = 0.0f;
    int8_t worldFTileLoopH = 0;
    int8_t worldFTileLoopV = 0;
    float worldFTileFadeIn = 0.0f;
    float worldFTileFadeInStep = 0.0f;
    float worldFTileBounceTopDown = 0.0f;
    int8_t worldFTileDoCrushH = 0;
    float worldFTileCollisionSize = 0.0f;
    std::string geneseID;
    int8_t worldFTileRandomMove = 0;
    int32_t worldFTileLifeTime = 0;
    int32_t worldFTileTimerMS = 0;
    int8_t worldFTilePattern = 0;
    int8_t noSmooth = 0;
    int32_t animTimer = 0;
    int8_t worldFTileUSEFX = 0;
    std::string animContainer;
    int8_t animAutoPlay = 0;
    int8_t worldFTileHideOnStart = 0;
    int8_t AI = 0;
    int32_t worldFTileIsMirror = 0;
    std::string worldFTileMirrorAt;
    std::string worldFTileSoundFile;
    int32_t worldFTileSoundDuration = 0;
    int8_t worldFTileSoundVolume = 0;
};

// A name kept once for the whole run and shared by every record that holds it: 4 bytes in
// the record instead of a string's 32, for tables of one record per object. It reads and
// compares as the string it holds.
struct PooledName {
    int32_t index = 0;  // into the pool; 0 holds ""
    PooledName() = default;
    PooledName(const std::string& text);  // NOLINT(google-explicit-constructor): set like a string
    PooledName(const char* text) : PooledName(std::string(text)) {}  // NOLINT(google-explicit-constructor)
    const std::string& str() const;
    operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
};
inline bool operator==(const PooledName& a, const PooledName& b) { return a.index == b.index; }
inline bool operator==(const PooledName& a, const std::string& b) { return a.str() == b; }
inline bool operator==(const PooledName& a, const char* b) { return a.str() == b; }

// Start values of one created object, used to reset pool objects of the same identity.
struct ObjectSnapshot {
    // Grouped by size like WorldObject.
    int32_t Transparency = 0;
    float worldFTileRotate = 0.0f;
    float worldFTileVELO = 0.0f;
    float VeloX = 0.0f;
    float VeloY = 0.0f;
    float worldFTileMoveV = 0.0f;
    float worldFTileMoveH = 0.0f;
    int32_t worldFTileLifeTime = 0;
    int32_t worldFTileTimerMS = 0;
    int32_t LifeTimeStamp = 0;
    int32_t worldFTileSoundDuration = 0;
    int8_t worldFTileCollision = 0;
    int8_t IsActive = 0;
    PooledName useWeapon;
    PooledName worldFTileIDString;
    PooledName worldFTileSoundFile;
};

struct GridCell {
    float CellX = 0.0f;
    float CellY = 0.0f;
    int8_t Occupant = 0;
};

struct SoundSlot {
    std::string SoundName;
};

struct LoadScreenItem {
    int32_t Sprite = 0;
    int32_t Image = 0;
};

// ---------------------------------------------------------------------------
// Sizes

constexpr int32_t ErrorTextCount = 11;
constexpr int32_t SoundSlotCount = 256;
constexpr int32_t MatrixSizeLimit = 256;
constexpr int32_t GridCells = MatrixSizeLimit + 1;  // 0..256 in each direction
constexpr int32_t LoadScreenItemCount = 33;
// Upper limit accepted for MAXOBJECTS: every object table holds MAXOBJECTS + 1 records,
// some 600 bytes an object in all, so this keeps the tables under a gigabyte.
constexpr int32_t MaxObjectsLimit = 1000000;

// ---------------------------------------------------------------------------
// The globals, grouped by the module that writes them. SetStartValues (core/state.cpp)
// gives every one its start value; after that only the writers named here change it.
// Where a value has more than one writer, each is named.

// core/configuration: the configuration and codecs files, read once at start-up.
extern std::string SYSTEMTEXT;
extern std::string ATOMSYSTEM;
extern int32_t MATRIXSIZE;
extern std::string CODECS;
extern std::string GFX;
extern int32_t MAXOBJECTS;
extern std::string SIMCORE;
extern float SOURCEWIDTH;
extern std::string ANIMSYSTEM;
extern int32_t MAXANIMFRAMES;
extern float SOURCEHEIGHT;
extern std::string SOUNDPATH;
extern std::string FILELOADMUSIC;
extern std::string ERRORPATH;
extern std::string WARNINGS;
extern int8_t USRSCROLL;
extern std::string VERSION;
extern int8_t DYNAMICSCROLL;
extern int8_t PIP;
extern int32_t APPENTRY;
extern int8_t APPSMOOTH;
extern std::string GFXCODEC;
extern std::string SOUNDCODEC;
extern std::string MUSICCODEC;
extern int8_t MultitaskConfigured;
// The system texts; engine/world_frame fills the text of a table size it cannot allocate.
extern std::vector<std::string> ErrorTexts;

// Set from the configuration and changed at run time by the writers named.
extern int32_t AppMode;  // presentation/input (the diagnostics key)
// MatrixOffsetX/Y: content/level_load and content/grid at a load, presentation/input
// (scrolling), simulation/steering (the view following a player).
extern float MatrixOffsetX, MatrixOffsetY;
extern float AreaWidth, AreaHeight;  // content/grid (rescaled at every load)
extern int8_t MultitaskDelay;        // content/level_load, engine/world_frame (the governor), presentation/input
extern int32_t RequestedLevel;       // presentation/input (level keys), simulation/game_hook

// core/state itself, in SetStartValues.
extern std::string CorePath;
extern int8_t DesktopDepth;
extern int32_t FlipSync;

// engine/devices: the desktop (first queried in SetStartValues), the screen and the
// joystick.
extern float DesktopWidth, DesktopHeight;
extern float ScreenWidth, ScreenHeight;
extern int32_t ScreenOpened;
extern int8_t JoystickPresent;

// content/catalogue: the type and sound catalogues, built at start-up.
extern std::vector<int32_t> TypeSprites;
extern std::vector<std::string> TypeNames;
extern std::vector<ObjectDescriptor> Descriptors;  // filled by content/descriptor
extern std::vector<SoundSlot> Sounds;
extern int32_t LastTypeIndex;
extern int32_t TypeCount;
extern int32_t LastSoundIndex;
// The type an object was last bound to; content/level_load resets it before a load.
extern int32_t CurrentType;

// content/loading_screen.
extern std::vector<LoadScreenItem> LoadScreenItems;

// content/level_load: the level and its objects. engine/world_frame sizes the object
// tables at start-up; the simulation and the presentation pass change object records.
extern std::vector<WorldObject> Objects;
// The frame tables of the objects that loaded frames (content/animation_folders), one
// record per such object, named by its FramesSlot. Record 0 holds only zeros and stands
// for "no frames": it is never written. A slot stays with its object for every later
// load, so no two objects share one; the table is emptied only with Objects.
extern std::vector<ObjectFrames> FrameTables;
extern std::vector<ObjectSnapshot> Snapshots;
extern std::vector<int32_t> CollisionList;
extern int32_t CurrentLevel;
// CurrentLevel before the first level is loaded: no level's number.
constexpr int32_t NoLevelShown = -1000;
extern int8_t LevelFileMissing;
extern int32_t LastObjectIndex;
extern int32_t LastCollisionIndex;
// Entries stored in CollisionList by the last level load: LastCollisionIndex is 0 both
// with one entry and with none, so the count is kept beside it.
extern int32_t CollisionCount;
extern int32_t LoadSoundId;
extern int32_t LevelLoading;
extern int32_t LevelSound;
extern int8_t ClearEachFrame;
extern int32_t SnapshotSlot;

// content/grid: the grid's cells and marks. AreaX and AreaY hold the cell computed last,
// by the marking pass or by presentation/input for the mouse.
extern std::vector<std::vector<GridCell>> Grid;  // Grid[column][row]
extern int32_t AreaX, AreaY;

// content/scale: the scale factors, recomputed for every created object.
extern float ScaleX, ScaleY;
extern float BottomBarHeight;
extern float SourceAspect, ScreenAspect;
extern std::string AspectText;
extern float BandUnit, BandHeight;

// presentation/input: the user's switches, the mouse and the joystick's axes.
extern int8_t OverviewMode;
extern int32_t Paused;
extern float OverviewZoomX, OverviewZoomY;
extern int8_t MirrorsOff;
extern int8_t MusicOn;
extern float MouseX, MouseY;
extern float MouseWorldX, MouseWorldY;
extern int8_t JoyAxisX, JoyAxisY;

// engine/world_frame: the rate governor.
extern int32_t FramesThisSecond;
extern int32_t NextRateCheck;

// presentation/screen_effects: the picture-in-picture and smoothing copies.
extern int32_t PipImage, PipSprite;
extern float PipWidth, PipHeight;
extern int32_t SmoothImage, SmoothSprite;

// presentation/object_draw: the blending of the object drawn last, and the mirror copy.
extern int8_t BlendSource, BlendDestination;
extern int32_t MirrorImage, MirrorSprite;

// engine/main_loop: set by the quit test.
extern int8_t QuitRequested;

// ---------------------------------------------------------------------------

// Whether i names a record of the object table.
inline bool ObjectInTable(int32_t i) { return i >= 0 && static_cast<size_t>(i) < Objects.size(); }
// Whether a pass over the live objects (0 to LastObjectIndex) reaches i: a last index
// beyond the table never leads a loop past its end.
inline bool LiveObjectIndex(int32_t i) { return ObjectInTable(i) && i <= LastObjectIndex; }

// The frame tables an animation step reads: record 0's zeros for an object without
// frames, so such an object reads as one with zero-filled tables.
inline const ObjectFrames& FramesOf(const WorldObject& o) {
    const size_t slot = static_cast<size_t>(o.FramesSlot);
    return slot < FrameTables.size() ? FrameTables[slot] : FrameTables[0];
}
// The object's own frame tables, for writing: an object without a slot gets a new record
// of zeros at the end of the table. The reference lasts until the next slot is given.
ObjectFrames& OwnFrames(WorldObject& o);

// The start-value block: every global above gets its start value, the desktop is
// queried, CorePath and the two log paths are formed, and every table is created at
// its start size with all-zero entries. Tests call it to start each case afresh.
void SetStartValues();
