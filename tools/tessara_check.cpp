// tessara-check: reads a world folder exactly as the engine does, through the engine's own
// readers, and lists every problem they meet as "path:line: error|warning|note: message"
// (paths relative to the world folder), so that an author's editor can jump to each one.
// What the readers cannot judge alone (the closest known name, images without
// descriptors, frame sizes, white areas, levels nobody can scroll) is added here from
// what the readers produced. Exit code 1 when there is an error, 0 otherwise.
#define FAULT_MODULE "Main Module"
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "animation_folders.h"
#include "catalogue.h"
#include "configuration.h"
#include "content_report.h"
#include "descriptor.h"
#include "errors.h"
#include "level_load.h"
#include "numbers.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"
#include "world_frame.h"

namespace {

const char* const Usage =
    "usage: tessara-check [--json] WORLD_FOLDER\n"
    "Reads the world in WORLD_FOLDER (the folder that holds CORE/ini.crc) as the engine\n"
    "reads it and lists every problem found, one a line, sorted:\n"
    "  PATH:LINE: error|warning|note: MESSAGE\n"
    "PATH is relative to WORLD_FOLDER; LINE 1 stands for a file as a whole.\n"
    "  --json   one JSON array of {\"path\", \"line\", \"severity\", \"message\"} instead\n"
    "  --help   this text\n"
    "Exit code: 0 without errors (warnings and notes allowed), 1 with errors, 2 for a\n"
    "wrong command line.\n";

struct Finding {
    std::string path;
    int32_t line;
    Severity severity;
    std::string message;
    bool operator<(const Finding& o) const {
        return std::tie(path, line, message, severity) < std::tie(o.path, o.line, o.message, o.severity);
    }
};

struct Setting {
    std::string path;
    int32_t line;
    std::string value;
};

std::set<Finding> g_Findings;
std::vector<ContentProblem> g_Problems;
// Configuration and codec settings by key; descriptor settings by type name and key.
std::map<std::string, Setting> g_Settings;
std::map<std::string, std::map<std::string, Setting>> g_TypeSettings;
std::map<int32_t, int32_t> g_ObjectLines;  // object index -> line of its record, this level
std::string g_World;                       // the working folder, with its separator

struct EndOfRun {};

// A reported path as the author sees it: relative to the world folder, "/" separators,
// the case the file system has.
std::string Shown(const std::string& path) {
    std::string p = PfResolvePath(path);
    if (p.rfind(g_World, 0) == 0) p = p.substr(g_World.size());
    while (p.rfind("./", 0) == 0) p = p.substr(2);
    return p;
}

void Add(const std::string& path, int32_t line, Severity severity, const std::string& message) {
    g_Findings.insert(Finding{Shown(path), line < 1 ? 1 : line, severity, message});
}

void OnProblem(const ContentProblem& p) { g_Problems.push_back(p); }

void OnSetting(const std::string& path, int32_t line, const std::string& key, const std::string& value) {
    // A descriptor is GFX + type name + ".dll"; the rest are the configuration and codecs.
    const bool descriptor = !GFX.empty() && path.rfind(GFX, 0) == 0 && path.size() > GFX.size() + 4 &&
                            path.compare(path.size() - 4, 4, ".dll") == 0;
    if (descriptor) {
        g_TypeSettings[path.substr(GFX.size(), path.size() - GFX.size() - 4)][key] = Setting{path, line, value};
    } else {
        g_Settings[key] = Setting{path, line, value};
    }
}

void OnObject(const std::string&, int32_t line, int32_t index) { g_ObjectLines[index] = line; }

[[noreturn]] void EndOfRunThrown() { throw EndOfRun{}; }

// The platform's own refusals ("IMAGE TOO LARGE:path is ...") name their file first.
void OnPlatformWarning(const std::string& message) {
    const size_t colon = message.find(':');
    const size_t end = message.find(" is ");
    const std::string path = colon != std::string::npos && end != std::string::npos && end > colon
                                 ? message.substr(colon + 1, end - colon - 1)
                                 : std::string("CORE/ini.crc");
    Add(path, 0, Severity::Error, message);
}

// ---------------------------------------------------------------------------
// Closest names

size_t Distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && Distance(a, b) == 0; }

// Advice for a name no entry of `known` matches: what differs from the intended one.
// Empty when nothing is close; `close` tells whether the name is surely a slip.
std::string Advice(const std::string& name, const std::vector<std::string>& known, bool& close) {
    close = false;
    const std::string trimmed = Trimmed(name);
    for (const std::string& k : known) {
        if (trimmed == k) {
            close = true;
            return "it has blanks around it: write '" + k + "' with nothing before or after it";
        }
    }
    for (const std::string& k : known) {
        if (EqualNoCase(trimmed, k)) {
            close = true;
            return "names are case-sensitive: write '" + k + "'" +
                   (trimmed != name ? " with nothing before or after it" : "");
        }
    }
    const std::string* best = nullptr;
    size_t bestDistance = 0;
    for (const std::string& k : known) {
        const size_t d = Distance(trimmed, k);
        if (best == nullptr || d < bestDistance) {
            best = &k;
            bestDistance = d;
        }
    }
    if (best == nullptr || bestDistance > std::max<size_t>(2, best->size() / 4)) return std::string();
    close = true;
    return "did you mean '" + *best + "'?";
}

void TakeProblems() {
    std::vector<std::string> types;
    for (int32_t t = 0; t <= LastTypeIndex && static_cast<size_t>(t) < TypeNames.size(); ++t) {
        if (!TypeNames[static_cast<size_t>(t)].empty()) types.push_back(TypeNames[static_cast<size_t>(t)]);
    }
    for (const ContentProblem& p : g_Problems) {
        const std::vector<std::string>* known = nullptr;
        switch (p.kind) {
        case NameKind::ConfigurationKey: known = &ConfigurationKeys(); break;
        case NameKind::CodecKey: known = &CodecKeys(); break;
        case NameKind::SystemTextKey: known = &SystemTextKeys(); break;
        case NameKind::DescriptorKey: known = &DescriptorKeys(); break;
        case NameKind::TypeName: known = &types; break;
        case NameKind::None: break;
        }
        if (known == nullptr) {
            Add(p.path, p.line, p.severity, p.message);
            continue;
        }
        bool close = false;
        const std::string advice = Advice(p.name, *known, close);
        // A slip in a known name means the value the author meant is never used.
        Add(p.path, p.line, close ? Severity::Error : p.severity, p.message + (advice.empty() ? "" : "; " + advice));
    }
    g_Problems.clear();
}

// ---------------------------------------------------------------------------
// Files

bool IsFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(PfResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(PfResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder part of a prefix such as "LEVELS\" or "LEVELS\world_".
std::string FolderOf(const std::string& prefix) {
    const size_t at = prefix.find_last_of("\\/");
    return at == std::string::npos ? std::string(".") : prefix.substr(0, at + 1);
}

std::string BlankHint(const std::string& value) {
    return Trimmed(value) != value ? " (the value has blanks around it, which are part of the name)" : "";
}

void CheckNamedPaths() {
    const std::string ini = CorePath + "ini.crc";
    static const char* const Required[] = {"SYSTEMTEXT", "CODECS", "GFX", "SIMCORE", "MAXOBJECTS", "APPENTRY"};
    for (const char* key : Required) {
        if (g_Settings.count(key) == 0) {
            Add(ini, 0, std::string(key) == "APPENTRY" ? Severity::Warning : Severity::Error,
                std::string("there is no key ") + key +
                    (std::string(key) == "APPENTRY" ? "; the engine starts with level 0" : "; add it and its value"));
        }
    }
    for (const char* key : {"SYSTEMTEXT", "CODECS"}) {
        auto it = g_Settings.find(key);
        if (it == g_Settings.end() || IsFile(it->second.value)) continue;
        Add(it->second.path, it->second.line + 1, Severity::Error,
            std::string(key) + " names '" + it->second.value + "', which does not exist" + BlankHint(it->second.value) +
                "; paths are relative to the world folder");
    }
    for (const char* key : {"GFX", "SIMCORE", "ANIMSYSTEM", "SOUNDPATH"}) {
        auto it = g_Settings.find(key);
        if (it == g_Settings.end()) continue;
        const std::string& value = it->second.value;
        const bool prefix = std::string(key) == "SIMCORE";
        if (!prefix && !value.empty() && value.back() != '\\' && value.back() != '/') {
            Add(it->second.path, it->second.line + 1, Severity::Error,
                std::string(key) + " '" + value +
                    "' does not end with a backslash; file names are appended to it directly");
        } else if (!IsFolder(prefix ? FolderOf(value) : value)) {
            Add(it->second.path, it->second.line + 1, Severity::Error,
                std::string(key) + " names the folder '" + (prefix ? FolderOf(value) : value) +
                    "', which does not exist" + BlankHint(value));
        }
    }
    for (const char* key : {"WARNINGS", "ERRORPATH"}) {
        auto it = g_Settings.find(key);
        if (it == g_Settings.end() || IsFolder(FolderOf(it->second.value))) continue;
        Add(it->second.path, it->second.line + 1, Severity::Warning,
            std::string(key) + " names a file in the folder '" + FolderOf(it->second.value) +
                "', which does not exist, so nothing is logged");
    }
}

void CheckCodecs() {
    const Setting where = g_Settings.count("CODECS") ? g_Settings["CODECS"] : Setting{CorePath + "ini.crc", 0, ""};
    if (!IsFile(CODECS)) return;  // reported with the path
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"GFXCODEC", GFXCODEC}, {"SOUNDCODEC", SOUNDCODEC}}) {
        if (!value.empty()) continue;
        Add(CODECS, 0, Severity::Error,
            "there is no " + key + " record, so no " + (key == "GFXCODEC" ? "image" : "sound") +
                " is found; add the four lines " + key + ", an empty line, the ending (such as " +
                (key == "GFXCODEC" ? ".png" : ".ogg") + "), an empty line");
    }
    (void)where;
}

// ---------------------------------------------------------------------------
// Catalogues

// Pure white is the transparent colour. A picture that makes its background transparent
// by its alpha channel does not expect that, so its white pixels are surely meant to
// show; in one without, white is the author's own transparent colour.
void CheckWhiteAreas(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(PfResolvePath(path).c_str());
    if (loaded == nullptr) return;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (s == nullptr) return;
    int pixels = 0, firstX = -1, firstY = -1;
    bool alpha = false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            alpha = alpha || (row[x] >> 24) == 0;
            if ((row[x] & 0xFFFFFFu) != 0xFFFFFFu || (row[x] >> 24) == 0) continue;
            if (pixels++ == 0) firstX = x, firstY = y;
        }
    }
    SDL_FreeSurface(s);
    if (!alpha || pixels == 0) return;
    Add(path, 0, Severity::Note,
        std::to_string(pixels) + " pure white pixel" + (pixels > 1 ? "s" : "") + " (the first at " +
            std::to_string(firstX) + "," + std::to_string(firstY) +
            ") will be transparent, as pure white always is; paint them 254,254,254 where white should show");
}

void CheckCatalogues() {
    std::set<std::string> types;
    for (int32_t t = 0; t <= TypeCount && static_cast<size_t>(t) < TypeNames.size(); ++t) {
        const std::string& name = TypeNames[static_cast<size_t>(t)];
        if (name.empty()) continue;
        types.insert(name);
        if (TypeSprites[static_cast<size_t>(t)] == 0) continue;
        CheckWhiteAreas(GFX + name + GFXCODEC);
        if (!IsFile(GFX + name + ".dll")) {
            Add(GFX + name + GFXCODEC, 0, Severity::Warning,
                "type '" + name + "' has no descriptor " + name +
                    ".dll beside it, so its objects get every value 0 (among them opacity 0: they are invisible)");
        }
    }
    for (const std::string& entry : PfListFolder(GFX, "*.dll")) {
        const std::string name = entry.substr(0, entry.size() - 4);
        if (entry.size() < 4 || entry.compare(entry.size() - 4, 4, ".dll") != 0 || types.count(name)) continue;
        Add(GFX + entry, 0, Severity::Warning,
            "descriptor without an image: there is no " + name + GFXCODEC + ", so no type '" + name +
                "' exists and this file is never read");
    }
    // Every catalogued sound decodes, as each object and level would load it.
    for (int32_t k = 0; k <= LastSoundIndex && static_cast<size_t>(k) < Sounds.size(); ++k) {
        const std::string& name = Sounds[static_cast<size_t>(k)].SoundName;
        if (name.empty()) continue;
        const int32_t sound = PfSoundLoad(SOUNDPATH + name + SOUNDCODEC);
        if (sound == 0) {
            Add(SOUNDPATH + name + SOUNDCODEC, 0, Severity::Error,
                "the sound does not load; save it again as " + SOUNDCODEC);
        }
        PfSoundFree(sound);
    }
    auto music = g_Settings.find("FILELOADMUSIC");
    if (music != g_Settings.end() && !IsFile(SOUNDPATH + FILELOADMUSIC + SOUNDCODEC)) {
        Add(music->second.path, music->second.line + 1, Severity::Warning,
            "the loading music " + SOUNDPATH + FILELOADMUSIC + SOUNDCODEC + " does not exist" +
                BlankHint(FILELOADMUSIC) + "; levels load without it");
    }
    // What descriptors name.
    std::set<std::string> sounds;
    for (int32_t k = 0; k <= LastSoundIndex && static_cast<size_t>(k) < Sounds.size(); ++k) {
        sounds.insert(Sounds[static_cast<size_t>(k)].SoundName);
    }
    for (const auto& [type, settings] : g_TypeSettings) {
        auto sound = settings.find("worldFTileSoundFile");
        if (sound != settings.end() && !sound->second.value.empty() && sounds.count(sound->second.value) == 0) {
            Add(sound->second.path, sound->second.line + 1, Severity::Error,
                "no sound '" + sound->second.value + "' (" + SOUNDPATH + sound->second.value + SOUNDCODEC +
                    ") was catalogued" + BlankHint(sound->second.value) + ", so the object is silent");
        }
    }
}

// ---------------------------------------------------------------------------
// Animation folders

struct Direction {
    const char* name;
    void (*load)(int32_t);
    int32_t WorldObject::*count;
    int32_t (ObjectFrames::*widths)[FrameSlots];
    int32_t (ObjectFrames::*heights)[FrameSlots];
};

int32_t FramesLimit() {
    return MAXANIMFRAMES > FrameSlots - 1 ? FrameSlots - 1 : (MAXANIMFRAMES < 0 ? 0 : MAXANIMFRAMES);
}

void CheckAnimations() {
    const Direction directions[] = {
        {"LEFT", LoadDirectionLeft, &WorldObject::AnimFramesLeft, &ObjectFrames::LeftWidths,
         &ObjectFrames::LeftHeights},
        {"RIGHT", LoadDirectionRight, &WorldObject::AnimFramesRight, &ObjectFrames::RightWidths,
         &ObjectFrames::RightHeights},
        {"UP", LoadDirectionUp, &WorldObject::AnimFramesUp, &ObjectFrames::UpWidths, &ObjectFrames::UpHeights},
        {"DOWN", LoadDirectionDown, &WorldObject::AnimFramesDown, &ObjectFrames::DownWidths,
         &ObjectFrames::DownHeights},
        {"DEFAULT", LoadDirectionDefault, &WorldObject::AnimFramesDefault, &ObjectFrames::DefaultWidths,
         &ObjectFrames::DefaultHeights},
    };
    std::set<std::string> seen;
    for (const auto& [type, settings] : g_TypeSettings) {
        auto it = settings.find("animContainer");
        if (it == settings.end()) continue;
        const std::string& container = it->second.value;
        if (container.empty() || container == "NOPE" || !seen.insert(container).second) continue;
        if (!IsFolder(ANIMSYSTEM + container)) {
            Add(it->second.path, it->second.line + 1, Severity::Error,
                "there is no animation folder " + ANIMSYSTEM + container + BlankHint(container) +
                    "; write NOPE for a type without animation");
            continue;
        }
        WorldObject& o = Objects[0];
        o.animContainer = container;
        o.MaxAnimFrames = FramesLimit();
        int32_t firstW = 0, firstH = 0;
        std::string firstFrame;
        std::vector<const char*> missing;
        int32_t found = 0;
        for (const Direction& d : directions) {
            d.load(0);
            const std::string folder = ANIMSYSTEM + container + "\\" + d.name + "\\";
            if (o.*d.count == 0) missing.push_back(d.name);
            found += o.*d.count > 0 ? 1 : 0;
            for (int32_t n = 1; n <= o.*d.count; ++n) {
                const int32_t fw = (FramesOf(o).*d.widths)[n], fh = (FramesOf(o).*d.heights)[n];
                if (fw == 0) continue;
                const std::string frame = folder + std::to_string(n) + GFXCODEC;
                CheckWhiteAreas(frame);
                if (firstFrame.empty()) {
                    firstFrame = Shown(frame), firstW = fw, firstH = fh;
                } else if (fw != firstW || fh != firstH) {
                    Add(frame, 0, Severity::Warning,
                        "frame is " + std::to_string(fw) + "x" + std::to_string(fh) + " while " + firstFrame + " is " +
                            std::to_string(firstW) + "x" + std::to_string(firstH) +
                            "; the object's size, and its collision box, change as it animates");
                }
            }
            // Frames above the limit are never shown.
            for (const std::string& entry : PfListFolder(folder, "*" + GFXCODEC)) {
                const int32_t n = ReadInteger(entry);
                if (n > o.MaxAnimFrames && std::to_string(n) + GFXCODEC == entry) {
                    Add(folder + entry, 0, Severity::Warning,
                        "frame " + std::to_string(n) + " is above MAXANIMFRAMES (" + std::to_string(MAXANIMFRAMES) +
                            (MAXANIMFRAMES > FrameSlots - 1 ? ", of which the engine uses 31" : "") +
                            ") and is never shown; raise MAXANIMFRAMES in CORE/ini.crc");
                }
            }
        }
        // DEFAULT alone is a still or looping animation; any walking direction asks for all four.
        const bool onlyDefault = found == 1 && o.AnimFramesDefault > 0;
        if (found == 0) {
            Add(ANIMSYSTEM + container, 0, Severity::Error,
                "the animation folder has no frames (expected DEFAULT\\1" + GFXCODEC + " and on)");
        } else if (!onlyDefault) {
            for (const char* name : missing) {
                Add(ANIMSYSTEM + container, 0, Severity::Warning,
                    std::string("there are no frames for the direction ") + name + " (a folder " + name + " with 1" +
                        GFXCODEC + " and on); the object keeps its last picture when it moves that way");
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Levels

std::vector<int32_t> LevelNumbers() {
    std::vector<int32_t> levels;
    const std::string folder = FolderOf(SIMCORE);
    const std::string stem =
        SIMCORE.substr(SIMCORE.find_last_of("\\/") == std::string::npos ? 0 : SIMCORE.find_last_of("\\/") + 1) + "LVL";
    for (const std::string& entry : PfListFolder(folder, stem + "*.dll")) {
        const int32_t n = ReadInteger(entry.substr(stem.size()));
        if (stem + std::to_string(n) + ".dll" == entry) levels.push_back(n);
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

void CheckLevel(int32_t level) {
    const std::string path = LevelFileName(level);
    g_ObjectLines.clear();
    LevelLoading = 0;
    ParseLevelFile(path);
    TakeProblems();
    if (g_ObjectLines.empty()) return;

    // Fired objects come from hidden objects of the same identity in the level. The
    // screen shows the design size from the map start; an object wholly outside it is
    // seen only by scrolling.
    std::set<std::string> reported;
    bool player = false;
    int32_t outside = 0, firstOutside = 0;
    for (const auto& [index, line] : g_ObjectLines) {
        const WorldObject& o = Objects[static_cast<size_t>(index)];
        player = player || o.worldFTilePlayerID != 0;
        const float x = o.MapX + MatrixOffsetX, y = o.MapY + MatrixOffsetY;
        if (o.worldFTileHideOnStart == 0 && o.worldFStretch == 0 &&
            (x >= SOURCEWIDTH || y >= SOURCEHEIGHT || x + o.Width <= 0.0f || y + o.Height <= 0.0f)) {
            if (outside++ == 0) firstOutside = line;
        }
        if (o.useWeapon.empty() || reported.count(o.useWeapon)) continue;
        bool pool = false;
        for (const auto& [k, unused] : g_ObjectLines) {
            const WorldObject& c = Objects[static_cast<size_t>(k)];
            pool = pool || (c.worldFTileIDString == o.useWeapon && c.worldFTileHideOnStart == 1);
        }
        if (pool) continue;
        reported.insert(o.useWeapon);
        Add(path, line, Severity::Error,
            "'" + o.ObjectFile + "' fires '" + o.useWeapon + "', but this level has no hidden '" + o.useWeapon +
                "' objects to fire (the pool); add some whose type has worldFTileHideOnStart 1");
    }
    const bool scrolls = USRSCROLL != 0 || (player && DYNAMICSCROLL != 0);
    if (!scrolls && outside > 0) {
        Add(path, firstOutside, Severity::Note,
            "the level is larger than the screen: " +
                (outside == 1 ? std::string("this object lies")
                              : std::to_string(outside) + " objects, the first this one, lie") +
                " outside it, and nothing scrolls (no player object with "
                "DYNAMICSCROLL 1, and USRSCROLL 0), so they are never seen");
    }
}

void CheckLevels() {
    const std::vector<int32_t> levels = LevelNumbers();
    if (std::find(levels.begin(), levels.end(), APPENTRY) == levels.end()) {
        auto it = g_Settings.find("APPENTRY");
        const Setting where = it != g_Settings.end() ? it->second : Setting{CorePath + "ini.crc", 0, ""};
        Add(where.path, where.line + (where.line > 0 ? 1 : 0), Severity::Error,
            "the entry level " + std::to_string(APPENTRY) + " has no level file " + Shown(LevelFileName(APPENTRY)) +
                "; the engine starts on an empty screen");
    }
    for (int32_t level : levels) CheckLevel(level);
}

// ---------------------------------------------------------------------------
// Output

std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* SeverityName(Severity s) {
    return s == Severity::Error ? "error" : (s == Severity::Warning ? "warning" : "note");
}

int Report(bool json) {
    bool error = false;
    if (json) std::printf("[");
    bool first = true;
    for (const Finding& f : g_Findings) {
        error = error || f.severity == Severity::Error;
        if (json) {
            std::printf("%s\n  {\"path\": %s, \"line\": %d, \"severity\": \"%s\", \"message\": %s}", first ? "" : ",",
                        JsonText(f.path).c_str(), f.line, SeverityName(f.severity), JsonText(f.message).c_str());
        } else {
            std::printf("%s:%d: %s: %s\n", f.path.c_str(), f.line, SeverityName(f.severity), f.message.c_str());
        }
        first = false;
    }
    if (json) std::printf("%s]\n", first ? "" : "\n");
    return error ? 1 : 0;
}

void CheckWorld() {
    SetStartValues();
    if (!IsFile(CorePath + "ini.crc")) {
        Add(CorePath + "ini.crc", 0, Severity::Error,
            "there is no configuration file CORE/ini.crc: give the world folder, the one that holds CORE");
        return;
    }
    ReadConfiguration();
    // The checker leaves the world's logs as they are.
    WARNINGS.clear();
    ERRORPATH.clear();
    TakeProblems();
    CheckNamedPaths();
    CheckCodecs();
    if (IsFile(SYSTEMTEXT)) ReadSystemTexts();
    TakeProblems();

    // Scale factors of 1: sizes are reported in the design's pixels.
    ScreenWidth = SOURCEWIDTH > 0.0f ? SOURCEWIDTH : 640.0f;
    ScreenHeight = SOURCEHEIGHT > 0.0f ? SOURCEHEIGHT : 400.0f;
    BuildTypeCatalogue();
    BuildSoundCatalogue();
    SizeWorldArrays();
    TakeProblems();
    CheckCatalogues();
    CheckAnimations();
    TakeProblems();
    CheckLevels();
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    std::string world;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--json") {
            json = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "tessara-check: unknown option %s\n%s", arg.c_str(), Usage);
            return 2;
        } else if (world.empty()) {
            world = arg;
        } else {
            std::fprintf(stderr, "tessara-check: one world folder only\n%s", Usage);
            return 2;
        }
    }
    if (world.empty()) {
        std::fprintf(stderr, "tessara-check: no world folder given\n%s", Usage);
        return 2;
    }
    if (chdir(world.c_str()) != 0) {
        std::fprintf(stderr, "tessara-check: cannot enter %s\n", world.c_str());
        return 2;
    }
    // Images decode without a screen; sounds decode on the dummy audio driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_TIMER);
    PfFilesStart();
    PfSoundStart();
    PfSetWarningSink(OnPlatformWarning);
    g_World = PfWorkingFolder();
    ContentCollector collector;
    collector.problem = OnProblem;
    collector.setting = OnSetting;
    collector.object = OnObject;
    InstallContentCollector(collector);
    EndProgramOverride = EndOfRunThrown;
    try {
        CheckWorld();
    } catch (const EndOfRun&) {
        // The engine would have stopped here; what it met on the way is reported.
    }
    TakeProblems();
    const int code = Report(json);
    std::fflush(stdout);
    // The platform's services are left to the process's end: nothing of the world is
    // written, and shutting SDL down costs time for nothing.
    std::_Exit(code);
}
