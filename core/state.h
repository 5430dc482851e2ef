// The engine's state: every table and every shared value lives in one of four records,
// grouped by how long what they hold lives. Procedures read them directly and write what
// their module owns; a record of a table is addressed by its index.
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
// CurrentLevel before the first level is loaded: no level's number.
constexpr int32_t NoLevelShown = -1000;

// ---------------------------------------------------------------------------
// The state records, by how long what they hold lives. Every name the engine's rules give
// is a member here with its own spelling. Each member has the writers the map of the code
// names (docs/ARCHITECTURE.md, "The state records"), and tests/docs/check_state_writes.py
// fails on a write from anywhere else; other floors change them through the verbs their
// owners offer (RequestLevel, TogglePause, ScrollView, ...).

// What never changes while the program runs: the desktop, the screen, the devices.
// Formed once by StartRun (the desktop, CorePath), then written by engine/devices.
struct RunState {
    std::string CorePath;  // the working folder + "CORE/"
    float DesktopWidth = 0.0f, DesktopHeight = 0.0f;
    int8_t DesktopDepth = 0;
    float ScreenWidth = 1.0f, ScreenHeight = 1.0f;
    int32_t ScreenOpened = 0;
    int8_t JoystickPresent = 0;
    int32_t FlipSync = 1;
    int8_t QuitRequested = 0;  // engine/main_loop: set by the quit test
};

// What the world's files give and what lives from level to level: wiped only when the
// world starts again from its configuration (StartWorld). The object tables are here, not
// with the level: a level load reuses their records, and a record keeps what its last
// occupant left in the fields the new one does not set.
struct WorldState {
    // core/configuration: the configuration and codecs files.
    std::string SYSTEMTEXT;
    std::string ATOMSYSTEM;
    int32_t MATRIXSIZE = 0;
    std::string CODECS;
    std::string GFX;
    int32_t MAXOBJECTS = 0;
    std::string SIMCORE;
    float SOURCEWIDTH = 1.0f;
    std::string ANIMSYSTEM;
    int32_t MAXANIMFRAMES = 0;
    float SOURCEHEIGHT = 1.0f;
    std::string SOUNDPATH;
    std::string FILELOADMUSIC;
    std::string ERRORPATH;  // the core folder until the configuration names the log
    std::string WARNINGS;   // the same
    int8_t USRSCROLL = 0;
    std::string VERSION = "VERSION INFO MISSING";
    int8_t DYNAMICSCROLL = 0;
    int8_t PIP = 0;
    int32_t APPENTRY = 0;
    int8_t APPSMOOTH = 0;
    std::string GFXCODEC;
    std::string SOUNDCODEC;
    std::string MUSICCODEC;
    int8_t MultitaskConfigured = 0;
    // The system texts; engine/world_frame fills the text of a table size it cannot allocate.
    std::vector<std::string> ErrorTexts = std::vector<std::string>(ErrorTextCount);

    // Set from the configuration and changed at run time. AreaWidth/Height: content/grid
    // rescales them at every load. MultitaskDelay: content/level_load, engine/world_frame
    // (the governor), presentation/input. RequestedLevel: the verb RequestLevel.
    float AreaWidth = 0.0f, AreaHeight = 0.0f;
    int8_t MultitaskDelay = 0;
    int32_t RequestedLevel = 0;

    // content/catalogue: the type and sound catalogues, built at start-up.
    std::vector<int32_t> TypeSprites = std::vector<int32_t>(2);
    std::vector<std::string> TypeNames = std::vector<std::string>(2);
    std::vector<ObjectDescriptor> Descriptors = std::vector<ObjectDescriptor>(513);
    std::vector<SoundSlot> Sounds = std::vector<SoundSlot>(SoundSlotCount);
    int32_t LastTypeIndex = 0;
    int32_t TypeCount = 0;
    int32_t LastSoundIndex = 0;

    // content/loading_screen.
    std::vector<LoadScreenItem> LoadScreenItems = std::vector<LoadScreenItem>(LoadScreenItemCount);

    // The object tables: engine/world_frame sizes them at start-up, content/level_load
    // fills them at a load, the simulation and the presentation pass change object records.
    std::vector<WorldObject> Objects = std::vector<WorldObject>(2);
    // The frame tables of the objects that loaded frames (content/animation_folders), one
    // record per such object, named by its FramesSlot. Record 0 holds only zeros and stands
    // for "no frames": it is never written. A slot stays with its object for every later
    // load, so no two objects share one; the table is emptied only with Objects.
    std::vector<ObjectFrames> FrameTables = std::vector<ObjectFrames>(1);
    std::vector<ObjectSnapshot> Snapshots = std::vector<ObjectSnapshot>(513);
    std::vector<int32_t> CollisionList = std::vector<int32_t>(2);
    int32_t SnapshotSlot = 0;

    // content/level_load: the level shown and its sounds.
    int32_t CurrentLevel = NoLevelShown;
    int8_t LevelFileMissing = 0;
    int32_t LoadSoundId = 0;
    int32_t LevelLoading = 0;
    int32_t LevelSound = -1;

    // content/grid: the grid's cells and marks, Grid[column][row].
    std::vector<std::vector<GridCell>> Grid =
        std::vector<std::vector<GridCell>>(GridCells, std::vector<GridCell>(GridCells));

    // content/scale: the scale factors, recomputed for every created object.
    float ScaleX = 1.0f, ScaleY = 1.0f;
    float BottomBarHeight = 1.0f;
    float SourceAspect = 0.0f, ScreenAspect = 0.0f;
    std::string AspectText;
    float BandUnit = 0.0f, BandHeight = 0.0f;

    // engine/world_frame: the rate governor.
    int32_t FramesThisSecond = 0;
    int32_t NextRateCheck = 1000;

    // presentation/screen_effects: the picture-in-picture and smoothing copies.
    int32_t PipImage = 0, PipSprite = 0;
    float PipWidth = 0.0f, PipHeight = 0.0f;
    int32_t SmoothImage = 0, SmoothSprite = 0;

    // presentation/object_draw: the blending of the object drawn last, and the mirror copy.
    int8_t BlendSource = 0, BlendDestination = 0;
    int32_t MirrorImage = 0, MirrorSprite = 0;
};

// What a level load starts afresh (StartLevel, by content/level_load) before it reads the
// level file; the load then fills it.
struct LevelState {
    int32_t LastObjectIndex = 0;
    int32_t LastCollisionIndex = 0;
    // Entries stored in CollisionList by the last level load: LastCollisionIndex is 0 both
    // with one entry and with none, so the count is kept beside it.
    int32_t CollisionCount = 0;
    int32_t CurrentType = 0;  // the type an object was last bound to (content/catalogue)
    // The scroll offsets: the configuration's MATRIX_OFFSET_X/Y until the first load, then
    // the level header and the map-start shift; ScrollView (user scrolling), the view
    // following a player (simulation/steering).
    float MatrixOffsetX = 0.0f, MatrixOffsetY = 0.0f;
    int8_t ClearEachFrame = 1;
};

// What the user switches and points at: presentation/input, by keys, the mouse and the
// joystick. Wiped with the world.
struct ViewState {
    int32_t AppMode = 0;  // the diagnostics overlay; the configuration's APPMODE first
    int8_t OverviewMode = 0;
    int32_t Paused = 0;
    float OverviewZoomX = 1.0f, OverviewZoomY = 1.0f;
    int8_t MirrorsOff = 0;
    int8_t MusicOn = 1;
    float MouseX = 0.0f, MouseY = 0.0f;
    float MouseWorldX = 0.0f, MouseWorldY = 0.0f;
    // The grid cell computed last, by the marking pass (content/grid) or for the mouse.
    int32_t AreaX = 0, AreaY = 0;
    int8_t JoyAxisX = 0, JoyAxisY = 0;
};

extern RunState Program;
extern WorldState World;
extern LevelState Level;
extern ViewState View;

// The run's start: the desktop queried, CorePath formed from the working folder.
void StartRun();
// Every record but the run's to its start values, every table at its start size with
// all-zero entries, the two log paths at the core folder: before the configuration is read,
// at start-up and whenever the world starts again.
void StartWorld();
// The level's record to its start values, as a level load begins.
void StartLevel();

// Verbs, the way in for writers on other floors.
// The level to show next; the main loop loads it at the end of the pass.
void RequestLevel(int32_t level);

// ---------------------------------------------------------------------------

// Whether i names a record of the object table.
inline bool ObjectInTable(int32_t i) { return i >= 0 && static_cast<size_t>(i) < World.Objects.size(); }
// Whether a pass over the live objects (0 to LastObjectIndex) reaches i: a last index
// beyond the table never leads a loop past its end.
inline bool LiveObjectIndex(int32_t i) { return ObjectInTable(i) && i <= Level.LastObjectIndex; }
// The last index a pass over the live objects reaches: LastObjectIndex, or the table's
// last record if the table is shorter; -1 for an empty table.
inline int32_t LastLiveIndex() {
    const int64_t top = static_cast<int64_t>(World.Objects.size()) - 1;
    return static_cast<int32_t>(Level.LastObjectIndex < top ? Level.LastObjectIndex : top);
}

// The frame tables an animation step reads: record 0's zeros for an object without
// frames, so such an object reads as one with zero-filled tables.
inline const ObjectFrames& FramesOf(const WorldObject& o) {
    const size_t slot = static_cast<size_t>(o.FramesSlot);
    return slot < World.FrameTables.size() ? World.FrameTables[slot] : World.FrameTables[0];
}
// The object's own frame tables, for writing: an object without a slot gets a new record
// of zeros at the end of the table. The reference lasts until the next slot is given.
ObjectFrames& OwnFrames(WorldObject& o);
