// tessara-check: reads a world folder exactly as the engine does, through the engine's own
// readers, and lists every problem they meet as "path:line: error|warning|note: message"
// (paths relative to the world folder), so that an author's editor can jump to each one.
// What the readers cannot judge alone (the closest known name, images without
// descriptors, what a picture really is and what it costs, frame sizes, white areas,
// what descriptor texts name, pools, followers, the map start, levels nobody can scroll)
// is added here from what the readers produced. Errors are for what breaks the world as
// its author meant it; exit code 1 when there is one, 0 otherwise.
#define FAULT_MODULE "Main Module"
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "object_draw.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_image_header.h"
#include "pf_process.h"
#include "pf_sound.h"
#include "pf_system.h"
#include "state.h"
#include "world_frame.h"

namespace {

// Printed to stdout with exit code 0 for --help, and to stderr with exit code 2 after a wrong
// command line. The exit codes listed here are the ones main and Report return, so change them
// together.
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

// One line of the report. Path and message are stored in printable form by Add, and line is at
// least 1, so Report can print a finding as it stands.
struct Finding {
    std::string path;
    int32_t line;
    Severity severity;
    std::string message;
    // The order of the report: by path, then line, then message, with severity last. Because
    // g_Findings is a set, two findings equal in all four fields collapse into one, so a check may
    // run twice on the same file without doubling its lines.
    bool operator<(const Finding& o) const {
        return std::tie(path, line, message, severity) < std::tie(o.path, o.line, o.message, o.severity);
    }
};

// Where a key was read and what value it had. The line is that of the key; the value stands on the
// line below, which is why checks that complain about a value report line + 1.
struct Setting {
    std::string path;
    int32_t line;
    std::string value;
};

// Findings from every check gather here, and Report prints them in the set's order. Nothing is
// printed while the checks run, so the order in which they run does not show in the output.
std::set<Finding> g_Findings;
// Problems the readers met but that are not yet judged. They wait for TakeProblems, because advice
// on a misspelt name needs the list of known names, and for type names that list exists only once
// the catalogue is built.
std::vector<ContentProblem> g_Problems;
// Configuration and codec settings by key; descriptor settings by type name and key.
std::map<std::string, Setting> g_Settings;
// Outer key: the type name, taken from the descriptor's file name; inner key: the descriptor key.
// A key absent here was not reported as set for that type, which the checks treat differently from
// one given with an empty value.
std::map<std::string, std::map<std::string, Setting>> g_TypeSettings;
std::map<int32_t, int32_t> g_ObjectLines;  // object index -> line of its record, this level

// Carries no data; it only unwinds the stack from wherever the engine wanted to end the program
// back to main, so that the findings gathered until then are still reported.
struct EndOfRun {};

// A reported path as the author sees it: relative to the world folder, the system's
// separators, the case the file system has.
std::string Shown(const std::string& path) { return PfPathInWorkingFolder(path); }

// Bytes that are not UTF-8 (a name from a file saved in another encoding) are shown as
// \xHH, so that every line printed, and the JSON, is UTF-8.
std::string Printable(const std::string& text) {
    // The common case: valid text goes back unchanged, and the byte-by-byte walk below is left to
    // text with a broken byte somewhere.
    if (IsUtf8(text)) return text;
    std::string out;
    for (size_t at = 0; at < text.size();) {
        // Finds the shortest run of 1 to 4 bytes from here that is valid UTF-8, which is one
        // character. If none is, this single byte is escaped and the walk resumes at the next one.
        // For the bytes E9 61, neither E9 nor E9 61 is valid, so E9 becomes \xE9 and then 61
        // passes as 'a'.
        size_t n = 1;
        while (n <= 4 && at + n <= text.size() && !IsUtf8(text.substr(at, n))) ++n;
        if (n <= 4 && at + n <= text.size()) {
            out += text.substr(at, n);
            at += n;
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(text[at])));
        out += code;
        ++at;
    }
    return out;
}

void Add(const std::string& path, int32_t line, Severity severity, const std::string& message) {
    g_Findings.insert(Finding{Printable(Shown(path)), line < 1 ? 1 : line, severity, Printable(message)});
}

// Called from inside the engine's readers, so it only stores a copy; judging waits for
// TakeProblems.
void OnProblem(const ContentProblem& p) { g_Problems.push_back(p); }

// Called by the readers for each setting they report. A key given twice in one place keeps its
// last line and value, because the map entry is overwritten.
void OnSetting(const std::string& path, int32_t line, const std::string& key, const std::string& value) {
    // A descriptor is GFX + type name + ".dll"; the rest are the configuration and codecs.
    const bool descriptor = !World.GFX.empty() && path.rfind(World.GFX, 0) == 0 && path.size() > World.GFX.size() + 4 &&
                            path.compare(path.size() - 4, 4, ".dll") == 0;
    // Cuts the type name out from between the folder and the ending. With GFX "GFX\" and the path
    // "GFX\tree.dll" (12 characters), 12 - 4 - 4 leaves the 4 characters "tree". The length test
    // above demands at least one character there, so a file named just ".dll" is not taken for a
    // type.
    if (descriptor) {
        g_TypeSettings[path.substr(World.GFX.size(), path.size() - World.GFX.size() - 4)][key] =
            Setting{path, line, value};
    } else {
        g_Settings[key] = Setting{path, line, value};
    }
}

// Remembers which line of the level file made each object, so that CheckLevel and CheckMapStart
// can point at the record. CheckLevel clears the map before each level, as indexes are used again.
void OnObject(const std::string&, int32_t line, int32_t index) { g_ObjectLines[index] = line; }

// Installed as EndProgramOverride by main. It must not return, since the engine's code that calls
// it expects the program to be over; the throw is caught around CheckWorld.
[[noreturn]] void EndOfRunThrown() { throw EndOfRun{}; }

// The platform's own refusals ("IMAGE TOO LARGE:path is ...") name their file first.
void OnPlatformWarning(const std::string& message) {
    // Takes the text between the first colon and the first " is " as the path: "IMAGE TOO
    // LARGE:GFX\a.png is ..." gives "GFX\a.png". A message without that shape is filed under
    // CORE/ini.crc, so it is reported rather than lost.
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
    // Edit distance (insert, delete or replace one byte, each costing 1) kept in a single row
    // instead of a full table. After round i, row[j] is the cost of turning the first i bytes of a
    // into the first j bytes of b; the start row is the cost of inserting j bytes.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous round's row[j - 1], which is overwritten before it is needed. Here
        // that is row[0], so it must be read before row[0] is set to i.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            // Letters that differ only in case cost nothing, so a slip in case does not push a
            // name out of reach: "gfxcode" is 1 away from "GFXCODEC", the missing C.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Strips spaces and tabs only. Text of nothing but these gives an empty string, which
// CheckSystemTexts relies on to tell a blank text from a real one.
std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Distance ignores case, so 0 means equal apart from case. The size test comes first because names
// of unequal length cannot match, and it spares building the row for them.
bool EqualNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && Distance(a, b) == 0; }

// Advice for a name no entry of `known` matches: what differs from the intended one.
// Empty when nothing is close; `close` tells whether the name is surely a slip.
std::string Advice(const std::string& name, const std::vector<std::string>& known, bool& close) {
    // The tests run from the most certain explanation to the vaguest, and the first that fits
    // returns. Their order matters: a name that is merely in another case should be told so, not
    // given a "did you mean", although its distance is 0 as well.
    close = false;
    for (const std::string& k : known) {
        // Only a name the reader has explained already (a byte-order mark before it).
        if (name == k) {
            close = true;
            return std::string();
        }
    }
    // Reads the bytes as Windows-1252 and looks for an exact match. If there is one, the spelling
    // is right and only the file's encoding is wrong, so the advice is to save the file again
    // rather than to retype the name.
    if (!IsUtf8(name)) {
        const std::string read = Utf8FromWindows1252(name);
        for (const std::string& k : known) {
            if (read != k) continue;
            close = true;
            return "the file is not UTF-8: read as " + GuessEncoding(name).encoding + ", this is '" + k +
                   "'; save the file as UTF-8";
        }
    }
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
    // Picks the nearest known name; on a tie the earlier one in the list stays, as only a smaller
    // distance replaces it. An empty list leaves best null, and no advice is given.
    const std::string* best = nullptr;
    size_t bestDistance = 0;
    for (const std::string& k : known) {
        const size_t d = Distance(trimmed, k);
        if (best == nullptr || d < bestDistance) {
            best = &k;
            bestDistance = d;
        }
    }
    // The slips allowed grow with the name: at least 2, or a quarter of the suggested name's
    // length. "GFX" (3 letters) allows 2, "worldFTileFollowObject" (22 letters) allows 22 / 4 = 5.
    // Anything farther gets no suggestion and keeps the severity the reader gave it.
    if (best == nullptr || bestDistance > std::max<size_t>(2, best->size() / 4)) return std::string();
    close = true;
    return "did you mean '" + *best + "'?";
}

// Turns the waiting problems into findings and empties the list. CheckWorld calls it after each
// reading stage and CheckLevel after each level, so names are compared with what is known at that
// stage. main calls it once more for what was still waiting when a run ended early.
void TakeProblems() {
    std::vector<std::string> types;
    for (int32_t t = 0; t <= World.LastTypeIndex && static_cast<size_t>(t) < World.TypeNames.size(); ++t) {
        if (!World.TypeNames[static_cast<size_t>(t)].empty()) types.push_back(World.TypeNames[static_cast<size_t>(t)]);
    }
    for (const ContentProblem& p : g_Problems) {
        // Stays null for problems that are not about a name. Those go into the report exactly as
        // the reader stated them.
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
    // With an error code, is_regular_file gives false on failure instead of throwing, so a path
    // that cannot be examined counts as missing. An empty path is refused up front.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(PfNativePath(PfResolvePath(path)), error);
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(PfNativePath(PfResolvePath(path)), error);
}

// The folder part of a prefix such as "LEVELS\" or "LEVELS\world_".
std::string FolderOf(const std::string& prefix) {
    // The separator stays on the result, and either kind counts. A prefix without one, such as
    // "world_", lies in the world folder itself, hence ".".
    const size_t at = prefix.find_last_of("\\/");
    return at == std::string::npos ? std::string(".") : prefix.substr(0, at + 1);
}

// Added to messages about missing files and folders, because a blank at the end of a value is
// invisible in the message's path and yet makes it a different name.
std::string BlankHint(const std::string& value) {
    return Trimmed(value) != value ? " (the value has blanks around it, which are part of the name)" : "";
}

// A folder setting: the folder exists, and names end with a separator. `why` tells, for a
// folder nothing needs, why it does not matter.
void CheckFolder(const char* key, Severity severity, const std::string& why) {
    // A missing key is passed over here. For GFX and SIMCORE, CheckNamedPaths has already reported
    // it, and a second finding would only repeat that.
    auto it = g_Settings.find(key);
    if (it == g_Settings.end()) return;
    const std::string& value = it->second.value;
    // SIMCORE is a prefix of file names, not purely a folder: "LEVELS\world_" is a valid value. So
    // it is excused from ending in a separator, and only its folder part has to exist.
    const bool prefix = std::string(key) == "SIMCORE";
    if (!prefix && !value.empty() && value.back() != '\\' && value.back() != '/') {
        Add(it->second.path, it->second.line + 1, severity,
            std::string(key) + " '" + value +
                "' does not end with a backslash; file names are appended to it directly" + why);
    } else if (!IsFolder(prefix ? FolderOf(value) : value)) {
        Add(it->second.path, it->second.line + 1, severity,
            std::string(key) + " names the folder '" + (prefix ? FolderOf(value) : value) + "', which does not exist" +
                BlankHint(value) + why);
    }
}

// Looks at the paths in the configuration before anything is read through them. It works on the
// recorded settings rather than on World, so it knows each value's line and still sees WARNINGS
// and ERRORPATH, which CheckWorld has emptied in World by then.
void CheckNamedPaths() {
    const std::string ini = Program.CorePath + "ini.crc";
    static const char* const Required[] = {"SYSTEMTEXT", "CODECS", "GFX", "SIMCORE", "MAXOBJECTS", "APPENTRY"};
    for (const char* key : Required) {
        if (g_Settings.count(key) == 0) {
            Add(ini, 0, std::string(key) == "APPENTRY" ? Severity::Warning : Severity::Error,
                std::string("there is no key ") + key +
                    (std::string(key) == "APPENTRY" ? "; the engine starts with level 0" : "; add it and its value"));
        }
    }
    // These two must name files. A key that is not there was reported by the loop above, so it is
    // skipped rather than reported twice.
    for (const char* key : {"SYSTEMTEXT", "CODECS"}) {
        auto it = g_Settings.find(key);
        if (it == g_Settings.end() || IsFile(it->second.value)) continue;
        Add(it->second.path, it->second.line + 1, Severity::Error,
            std::string(key) + " names '" + it->second.value + "', which does not exist" + BlankHint(it->second.value) +
                "; paths are relative to the world folder");
    }
    for (const char* key : {"GFX", "SIMCORE"}) CheckFolder(key, Severity::Error, "");
    // Log files need not exist yet, only their folder. A missing folder costs the log and not the
    // world, hence a warning.
    for (const char* key : {"WARNINGS", "ERRORPATH"}) {
        auto it = g_Settings.find(key);
        if (it == g_Settings.end() || IsFolder(FolderOf(it->second.value))) continue;
        Add(it->second.path, it->second.line + 1, Severity::Warning,
            std::string(key) + " names a file in the folder '" + FolderOf(it->second.value) +
                "', which does not exist, so nothing is logged");
    }
}

void CheckCodecs() {
    const Setting where =
        g_Settings.count("CODECS") ? g_Settings["CODECS"] : Setting{Program.CorePath + "ini.crc", 0, ""};
    if (!IsFile(World.CODECS)) return;  // reported with the path
    // An empty ending stands for a record that was not given. Both are tested separately, so a
    // codec file lacking the two records gets two findings.
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"GFXCODEC", World.GFXCODEC}, {"SOUNDCODEC", World.SOUNDCODEC}}) {
        if (!value.empty()) continue;
        Add(World.CODECS, 0, Severity::Error,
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
    // Decodes the picture in full, which is costly; CheckImage calls this only after checking the
    // sides in the header. A picture that does not load ends the scan without a finding.
    SDL_Surface* loaded = IMG_Load(PfResolvePath(path).c_str());
    if (loaded == nullptr) return;
    // One known pixel layout for whatever was loaded: alpha in the top 8 bits and the colour in
    // the lower 24, which the masks below depend on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (s == nullptr) return;
    int pixels = 0, firstX = -1, firstY = -1;
    bool alpha = false;
    for (int y = 0; y < s->h; ++y) {
        // Steps by pitch, not by width * 4, because SDL may pad the end of each row.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            // Looks for at least one fully transparent pixel, the sign that the picture uses its
            // alpha channel. The verdict waits until the scan is over, since that pixel may come
            // after the first white one.
            alpha = alpha || (row[x] >> 24) == 0;
            // Counts white that would be visible by its alpha: 0xFFFFFFFF and 0x80FFFFFF count,
            // 0x00FFFFFF does not, being transparent already.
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

// Names a kind for messages. Unknown gives an empty string, so callers rule it out before they
// build a sentence with the name.
const char* KindName(PfImageKind kind) {
    switch (kind) {
    case PfImageKind::Png: return "PNG";
    case PfImageKind::Jpeg: return "JPEG";
    case PfImageKind::Bmp: return "BMP";
    case PfImageKind::Tiff: return "TIFF";
    case PfImageKind::Tga: return "TGA";
    case PfImageKind::Unknown: break;
    }
    return "";
}

// The kind of picture a file name promises by its ending.
PfImageKind KindOfEnding(std::string ending) {
    // Works on its own copy, so the caller still has the ending as written for its message. ".PNG"
    // and ".png" are the same promise; an ending not listed below promises nothing.
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".png") return PfImageKind::Png;
    if (ending == ".jpg" || ending == ".jpeg") return PfImageKind::Jpeg;
    if (ending == ".bmp") return PfImageKind::Bmp;
    if (ending == ".tif" || ending == ".tiff") return PfImageKind::Tiff;
    if (ending == ".tga") return PfImageKind::Tga;
    return PfImageKind::Unknown;
}

// Decoded, a picture takes 4 bytes a pixel; above this many pixels (64 MiB) the cost is
// worth telling.
constexpr int64_t ManyPixels = 16777216;

// What a picture's header tells without decoding it: the format its bytes really are, and
// the memory it takes once decoded. `perObject`: a frame, loaded for every object.
void CheckImage(const std::string& path, bool perObject) {
    // The last dot starts the ending, so "tree.old.png" counts as ".png". A name without a dot has
    // no ending and is spared the comparison of name and contents.
    const size_t dot = path.rfind('.');
    const std::string ending = dot == std::string::npos ? std::string() : path.substr(dot);
    const PfImageKind named = KindOfEnding(ending);
    FILE* f = PfOpenRegularFile(PfResolvePath(path));
    if (f == nullptr) return;
    // TGA files have no signature at their start to know them by, so the header reader is told
    // whether the name claims to be one.
    const PfImageHeader header = PfReadImageHeader(f, named == PfImageKind::Tga);
    std::fclose(f);
    // A JPEG under another name is a warning while other mismatches are notes, because it alone
    // changes the picture: its almost-white pixels are no longer the transparent colour. An ending
    // of unknown kind is left alone, as it makes no claim to contradict.
    if (header.kind == PfImageKind::Jpeg && named != PfImageKind::Jpeg && named != PfImageKind::Unknown) {
        Add(path, 0, Severity::Warning,
            std::string("the file is a JPEG image, though its name ends in ") + ending +
                ": it loads, but JPEG's compression turns pure white into almost-white, which is drawn, so white "
                "boxes and fringes show where the picture should be transparent; save it again as a real " +
                KindName(named) + " image");
    } else if (header.kind != PfImageKind::Unknown && named != PfImageKind::Unknown && header.kind != named) {
        Add(path, 0, Severity::Note,
            std::string("the file is a ") + KindName(header.kind) + " image, though its name ends in " + ending +
                "; the engine reads it by its contents, so it loads, but save it again as a real " + KindName(named) +
                " image so that other programs open it too");
    }
    // In floating point: a header may claim sides whose product no integer holds.
    const double pixels = static_cast<double>(header.width) * static_cast<double>(header.height);
    // Strictly above the limit: 4096 x 4096 is exactly 16,777,216 pixels and passes. A picture of
    // 5000 x 4000 has 20,000,000 pixels, so 80,000,000 bytes, reported as 76.29 MiB.
    if (pixels > static_cast<double>(ManyPixels)) {
        char mib[48];
        std::snprintf(mib, sizeof mib, "%.2f", pixels * 4.0 / 1048576.0);
        Add(path, 0, Severity::Warning,
            "the picture is " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                " pixels: decoded at 4 bytes a pixel it takes " + mib + " MiB of memory" +
                (perObject ? " for every object of its type in a level" : "") +
                " (this warning starts above 64 MiB, 16,777,216 pixels); make it smaller unless it must be this large");
    }
    // The scan decodes the whole picture: not one the engine refuses for its size.
    if (header.width <= 16384 && header.height <= 16384) CheckWhiteAreas(path);
}

// Compares the catalogues the engine built with the files on disk, in both directions: images
// without a descriptor, and descriptors without an image. It then tries the sounds and the names
// that refer to them. Both catalogues must be built before this runs.
void CheckCatalogues() {
    std::set<std::string> types;
    for (int32_t t = 0; t <= World.TypeCount && static_cast<size_t>(t) < World.TypeNames.size(); ++t) {
        const std::string& name = World.TypeNames[static_cast<size_t>(t)];
        if (name.empty()) continue;
        // Noted before the test for a sprite, so that a type whose image gave no sprite is still a
        // known type and its descriptor is not reported below as having no image.
        types.insert(name);
        if (World.TypeSprites[static_cast<size_t>(t)] == 0) continue;
        CheckImage(World.GFX + name + World.GFXCODEC, false);
        if (!IsFile(World.GFX + name + ".dll")) {
            Add(World.GFX + name + World.GFXCODEC, 0, Severity::Warning,
                "type '" + name + "' has no descriptor " + name +
                    ".dll beside it, so its objects get every value 0 (among them opacity 0: they are invisible)");
        }
    }
    for (const std::string& entry : PfListFolder(World.GFX, "*.dll")) {
        const std::string name = entry.substr(0, entry.size() - 4);
        if (entry.size() < 4 || entry.compare(entry.size() - 4, 4, ".dll") != 0 || types.count(name)) continue;
        Add(World.GFX + entry, 0, Severity::Warning,
            "descriptor without an image: there is no " + name + World.GFXCODEC + ", so no type '" + name +
                "' exists and this file is never read");
    }
    // Every catalogued sound decodes, as each object and level would load it.
    for (int32_t k = 0; k <= World.LastSoundIndex && static_cast<size_t>(k) < World.Sounds.size(); ++k) {
        // Loads and frees one sound at a time, so a large sound folder does not have to fit in
        // memory at once.
        const std::string& name = World.Sounds[static_cast<size_t>(k)].SoundName;
        if (name.empty()) continue;
        const int32_t sound = PfSoundLoad(World.SOUNDPATH + name + World.SOUNDCODEC);
        if (sound == 0) {
            Add(World.SOUNDPATH + name + World.SOUNDCODEC, 0, Severity::Error,
                "the sound does not load; save it again as " + World.SOUNDCODEC);
        }
        PfSoundFree(sound);
    }
    auto music = g_Settings.find("FILELOADMUSIC");
    if (music != g_Settings.end() && !IsFile(World.SOUNDPATH + World.FILELOADMUSIC + World.SOUNDCODEC)) {
        Add(music->second.path, music->second.line + 1, Severity::Warning,
            "the loading music " + World.SOUNDPATH + World.FILELOADMUSIC + World.SOUNDCODEC + " does not exist" +
                BlankHint(World.FILELOADMUSIC) + "; levels load without it");
    }
    // What descriptors name.
    std::set<std::string> sounds;
    for (int32_t k = 0; k <= World.LastSoundIndex && static_cast<size_t>(k) < World.Sounds.size(); ++k) {
        sounds.insert(World.Sounds[static_cast<size_t>(k)].SoundName);
    }
    for (const auto& [type, settings] : g_TypeSettings) {
        // The name must match a catalogued sound exactly, case included. An empty value means the
        // type asks for no sound and is no mistake.
        auto sound = settings.find("worldFTileSoundFile");
        if (sound != settings.end() && !sound->second.value.empty() && sounds.count(sound->second.value) == 0) {
            Add(sound->second.path, sound->second.line + 1, Severity::Error,
                "no sound '" + sound->second.value + "' (" + World.SOUNDPATH + sound->second.value + World.SOUNDCODEC +
                    ") was catalogued" + BlankHint(sound->second.value) + ", so the object is silent");
        }
    }
}

// A setting of one type's descriptor, or null.
const Setting* TypeSetting(const std::map<std::string, Setting>& settings, const char* key) {
    // Null means the key is absent, which callers tell apart from a key with an empty value. The
    // pointer leads into the map's own entry and holds as long as that entry stays there.
    auto it = settings.find(key);
    return it == settings.end() ? nullptr : &it->second;
}

// Every identity some type gives its objects.
std::set<std::string> Identities() {
    // Built from the descriptor settings, not from objects in a level. It therefore tells whether
    // an identity can exist in this world at all; CheckLevel asks separately whether a level has
    // an object with it.
    std::set<std::string> ids;
    for (const auto& [type, settings] : g_TypeSettings) {
        if (const Setting* id = TypeSetting(settings, "worldFTileIDString")) ids.insert(id->value);
    }
    return ids;
}

// Descriptor texts that must name something the engine knows.
void CheckDescriptorTexts() {
    // Gathered once from all types before the loop, because a type may follow one whose name sorts
    // after its own.
    const std::set<std::string> identities = Identities();
    const std::vector<std::string> knownIdentities(identities.begin(), identities.end());
    static const std::vector<std::string> Sides = {"LEFT", "RIGHT", "TOP", "DOWN", "FLOOR"};
    static const std::vector<std::string> Fired = {"GREENFIREFLY", "WATERPIXEL"};
    const auto advised = [](const std::string& name, const std::vector<std::string>& known) {
        bool close = false;
        const std::string advice = Advice(name, known, close);
        return advice.empty() ? std::string() : "; " + advice;
    };
    for (const auto& [type, settings] : g_TypeSettings) {
        if (const Setting* effect = TypeSetting(settings, "postEFFECT"); effect != nullptr && !effect->value.empty()) {
            const BlendFactors f = ParsePostEffect(effect->value);
            // Both factors have to lie in 1 to 13: "2x2" passes, while a factor of 0 or 14 on
            // either side is reported.
            if (f.source < 1 || f.source > 13 || f.destination < 1 || f.destination > 13) {
                Add(effect->path, effect->line + 1, Severity::Error,
                    "postEFFECT '" + effect->value +
                        "' is not two blend factors from 1 to 13 joined by a small x, so the engine draws the object "
                        "with the blending of the object drawn before it; write for example 2x2 (adds light), or leave "
                        "the key out for normal mixing");
            }
        }

        const Setting* side = TypeSetting(settings, "worldFTileMirrorAt");
        const Setting* mirror = TypeSetting(settings, "worldFTileIsMirror");
        // The two mirror faults exclude each other. A side that is given but unknown is reported
        // at its own line; only when no side is given does the request for a mirror copy get the
        // finding, at the line of that request.
        if (side != nullptr && !side->value.empty() &&
            std::find(Sides.begin(), Sides.end(), side->value) == Sides.end()) {
            Add(side->path, side->line + 1, Severity::Error,
                "worldFTileMirrorAt '" + side->value +
                    "' names no side the engine knows (LEFT, RIGHT, TOP, DOWN or FLOOR), so no mirror copy is drawn" +
                    advised(side->value, Sides));
        } else if (mirror != nullptr && ReadInteger(mirror->value) > 0 && (side == nullptr || side->value.empty())) {
            Add(mirror->path, mirror->line + 1, Severity::Error,
                "worldFTileIsMirror asks for a mirror copy, but no worldFTileMirrorAt names its side (LEFT, RIGHT, "
                "TOP, DOWN or FLOOR), so none is drawn");
        }

        const Setting* follow = TypeSetting(settings, "worldFTileFollow");
        const Setting* follows = TypeSetting(settings, "worldFTileFollowObject");
        // Any value but 0 turns following on, a negative one too, whereas the mirror test above
        // asks for a value above 0.
        const bool following = follows != nullptr && ReadInteger(follows->value) != 0;
        // Three cases, at most one finding: following without a name, following an identity no
        // type has, and a name given while following is off. The last is only a warning, since the
        // object still behaves as one that does not follow.
        if (following && (follow == nullptr || follow->value.empty())) {
            Add(follows->path, follows->line + 1, Severity::Error,
                "the object follows, but no worldFTileFollow names the identity to follow, so it turns towards the "
                "first live object without an identity; name the one to follow");
        } else if (following && identities.count(follow->value) == 0) {
            Add(follow->path, follow->line + 1, Severity::Error,
                "worldFTileFollow '" + follow->value +
                    "' is the identity of no type (no descriptor gives it as worldFTileIDString), so the object "
                    "never turns to follow anything" +
                    advised(follow->value, knownIdentities));
        } else if (!following && follow != nullptr && !follow->value.empty()) {
            Add(follow->path, follow->line + 1, Severity::Warning,
                "worldFTileFollow is given, but worldFTileFollowObject is 0 or missing, so the object does not "
                "follow; add worldFTileFollowObject 1");
        }

        const Setting* weapon = TypeSetting(settings, "useWeapon");
        // Checks the name alone. Whether a level holds hidden objects for it to fire is found out
        // per level in CheckLevel.
        if (weapon != nullptr && !weapon->value.empty() &&
            std::find(Fired.begin(), Fired.end(), weapon->value) == Fired.end()) {
            Add(weapon->path, weapon->line + 1, Severity::Error,
                "useWeapon '" + weapon->value +
                    "': the engine places only GREENFIREFLY and WATERPIXEL objects when it fires, so this object fires "
                    "nothing" +
                    advised(weapon->value, Fired));
        }
    }
}

// Folders a world may do without: an error only when something looks for files there.
void CheckOptionalFolders() {
    // Two questions over all types: does one have an animation, and does one name a sound? A yes
    // makes a bad folder an error, as something is then looked for there. An empty container and
    // the word NOPE both mean no animation.
    bool animated = false, sounding = false;
    for (const auto& [type, settings] : g_TypeSettings) {
        const Setting* container = TypeSetting(settings, "animContainer");
        animated = animated || (container != nullptr && !container->value.empty() && container->value != "NOPE");
        const Setting* sound = TypeSetting(settings, "worldFTileSoundFile");
        sounding = sounding || (sound != nullptr && !sound->value.empty());
    }
    sounding = sounding || !World.FILELOADMUSIC.empty();
    CheckFolder("ANIMSYSTEM", animated ? Severity::Error : Severity::Warning,
                animated ? "" : "; no type is animated, so nothing is looked for there");
    CheckFolder("SOUNDPATH", sounding ? Severity::Error : Severity::Warning,
                sounding ? ""
                         : "; no type names a sound and there is no FILELOADMUSIC, so only level sounds are looked for "
                           "there, and the levels run silently");
}

// The texts of the error boxes the engine fills from the system-text file.
void CheckSystemTexts() {
    // A missing file was reported by CheckNamedPaths; complaining about each text in it as well
    // would bury that cause.
    if (!IsFile(World.SYSTEMTEXT)) return;
    for (const char* key : {"#ERROR_OPEN_WORLD_SCREEN"}) {
        auto it = g_Settings.find(key);
        const std::string box = " the box the engine shows when it cannot open the screen is empty";
        if (it == g_Settings.end()) {
            Add(World.SYSTEMTEXT, 0, Severity::Warning,
                std::string("there is no line ") + key + ", so" + box +
                    "; add that line and below it the text to show");
        } else if (Trimmed(it->second.value).empty()) {
            Add(it->second.path, it->second.line + 1, Severity::Warning,
                std::string(key) + " has an empty text, so" + box + "; write the text on this line");
        }
    }
}

// ---------------------------------------------------------------------------
// Animation folders

struct Direction {
    // One row per direction, so that CheckAnimations can treat the five alike in one loop. The
    // name is also the subfolder's name on disk.
    const char* name;
    void (*load)(int32_t);
    // Pointers to members: they say which field to read, and the object is supplied at the use, as
    // in o.*d.count.
    int32_t WorldObject::*count;
    int32_t (ObjectFrames::*widths)[FrameSlots];
    int32_t (ObjectFrames::*heights)[FrameSlots];
};

int32_t FramesLimit() {
    // MAXANIMFRAMES held between 0 and FrameSlots - 1. Frames are numbered from 1 and used
    // directly as array indexes, so FrameSlots - 1 is the highest that fits. A setting of -5 gives
    // 0.
    return World.MAXANIMFRAMES > FrameSlots - 1 ? FrameSlots - 1 : (World.MAXANIMFRAMES < 0 ? 0 : World.MAXANIMFRAMES);
}

// Loads each animation folder through the engine's own direction loaders and then compares the
// results with the files. SizeWorldArrays must have run, because object 0 is borrowed to load
// into.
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
        // The insertion stands last, so empty names and NOPE never enter the set. A folder shared
        // by several types is examined once, and a missing one is reported at the descriptor of
        // the first type by name.
        if (container.empty() || container == "NOPE" || !seen.insert(container).second) continue;
        if (!IsFolder(World.ANIMSYSTEM + container)) {
            Add(it->second.path, it->second.line + 1, Severity::Error,
                "there is no animation folder " + World.ANIMSYSTEM + container + BlankHint(container) +
                    "; write NOPE for a type without animation");
            continue;
        }
        // Object 0 serves as a scratch object: the loaders read the container and the frame limit
        // from it and leave counts and sizes in it. The fields must be set before the first load,
        // and each new container overwrites them.
        WorldObject& o = World.Objects[0];
        o.animContainer = container;
        o.MaxAnimFrames = FramesLimit();
        // The first frame with a size, over all directions and not per direction, is the measure
        // for the rest, because an object changes size on a turn just as on a step within one
        // direction.
        int32_t firstW = 0, firstH = 0;
        std::string firstFrame;
        std::vector<const char*> missing;
        int32_t found = 0;
        for (const Direction& d : directions) {
            d.load(0);
            const std::string folder = World.ANIMSYSTEM + container + "\\" + d.name + "\\";
            if (o.*d.count == 0) missing.push_back(d.name);
            found += o.*d.count > 0 ? 1 : 0;
            for (int32_t n = 1; n <= o.*d.count; ++n) {
                const int32_t fw = (FramesOf(o).*d.widths)[n], fh = (FramesOf(o).*d.heights)[n];
                // A width of 0 marks a number without a loaded picture, so there is no size to
                // compare.
                if (fw == 0) continue;
                const std::string frame = folder + std::to_string(n) + World.GFXCODEC;
                CheckImage(frame, true);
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
            for (const std::string& entry : PfListFolder(folder, "*" + World.GFXCODEC)) {
                const int32_t n = ReadInteger(entry);
                // The number is turned back into a name and compared with the entry. With a limit
                // of 10, "12.png" is reported; "012.png" is not, since 12 gives back "12.png" and
                // the loaders would not look for the padded name.
                if (n > o.MaxAnimFrames && std::to_string(n) + World.GFXCODEC == entry) {
                    Add(folder + entry, 0, Severity::Warning,
                        "frame " + std::to_string(n) + " is above MAXANIMFRAMES (" +
                            std::to_string(World.MAXANIMFRAMES) +
                            (World.MAXANIMFRAMES > FrameSlots - 1 ? ", of which the engine uses 31" : "") +
                            ") and is never shown; raise MAXANIMFRAMES in CORE/ini.crc");
                }
            }
        }
        // DEFAULT alone is a still or looping animation; any walking direction asks for all four.
        const bool onlyDefault = found == 1 && o.AnimFramesDefault > 0;
        // With no frames at all there is one error for the whole folder instead of five warnings.
        // A folder with only LEFT gets four, for RIGHT, UP, DOWN and DEFAULT; one with only
        // DEFAULT gets none.
        if (found == 0) {
            Add(World.ANIMSYSTEM + container, 0, Severity::Error,
                "the animation folder has no frames (expected DEFAULT\\1" + World.GFXCODEC + " and on)");
        } else if (!onlyDefault) {
            for (const char* name : missing) {
                Add(World.ANIMSYSTEM + container, 0, Severity::Warning,
                    std::string("there are no frames for the direction ") + name + " (a folder " + name + " with 1" +
                        World.GFXCODEC + " and on); the object keeps its last picture when it moves that way");
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Levels

std::vector<int32_t> LevelNumbers() {
    // Splits SIMCORE at its last separator into the folder to list and the start of the file
    // names: "LEVELS\world_" gives the folder "LEVELS\" and the stem "world_LVL".
    std::vector<int32_t> levels;
    const std::string folder = FolderOf(World.SIMCORE);
    const std::string stem = World.SIMCORE.substr(World.SIMCORE.find_last_of("\\/") == std::string::npos
                                                      ? 0
                                                      : World.SIMCORE.find_last_of("\\/") + 1) +
                             "LVL";
    for (const std::string& entry : PfListFolder(folder, stem + "*.dll")) {
        const int32_t n = ReadInteger(entry.substr(stem.size()));
        // Keeps an entry only if its number gives back the very same name. "world_LVL12.dll" is
        // level 12; "world_LVL012.dll" gives back another name and is left out.
        if (stem + std::to_string(n) + ".dll" == entry) levels.push_back(n);
    }
    // The folder listing need not come in number order. Sorting as numbers puts level 2 before
    // level 10.
    std::sort(levels.begin(), levels.end());
    return levels;
}

// Every level starts with its map start, first in layer 0, so that index 0 is an
// object that never fires.
void CheckMapStart(const std::string& path) {
    // The map is ordered by index, so begin() is the first object made. The caller makes sure
    // there is at least one, as first is read without a test.
    const auto first = g_ObjectLines.begin();
    for (const auto& [index, line] : g_ObjectLines) {
        if (World.Objects[static_cast<size_t>(index)].worldFTileIDString != "MAPSTART") continue;
        // The map start is the first object made: nothing to report. Otherwise the first MAPSTART
        // found is reported and the search ends, so a level gets at most one finding from here.
        if (index == first->first) return;
        Add(path, line, Severity::Warning,
            "the map start is made as object " + std::to_string(index) + ", after '" +
                World.Objects[static_cast<size_t>(first->first)].ObjectFile +
                "' (objects are made layer by layer, 0 first); put it first in layer 0, so that index 0 is an "
                "object that never fires");
        return;
    }
    // Reached only when no object has the identity MAPSTART. The finding points at the record of
    // the object that takes its place.
    Add(path, first->second, Severity::Warning,
        "the level has no map start: the engine takes the first object made, '" +
            World.Objects[static_cast<size_t>(first->first)].ObjectFile +
            "' (this record), as the origin instead. Put a record of a type whose identity is MAPSTART first in "
            "layer 0, so that index 0 is an object that never fires");
}

// Builds one level with the engine's own code and then judges the objects it left in
// World.Objects. OnObject fills g_ObjectLines during the build, and that map decides which objects
// belong to this level, so it is cleared first.
void CheckLevel(int32_t level) {
    const std::string path = LevelFileName(level);
    g_ObjectLines.clear();
    World.LevelLoading = 0;
    BuildLevelFromFile(path);
    TakeProblems();
    // No object was made, so there is nothing to compare, and CheckMapStart, which needs a first
    // object, must not be called.
    if (g_ObjectLines.empty()) return;

    // Fired objects come from hidden objects of the same identity in the level, and a
    // follower turns towards an object of the identity it names. The screen shows the
    // design size from the map start; an object wholly outside it is seen only by
    // scrolling.
    std::set<std::string> identities;
    // Collected in a pass of its own, because an object may follow one that is made later in the
    // level.
    for (const auto& [index, line] : g_ObjectLines)
        identities.insert(World.Objects[static_cast<size_t>(index)].worldFTileIDString);
    const std::set<std::string> typeIdentities = Identities();
    std::set<std::string> reported, followers;
    bool player = false;
    int32_t outside = 0, firstOutside = 0;
    for (const auto& [index, line] : g_ObjectLines) {
        const WorldObject& o = World.Objects[static_cast<size_t>(index)];
        player = player || o.worldFTilePlayerID != 0;
        // Position on the screen: map position plus the level's offset. With a design width of 640
        // and an offset of -100, MapX 700 lands at 600 and is inside, while 740 lands at 640 and
        // is just outside. On the left, an object whose right edge is at 0 or less is outside.
        const float x = o.MapX + Level.MatrixOffsetX, y = o.MapY + Level.MatrixOffsetY;
        if (o.worldFTileHideOnStart == 0 && o.worldFStretch == 0 &&
            (x >= World.SOURCEWIDTH || y >= World.SOURCEHEIGHT || x + o.Width <= 0.0f || y + o.Height <= 0.0f)) {
            // Counts them all but keeps only the first one's line, as a single note below speaks
            // for the whole level.
            if (outside++ == 0) firstOutside = line;
        }
        // A follow target no type has is told at the descriptor.
        if (o.worldFTileFollowObject != 0 && !o.worldFTileFollow.empty() && identities.count(o.worldFTileFollow) == 0 &&
            typeIdentities.count(o.worldFTileFollow) != 0 && followers.insert(o.ObjectFile).second) {
            Add(path, line, Severity::Warning,
                "'" + o.ObjectFile + "' follows '" + o.worldFTileFollow +
                    "', but no object of this level has that identity, so it never turns to follow anything");
        }
        // One finding per weapon name and level, however many objects fire it. Objects with no
        // weapon are done here.
        if (o.useWeapon.empty() || reported.count(o.useWeapon)) continue;
        bool pool = false;
        int32_t otherCase = 0;
        std::string otherName;
        for (const auto& [k, unused] : g_ObjectLines) {
            const WorldObject& c = World.Objects[static_cast<size_t>(k)];
            // Only objects hidden at the start can be fired, so visible ones of the same identity
            // do not count as a pool.
            if (c.worldFTileHideOnStart != 1) continue;
            pool = pool || c.worldFTileIDString == o.useWeapon;
            // Remembers hidden objects whose identity differs from the weapon only in case. That
            // explains an empty pool better than a plain "there are none", and leads to the more
            // exact message below.
            if (c.worldFTileIDString != o.useWeapon && EqualNoCase(c.worldFTileIDString, o.useWeapon)) {
                ++otherCase;
                otherName = c.worldFTileIDString;
            }
        }
        if (pool) continue;
        reported.insert(o.useWeapon);
        if (otherCase > 0) {
            Add(path, line, Severity::Error,
                "'" + o.ObjectFile + "' fires '" + o.useWeapon + "', but this level's hidden objects are '" +
                    otherName + "' (" + std::to_string(otherCase) + (otherCase == 1 ? " object" : " objects") +
                    "), and identities are case-sensitive, so none is fired; write useWeapon and "
                    "worldFTileIDString alike");
            continue;
        }
        Add(path, line, Severity::Error,
            "'" + o.ObjectFile + "' fires '" + o.useWeapon + "', but this level has no hidden '" + o.useWeapon +
                "' objects to fire (the pool); add some whose type has worldFTileHideOnStart 1");
    }
    CheckMapStart(path);
    // Either the user scrolls, or the view moves with a player object, which takes both the
    // setting and such an object in this level. If neither holds, what lies outside the screen
    // stays out of sight.
    const bool scrolls = World.USRSCROLL != 0 || (player && World.DYNAMICSCROLL != 0);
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
    if (std::find(levels.begin(), levels.end(), World.APPENTRY) == levels.end()) {
        auto it = g_Settings.find("APPENTRY");
        const Setting where = it != g_Settings.end() ? it->second : Setting{Program.CorePath + "ini.crc", 0, ""};
        // A recorded setting points at its value, one line below the key. Without the key the line
        // stays 0 and the finding stands for the file as a whole.
        Add(where.path, where.line + (where.line > 0 ? 1 : 0), Severity::Error,
            "the entry level " + std::to_string(World.APPENTRY) + " has no level file " +
                Shown(LevelFileName(World.APPENTRY)) + "; the engine starts on an empty screen");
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

// Prints the findings in the set's order and returns the exit code: 1 as soon as one is an error,
// else 0.
int Report(bool json) {
    bool error = false;
    if (json) std::printf("[");
    bool first = true;
    for (const Finding& f : g_Findings) {
        error = error || f.severity == Severity::Error;
        if (json) {
            // The comma goes before each element but the first, so none trails after the last one,
            // which JSON forbids. Without findings the output is "[]".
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

// The stages follow the engine's start, and each needs the one before: the configuration gives the
// paths, the paths lead to the catalogues, and the catalogues give the types that levels refer to.
// Findings are taken in between, while the matching lists of names are at hand.
void CheckWorld() {
    StartRun();
    StartWorld();
    if (!IsFile(Program.CorePath + "ini.crc")) {
        Add(Program.CorePath + "ini.crc", 0, Severity::Error,
            "there is no configuration file CORE/ini.crc: give the world folder, the one that holds CORE");
        // Without a configuration there are no paths to follow, so this one finding is the whole
        // report.
        return;
    }
    ReadConfiguration();
    // The checker leaves the world's logs as they are.
    World.WARNINGS.clear();
    World.ERRORPATH.clear();
    TakeProblems();
    CheckNamedPaths();
    CheckCodecs();
    if (IsFile(World.SYSTEMTEXT)) ReadSystemTexts();
    TakeProblems();
    CheckSystemTexts();

    // Scale factors of 1: sizes are reported in the design's pixels.
    Program.ScreenWidth = World.SOURCEWIDTH > 0.0f ? World.SOURCEWIDTH : 640.0f;
    Program.ScreenHeight = World.SOURCEHEIGHT > 0.0f ? World.SOURCEHEIGHT : 400.0f;
    BuildTypeCatalogue();
    BuildSoundCatalogue();
    // The arrays must have their size before CheckAnimations borrows object 0 and before levels
    // are built into them.
    SizeWorldArrays();
    // The descriptor problems from building the catalogues are judged here, now that the type
    // names are known.
    TakeProblems();
    CheckOptionalFolders();
    CheckCatalogues();
    CheckDescriptorTexts();
    CheckAnimations();
    TakeProblems();
    CheckLevels();
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    std::string world;
    const std::vector<std::string> args = PfArguments(argc, argv);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
    // From here on, relative paths mean the world folder. This comes before any reading, as the
    // engine's readers take their paths from there.
    if (!PfSetWorkingFolder(world)) {
        std::fprintf(stderr, "tessara-check: cannot enter %s\n", world.c_str());
        return 2;
    }
    // Images decode without a screen; sounds decode on the dummy audio driver.
    PfSetEnvironment("SDL_AUDIODRIVER", "dummy", true);
    // The last argument is true, so a driver set in the caller's environment is replaced: a check
    // must not open a window or a sound device.
    PfSetEnvironment("SDL_VIDEODRIVER", "dummy", true);
    SDL_Init(SDL_INIT_TIMER);
    PfFilesStart();
    PfSoundStart();
    // The sink and the collector must be in place before CheckWorld. What the readers report
    // before that would not reach the findings.
    PfSetWarningSink(OnPlatformWarning);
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
    // After an early end, problems from the interrupted stage are still waiting; this puts them
    // into the report. After a full run the list is already empty and nothing happens.
    TakeProblems();
    const int code = Report(json);
    // _Exit does not flush the standard streams, so without this the end of a report written to a
    // file or pipe would be lost.
    std::fflush(stdout);
    // The platform's services are left to the process's end: nothing of the world is
    // written, and shutting SDL down costs time for nothing.
    std::_Exit(code);
}
