#define FAULT_MODULE "IO"
// Level files and level loading: objects created layer by layer from their types,
// scaled, given frames and sounds, snapshotted, shifted to the map start.
#include "level_load.h"

#include <cstdio>
#include <string>
#include <vector>

#include "animation_folders.h"
#include "catalogue.h"
#include "content_report.h"
#include "errors.h"
#include "grid.h"
#include "level_records.h"
#include "loading_screen.h"
#include "numbers.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "scale.h"
#include "state.h"

// ---------------------------------------------------------------------------
// Snapshots

void TakeSnapshot(int32_t object) {
    FAULT_MARK();
    if (!ObjectInTable(object) || World.Snapshots.empty()) return;
    int32_t limit = World.MAXOBJECTS;
    if (limit > static_cast<int32_t>(World.Snapshots.size()) - 1)
        limit = static_cast<int32_t>(World.Snapshots.size()) - 1;
    if (limit < 0) limit = 0;
    if (World.SnapshotSlot > limit) World.SnapshotSlot = limit;
    if (World.SnapshotSlot < 0) World.SnapshotSlot = 0;

    const WorldObject& o = World.Objects[static_cast<size_t>(object)];
    ObjectSnapshot& s = World.Snapshots[static_cast<size_t>(World.SnapshotSlot)];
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
    ++World.SnapshotSlot;
    if (World.SnapshotSlot > limit) World.SnapshotSlot = limit;
}

// ---------------------------------------------------------------------------
// Level loading

std::string LevelFileName(int32_t level) { return World.SIMCORE + "LVL" + std::to_string(level) + ".dll"; }

static std::string LevelSoundName() {
    return World.SOUNDPATH + "#L" + std::to_string(World.CurrentLevel) + World.SOUNDCODEC;
}

// Builds object n from one line group of the level file. Returns false (and leaves
// the slot as it was) when the group names no type that binding finds.
static bool CreateObject(int32_t n, const std::string lines[8]) {
    FAULT_MARK();
    const int32_t type = BindObjectToType(lines[1], n);
    if (type < 0) return false;
    WorldObject& o = World.Objects[static_cast<size_t>(n)];
    const ObjectDescriptor blank{};
    const ObjectDescriptor& d =
        static_cast<size_t>(type) < World.Descriptors.size() ? World.Descriptors[static_cast<size_t>(type)] : blank;

    o.worldFTileTransparency = d.worldFTileTransparency;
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

    if (o.worldFTileCollision == 1 && Level.LastCollisionIndex >= 0 &&
        static_cast<size_t>(Level.LastCollisionIndex) < World.CollisionList.size()) {
        World.CollisionList[static_cast<size_t>(Level.LastCollisionIndex)] = n;
        ++Level.LastCollisionIndex;
    }

    o.worldFTileHideOnStart = d.worldFTileHideOnStart;
    o.worldFTilePlayerID = d.worldFTilePlayerID;
    o.worldFTileUseKeyboard = d.worldFTileUseKeyboard;
    o.worldFTileUseJoyStick = LowByte(d.worldFTileUseJoyStick);
    o.worldFTileMoveH = d.worldFTileMoveH;
    o.worldFTileMoveV = d.worldFTileMoveV;
    o.worldFTileVELO = d.worldFTileVELO;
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

    ScaleObject(n);

    if (!o.animContainer.empty() && o.animContainer != "NOPE") {
        // The frame tables have room for frames 1 to 31.
        o.MaxAnimFrames =
            World.MAXANIMFRAMES > FrameSlots - 1 ? FrameSlots - 1 : (World.MAXANIMFRAMES < 0 ? 0 : World.MAXANIMFRAMES);
        o.AnimFrame = 1;
        o.AnimLastStep = PfClock();
        LoadDirectionLeft(n);
        LoadDirectionRight(n);
        LoadDirectionUp(n);
        LoadDirectionDown(n);
        LoadDirectionDefault(n);
    }

    if (o.worldFStretch != 0) {
        Level.ClearEachFrame = 0;
        PfSpriteZoom(o.CurrentSprite, RoundToInt32(Program.ScreenWidth), RoundToInt32(Program.ScreenHeight));
    }

    if (!o.worldFTileSoundFile.empty()) {
        // The slot's earlier sound is this slot's own; release it rather than leave it
        // playing or leaking.
        if (PfSoundValid(o.SoundIndex)) {
            PfSoundStop(o.SoundIndex);
            PfSoundFree(o.SoundIndex);
        }
        o.SoundIndex = 0;
        LoadObjectSound(n);
    }

    TakeSnapshot(n);

    if (o.worldFTileHideOnStart == 1) o.IsActive = 0;
    if (o.worldFTileHideOnStart == 2) o.worldFTileTransparency = 0.0f;

    if (World.LevelLoading == 1) DrawLoadingFrame();
    return true;
}

namespace {

const char* const EndLine = LevelEndLine;

std::string Lines(int32_t n, const char* what) {
    return (n == 1 ? std::string("one ") + what : std::to_string(n) + " " + what + "s");
}

// What a checker is told about a level file while it is read. The file is read once per
// layer; its form is looked at in the first pass only, so each problem is told once.
// Problems of the file's shape are told as such, so that a reload can tell a file still
// being written from one that is wrong.
struct LevelCheck {
    const std::string& path;
    bool listening;                      // a checker listens
    bool first = true;                   // the first pass
    bool outOfStep = false;              // records after a broken one are not looked at
    bool byteOrderMark = false;          // the file starts with one
    std::string marker;                  // the first record's marker, which later records repeat
    int32_t previousLine = 0;            // where the record before this one starts
    std::vector<std::string> fileLines;  // the file's lines as the engine reads them, to look ahead

    LevelCheck(const std::string& file, bool collecting, const std::string& bytes) : path(file), listening(collecting) {
        if (listening) LookAtBytes(bytes);
    }

    bool On() const { return listening && first && !outOfStep; }

    // What only the bytes tell: an empty file, a byte-order mark, another encoding.
    void LookAtBytes(const std::string& bytes) {
        if (bytes.find_first_not_of("\r\n") == std::string::npos) {
            ReportStructure(path, 1, Severity::Error,
                            std::string(bytes.empty() ? "the file is empty" : "the file holds only empty lines") +
                                ", so the level has no objects; write the two lines 0 and 0, then eight lines for "
                                "each object, then the line " +
                                EndLine);
            outOfStep = true;
            return;
        }
        for (const LevelLine& line : CutLevelLines(bytes)) fileLines.push_back(line.text);
        byteOrderMark = StartsWithByteOrderMark(bytes);
        if (byteOrderMark) {
            ReportContent(path, 1, Severity::Note,
                          "the file starts with a UTF-8 byte-order mark (the invisible bytes EF BB BF), which the "
                          "engine reads as part of the first line; the level loads as written all the same, since the "
                          "map start replaces that line's number, but save the file as plain text without the mark");
        }
        const EncodingGuess guess = GuessEncoding(bytes);
        if (guess.line == 0) return;
        if (guess.byte < 0) {
            ReportContent(path, guess.line, Severity::Error,
                          "the file is saved as " + guess.encoding +
                              ", two bytes a character: the engine ends a line at every zero byte, so nothing in it "
                              "is read as written; save it as UTF-8");
            return;
        }
        char byte[12];
        std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>(guess.byte & 0xFF));
        ReportContent(path, guess.line, Severity::Warning,
                      "the file is not UTF-8: it looks like " + guess.encoding + ", in which this line's byte " + byte +
                          " is '" + guess.shown +
                          "'; the engine compares names byte for byte, and type names come from the pictures' file "
                          "names, which are UTF-8, so a name with such a letter matches no type. Save the file as "
                          "UTF-8");
    }

    void Header(const std::string& x, const std::string& y) {
        if (!On()) return;
        const std::string written = byteOrderMark && StartsWithByteOrderMark(x) ? x.substr(3) : x;
        if (IntegerProblem(written).empty() && IntegerProblem(y).empty()) return;
        const int32_t line = IntegerProblem(written).empty() ? 2 : 1;
        ReportStructure(path, line, Severity::Error,
                        "the first two lines must be the world offset x and y, whole numbers, but line " +
                            std::to_string(line) + " reads '" + (line == 1 ? written : y) +
                            "'; every record is then read out of step. Add the lines 0 and 0 at the top");
        outOfStep = true;
    }

    // The record at `line` has `count` lines: the next record's first line, or the end
    // line, is line `count` + 1 of the eight the engine reads.
    void Short(int32_t line, int32_t count, const std::string& next) {
        const int32_t taken = 8 - count;
        const std::string start = "this record has " + std::to_string(count) + " lines; a record has 8. The engine ";
        if (next == EndLine) {
            ReportStructure(path, line, Severity::Error,
                            start + "takes the end line " + EndLine + " (line " + std::to_string(line + count) +
                                ") into it, so it does not see the end there and reads on past it; add the missing " +
                                (taken == 1 ? "line" : "lines"));
            return;
        }
        ReportStructure(path, line, Severity::Error,
                        start + "takes the next record's first " +
                            (taken == 1 ? std::string("line") : Lines(taken, "line")) + " ('" + next + "' at line " +
                            std::to_string(line + count) + ") into it and reads every record after it " +
                            Lines(taken, "line") +
                            " out of step, taking their type names from the wrong lines; add the missing " +
                            (taken == 1 ? "line" : "lines"));
    }

    // The record at `line` has 8 + `extra` lines.
    void Long(int32_t line, int32_t extra) {
        ReportStructure(path, line, Severity::Error,
                        "this record has " + std::to_string(8 + extra) +
                            " lines; a record has 8. The engine reads its last " +
                            (extra == 1 ? std::string("line") : Lines(extra, "line")) +
                            " as the start of the next record and every record after it " + Lines(extra, "line") +
                            " out of step, taking their type names from the wrong lines; remove the extra " +
                            (extra == 1 ? "line" : "lines"));
    }

    // How many lines too many the record at `line` has, by where the next marker (or the
    // end line) stands in the file; 0 when it stands right after the record's eight.
    int32_t ExtraLines(int32_t line) const {
        const auto opens = [&](size_t at) {
            return at < fileLines.size() && (fileLines[at] == marker || fileLines[at] == EndLine);
        };
        const size_t next = static_cast<size_t>(line) + 7;  // 0-based index of the line after the record
        if (marker.empty() || next >= fileLines.size() || opens(next)) return 0;
        for (int32_t extra = 1; extra < 8; ++extra) {
            if (opens(next + static_cast<size_t>(extra))) return extra;
        }
        return 0;
    }

    // A record of eight lines starting at `line`; false when it is only the empty lines
    // at the end of a file without an end line.
    bool Record(int32_t line, const std::string lines[8], bool atEnd) {
        bool empty = true;
        for (int k = 0; k < 8; ++k) empty = empty && lines[k].empty();
        if (empty && atEnd) return false;
        if (!On()) return true;
        if (marker.empty() && IntegerProblem(lines[0]).size() > 0) marker = lines[0];
        // A record with a line too few takes the next record's marker (or the end line)
        // into its own lines; one with a line too many gives its last lines to the next.
        for (int32_t k = 1; k < 8; ++k) {
            const std::string& text = lines[k];
            if (text != EndLine && (marker.empty() || text != marker)) continue;
            if (!marker.empty() && lines[0] != marker && previousLine > 0) {
                Long(previousLine, k);
            } else {
                Short(line, k, text);
            }
            outOfStep = true;
            return true;
        }
        // A record with a line too many gives its last lines to the next: told before its
        // own lines, read out of step, are judged.
        if (const int32_t extra = ExtraLines(line); extra > 0) {
            Long(line, extra);
            outOfStep = true;
            return true;
        }
        previousLine = line;
        static const char* const Names[] = {"", "", "", "x", "y", "width", "height", "layer"};
        for (int k = 3; k < 8; ++k) {
            const std::string problem = k == 7 ? IntegerProblem(lines[k]) : DecimalProblem(lines[k]);
            if (problem.empty()) continue;
            ReportContent(path, line + k, Severity::Error, std::string(Names[k]) + ": " + problem);
        }
        const int32_t layer = ReadInteger(lines[7]);
        if (layer < 0 || layer > 8) {
            ReportContent(path, line + 7, Severity::Warning,
                          "layer " + std::to_string(layer) + " is outside 0 to 8, so the object is never created");
            return true;
        }
        Size(line + 5, lines[5], "width", "mirrored, reaching left from x", "x as the left edge");
        Size(line + 6, lines[6], "height", "upside down, reaching up from y", "y as the top edge");
        return true;
    }

    // A width or height the engine takes as it is: a negative one draws the picture
    // turned over, but the box that contacts are tested on is then inside out.
    void Size(int32_t line, const std::string& text, const char* name, const char* drawn, const char* edge) {
        if (!DecimalProblem(text).empty()) return;
        const float value = ReadDecimal(text);
        if (value < 0.0f) {
            ReportContent(path, line, Severity::Error,
                          std::string(name) + " " + text + " is below 0: the engine draws the picture " + drawn +
                              ", but the object's box is inside out, so moving objects walk into it; give " + edge +
                              " and a " + name + " above 0");
        } else if (value == 0.0f) {
            ReportContent(path, line, Severity::Warning,
                          std::string(name) +
                              " 0: the engine draws nothing of the object (an animated one takes the size of its "
                              "frames once they change); give its " +
                              name + " in design pixels");
        }
    }

    void End(int32_t line, bool sawEndMarker) {
        if (On() && !sawEndMarker) {
            ReportStructure(
                path, line, Severity::Warning,
                std::string("the file ends without the line ") + EndLine + "; add it after the last record");
        }
        first = false;
    }
};

}  // namespace

namespace {

// Reads a level into the object table: `bytes` are the file named `path`, or null when it
// cannot be opened. The file is read in nine passes, one per layer, as the level is laid
// out; its text is cut and grouped once for all of them.
void ReadLevel(const std::string& path, const std::string* bytes) {
    FAULT_MARK();
    StartLevel();

    if (bytes == nullptr) {
        // A plain run says nothing of the file itself; a world opened for its author
        // (--watch, the editor, the checker: each listens for the readers' reports) is
        // told which file it lacks.
        if (ContentCollectorInstalled()) WriteWarning("COULD NOT FIND LEVEL:" + path);
        World.LevelFileMissing = 1;
    } else {
        const LevelText text = ParseLevelText(*bytes);
        const LevelGroups groups = GroupsOf(text);
        const std::string x = text.header.size() > 0 ? text.header[0].text : std::string();
        const std::string y = text.header.size() > 1 ? text.header[1].text : std::string();
        // Objects beyond the table are never created: once it is full, reading stops.
        const int32_t capacity = static_cast<int32_t>(World.Objects.size());
        bool full = capacity == 0;
        LevelCheck check(path, ContentCollectorInstalled(), *bytes);
        for (int32_t pass = 0; pass <= 8 && !full; ++pass) {
            FAULT_MARK();
            Level.MatrixOffsetX = static_cast<float>(ReadInteger(x));
            Level.MatrixOffsetY = static_cast<float>(ReadInteger(y));
            check.Header(x, y);
            int32_t line = 3;  // where the next record starts
            for (size_t g = 0; g < groups.fields.size(); ++g) {
                FAULT_MARK();
                const std::string* lines = groups.fields[g].data();
                const bool atEnd = groups.lastAtEnd && g + 1 == groups.fields.size();
                const bool record = check.Record(line, lines, atEnd);
                if (ReadInteger(lines[7]) == pass) {
                    if (Level.LastObjectIndex >= capacity) {
                        ReportContent(path, line, Severity::Error,
                                      "the level holds more objects than MAXOBJECTS + 1 (" + std::to_string(capacity) +
                                          "); this one and all after it are not created. Raise MAXOBJECTS in "
                                          "CORE/ini.crc");
                        full = true;
                        break;
                    }
                    if (CreateObject(Level.LastObjectIndex, lines)) {
                        ReportObject(path, line, Level.LastObjectIndex);
                        ++Level.LastObjectIndex;
                    } else if (record && !check.outOfStep) {
                        ReportUnknownName(path, line + 1, Severity::Error,
                                          lines[1].empty()
                                              ? "empty type name; the record is skipped"
                                              : "no type is named '" + lines[1] + "'; the record is skipped",
                                          NameKind::TypeName, lines[1]);
                    }
                }
                line += 8;
            }
            // Reading stopped at a full table is no file without its end.
            check.End(line - 1, text.ended || full);
        }
    }

    Level.CollisionCount = Level.LastCollisionIndex;
    if (Level.LastObjectIndex > 0) --Level.LastObjectIndex;
    if (Level.LastCollisionIndex > 0) --Level.LastCollisionIndex;

    MapStartShift();
    GridReset();
    MarkGrid();
}

// The bytes of a level file, or null when it cannot be opened.
const std::string* LevelFileBytes(const std::string& path, std::string& bytes) {
    return PfReadWholeFile(PfResolvePath(path), bytes) ? &bytes : nullptr;
}

std::vector<ContentProblem> g_Structure;  // what LevelFileStructure's read met, written there only
void KeepStructure(const ContentProblem& problem) {
    if (problem.structural) g_Structure.push_back(problem);
}

}  // namespace

void BuildLevelFromFile(const std::string& path) {
    std::string bytes;
    ReadLevel(path, LevelFileBytes(path, bytes));
}

void BuildLevelFromBytes(const std::string& name, const std::string& bytes) { ReadLevel(name, &bytes); }

std::vector<ContentProblem> LevelFileStructure(const std::string& path) {
    FAULT_MARK();
    g_Structure.clear();
    std::string bytes;
    if (LevelFileBytes(path, bytes) == nullptr) return g_Structure;
    const ContentCollector before = InstalledContentCollector();
    ContentCollector listening;
    listening.problem = KeepStructure;
    InstallContentCollector(listening);
    // The first pass of ReadLevel, creating nothing.
    const LevelText text = ParseLevelText(bytes);
    const LevelGroups groups = GroupsOf(text);
    LevelCheck check(path, true, bytes);
    check.Header(text.header.size() > 0 ? text.header[0].text : std::string(),
                 text.header.size() > 1 ? text.header[1].text : std::string());
    int32_t line = 3;
    for (size_t g = 0; g < groups.fields.size(); ++g) {
        check.Record(line, groups.fields[g].data(), groups.lastAtEnd && g + 1 == groups.fields.size());
        line += 8;
    }
    check.End(line - 1, text.ended);
    InstallContentCollector(before);
    return g_Structure;
}

// The level load's steps around building the level: its sound, the loading music, the
// frame delay. The objects come from `given` when the caller holds the level's bytes,
// else from the file `path`.
static void LoadLevelWith(const std::string& path, const std::string* given) {
    FAULT_MARK();
    World.CurrentLevel = World.RequestedLevel;
    World.LevelLoading = 1;

    if (PfSoundValid(World.LevelSound)) {
        PfSoundStop(World.LevelSound);
        PfSoundFree(World.LevelSound);
        World.LevelSound = -1;
    }
    World.LevelSound = PfSoundLoad(LevelSoundName());
    if (World.LevelSound == 0) World.LevelSound = -1;

    if (PfSoundValid(World.LoadSoundId)) {
        PfSoundStop(World.LoadSoundId);
        PfSoundFree(World.LoadSoundId);
    }
    World.LoadSoundId = PfSoundLoad(World.SOUNDPATH + World.FILELOADMUSIC + World.SOUNDCODEC);
    if (World.LoadSoundId != 0) PfSoundPlay(World.LoadSoundId, 1);

    if (given != nullptr) {
        BuildLevelFromBytes(path, *given);
    } else {
        BuildLevelFromFile(path);
    }

    World.MultitaskDelay = World.MultitaskConfigured;

    if (PfSoundValid(World.LoadSoundId)) PfSoundStop(World.LoadSoundId);

    if (World.LevelSound != -1) {
        PfSoundVolume(World.LevelSound, World.CurrentLevel > 999 ? 100 : 10);
        PfSoundPlay(World.LevelSound, 1);
    } else {
        WriteWarning("COULD NOT FIND SOUND:" + LevelSoundName());
    }
    World.LevelLoading = 0;
}

void LoadLevel() { LoadLevelWith(LevelFileName(World.RequestedLevel), nullptr); }

void LoadLevelFromBytes(const std::string& name, const std::string& bytes) { LoadLevelWith(name, &bytes); }

void MarkLevelShown(int32_t level) { World.CurrentLevel = level; }

void ForgetMissingLevel() { World.LevelFileMissing = 0; }

void StartLoadsAfresh(float gridWidth, float gridHeight) {
    World.AreaWidth = gridWidth;
    World.AreaHeight = gridHeight;
    World.SnapshotSlot = 0;
}
