#define FAULT_MODULE "ENV"
#include "state.h"

#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_system.h"

#include <unordered_map>

std::vector<std::string> ErrorTexts;
std::vector<int32_t> TypeSprites;
std::vector<std::string> TypeNames;
std::vector<int32_t> CollisionList;
std::vector<SoundSlot> Sounds;
std::vector<std::vector<GridCell>> Grid;
std::vector<ObjectDescriptor> Descriptors;
std::vector<LoadScreenItem> LoadScreenItems;
std::vector<WorldObject> Objects;
// Record 0 exists from the start, so FramesOf always has its zeros to give.
std::vector<ObjectFrames> FrameTables(1);
std::vector<ObjectSnapshot> Snapshots;

std::string SYSTEMTEXT;
std::string ATOMSYSTEM;
int32_t MATRIXSIZE;
std::string CODECS;
std::string GFX;
int32_t MAXOBJECTS;
std::string SIMCORE;
float SOURCEWIDTH;
std::string ANIMSYSTEM;
int32_t MAXANIMFRAMES;
float SOURCEHEIGHT;
std::string SOUNDPATH;
std::string FILELOADMUSIC;
std::string ERRORPATH;
std::string WARNINGS;
int8_t USRSCROLL;
std::string VERSION;
int8_t DYNAMICSCROLL;
int8_t PIP;
int32_t APPENTRY;
int8_t APPSMOOTH;
std::string GFXCODEC;
std::string SOUNDCODEC;
std::string MUSICCODEC;

int32_t AppMode;
float MatrixOffsetX, MatrixOffsetY;
float AreaWidth, AreaHeight;
int8_t MultitaskDelay;
int8_t MultitaskConfigured;
int32_t RequestedLevel;

std::string CorePath;
int32_t CurrentLevel;
int8_t LevelFileMissing;
float DesktopWidth, DesktopHeight;
int8_t DesktopDepth;
float ScreenWidth, ScreenHeight;
int32_t ScreenOpened;
int8_t JoystickPresent;
int32_t FlipSync;
float ScaleX, ScaleY;
float BottomBarHeight;
float MouseX, MouseY;
float MouseWorldX, MouseWorldY;
int32_t AreaX, AreaY;
int32_t LastTypeIndex;
int32_t TypeCount;
int32_t LastSoundIndex;
int32_t LastObjectIndex;
int32_t LastCollisionIndex;
int32_t CollisionCount;
int32_t LoadSoundId;

int32_t LevelLoading;
int32_t LevelSound;
int8_t ClearEachFrame;
int32_t CurrentType;
int32_t SnapshotSlot;

float SourceAspect, ScreenAspect;
std::string AspectText;
float BandUnit, BandHeight;

int8_t OverviewMode;
int32_t Paused;
float OverviewZoomX, OverviewZoomY;
int32_t FramesThisSecond;
int32_t NextRateCheck;
int32_t PipImage, PipSprite;
float PipWidth, PipHeight;
int32_t SmoothImage, SmoothSprite;
int8_t MirrorsOff;
int8_t BlendSource, BlendDestination;
int32_t MirrorImage, MirrorSprite;

int8_t JoyAxisX, JoyAxisY;
int8_t MusicOn;
int8_t QuitRequested;

void SetStartValues() {
    FAULT_MARK();
    SYSTEMTEXT.clear();
    ATOMSYSTEM.clear();
    MATRIXSIZE = 0;
    CODECS.clear();
    GFX.clear();
    MAXOBJECTS = 0;
    SIMCORE.clear();
    SOURCEWIDTH = 1.0f;
    ANIMSYSTEM.clear();
    MAXANIMFRAMES = 0;
    SOURCEHEIGHT = 1.0f;
    SOUNDPATH.clear();
    FILELOADMUSIC.clear();
    USRSCROLL = 0;
    VERSION = "VERSION INFO MISSING";
    DYNAMICSCROLL = 0;
    PIP = 0;
    APPENTRY = 0;
    APPSMOOTH = 0;
    GFXCODEC.clear();
    SOUNDCODEC.clear();
    MUSICCODEC.clear();

    AppMode = 0;
    MatrixOffsetX = MatrixOffsetY = 0.0f;
    AreaWidth = AreaHeight = 0.0f;
    MultitaskDelay = 0;
    MultitaskConfigured = 0;
    RequestedLevel = 0;

    CurrentLevel = NoLevelShown;
    LevelFileMissing = 0;
    ScreenWidth = ScreenHeight = 1.0f;
    ScreenOpened = 0;
    JoystickPresent = 0;
    FlipSync = 1;
    ScaleX = ScaleY = 1.0f;
    BottomBarHeight = 1.0f;
    MouseX = MouseY = 0.0f;
    MouseWorldX = MouseWorldY = 0.0f;
    AreaX = AreaY = 0;
    LastTypeIndex = 0;
    TypeCount = 0;
    LastSoundIndex = 0;
    LastObjectIndex = 0;
    LastCollisionIndex = 0;
    CollisionCount = 0;
    LoadSoundId = 0;

    LevelLoading = 0;
    LevelSound = -1;
    ClearEachFrame = 1;
    CurrentType = 0;
    SnapshotSlot = 0;

    SourceAspect = ScreenAspect = 0.0f;
    AspectText.clear();
    BandUnit = BandHeight = 0.0f;

    OverviewMode = 0;
    Paused = 0;
    OverviewZoomX = OverviewZoomY = 1.0f;
    FramesThisSecond = 0;
    NextRateCheck = 1000;
    PipImage = PipSprite = 0;
    PipWidth = PipHeight = 0.0f;
    SmoothImage = SmoothSprite = 0;
    MirrorsOff = 0;
    BlendSource = BlendDestination = 0;
    MirrorImage = MirrorSprite = 0;

    JoyAxisX = JoyAxisY = 0;
    MusicOn = 1;
    QuitRequested = 0;

    // The primary desktop.
    int32_t w = 0, h = 0, depth = 0;
    PfDesktopQuery(&w, &h, &depth);
    DesktopWidth = static_cast<float>(w);
    DesktopHeight = static_cast<float>(h);
    DesktopDepth = static_cast<int8_t>(depth);

    // The core folder holds the configuration; until the configuration names the logs,
    // both point at the folder itself, which cannot be opened as a file.
    CorePath = PfWorkingFolder() + "CORE/";
    ERRORPATH = CorePath;
    WARNINGS = CorePath;

    // Every table at its start size, all entries zero.
    ErrorTexts.assign(ErrorTextCount, std::string());
    TypeSprites.assign(2, 0);
    TypeNames.assign(2, std::string());
    CollisionList.assign(2, 0);
    Sounds.assign(SoundSlotCount, SoundSlot{});
    Grid.assign(GridCells, std::vector<GridCell>(GridCells));
    Descriptors.assign(513, ObjectDescriptor{});
    LoadScreenItems.assign(LoadScreenItemCount, LoadScreenItem{});
    Objects.assign(2, WorldObject{});
    FrameTables.assign(1, ObjectFrames{});
    Snapshots.assign(513, ObjectSnapshot{});
}

ObjectFrames& OwnFrames(WorldObject& o) {
    if (FrameTables.empty()) FrameTables.emplace_back();
    if (o.FramesSlot <= 0 || static_cast<size_t>(o.FramesSlot) >= FrameTables.size()) {
        FrameTables.emplace_back();
        o.FramesSlot = static_cast<int32_t>(FrameTables.size() - 1);
    }
    return FrameTables[static_cast<size_t>(o.FramesSlot)];
}

namespace {
// The pool behind PooledName: every name once, index 0 the empty one. It only grows, by
// the distinct names a world's types and levels use.
struct NamePool {
    std::vector<std::string> names{std::string()};
    std::unordered_map<std::string, int32_t> index{{std::string(), 0}};
};
NamePool& Pool() {
    static NamePool pool;
    return pool;
}
}  // namespace

PooledName::PooledName(const std::string& text) {
    NamePool& pool = Pool();
    auto [at, fresh] = pool.index.emplace(text, static_cast<int32_t>(pool.names.size()));
    if (fresh) pool.names.push_back(text);
    index = at->second;
}

const std::string& PooledName::str() const {
    const NamePool& pool = Pool();
    return index >= 0 && static_cast<size_t>(index) < pool.names.size() ? pool.names[static_cast<size_t>(index)]
                                                                        : pool.names[0];
}
