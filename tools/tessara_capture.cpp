// tessara-capture: runs a world folder headless through the engine's own start-up and
// main loop, with a chosen screen size, random seed and number of frames, scripted key
// presses, PNG screenshots and JSON dumps of the object table. The clock advances a
// fixed time per frame, so two captures with the same options come out identical.
// For soaks it can also step through the world's levels in a loop and log memory and
// live platform handles at every level load.
#define FAULT_MODULE "Main Module"
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "errors.h"
#include "level_load.h"
#include "main_loop.h"
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_process.h"
#include "pf_system.h"
#include "pf_testhooks.h"
#include "state.h"

namespace {

const char* const Usage =
    "usage: tessara-capture WORLD_FOLDER [options]\n"
    "  --size WxH          screen size reported as the desktop (default 1280x800)\n"
    "  --seed N            random seed (default 1)\n"
    "  --frames N          number of main-loop passes to run (default 300)\n"
    "  --frame-ms N        clock time per frame in milliseconds (default 20)\n"
    "  --level N           start on level N instead of the world's entry level\n"
    "  --uptime MS         start the clock as the engine's would on a machine up MS\n"
    "                      milliseconds (default 1000, just started; any value up to\n"
    "                      centuries)\n"
    "  --key F:KEYS[:H]    at frame F press KEYS (names joined by '+', e.g. Space,\n"
    "                      LeftAlt+LeftCtrl+PageUp); the last key is let go after H\n"
    "                      frames (default 1), the others one frame later\n"
    "  --shot F[,F...]     write a PNG of the screen after frame F\n"
    "  --dump F[,F...]     write a JSON dump of the globals and objects after frame F\n"
    "                      (UTF-8; a byte of a name that is not UTF-8 is written \\udcNN)\n"
    "  --dump-all          write one JSON line per frame to dumps.jsonl\n"
    "  --out DIR           folder for shots and dumps, made with its parents if missing\n"
    "                      (default: capture)\n"
    "  --quiet             no progress bar\n"
    "  --cycle-levels N    every N frames ask for the next level that has a level file,\n"
    "                      in number order, after the last the first again\n"
    "  --soak-report FILE  append one line per level load: load=, frame=, level=,\n"
    "                      rss_kb= (resident memory now) and the live platform handles\n"
    "                      images=, sprites=, sounds=, textures=\n"
    "  -h, --help          print this text and exit\n"
    "Key names: Space, Escape, Return, Up, Down, Left, Right, PageUp, PageDown, F1..F12,\n"
    "LeftAlt, LeftCtrl, LeftShift, A..Z, 0..9 (or any SDL scancode name).\n";

struct KeyEvent {
    SDL_Scancode code;
    bool down;
};

struct Options {
    std::string world;
    int width = 1280, height = 800;
    uint64_t seed = 1;
    long frames = 300;
    int frameMs = 20;
    uint64_t uptimeMs = 1000;
    bool levelGiven = false;
    int32_t level = 0;
    std::map<long, std::vector<KeyEvent>> keys;  // frame -> events before that frame's pass
    std::set<long> shots, dumps;
    bool dumpAll = false;
    std::string out = "capture";
    bool quiet = false;
    long cycleEvery = 0;  // 0: the levels change only as the world and the keys say
    std::string soakReport;
};

// Says what is wrong and where the usage is, rather than burying the one line that
// matters under the whole option list.
void Complain(const std::string& message) {
    std::fprintf(stderr, "tessara-capture: %s\nTry 'tessara-capture --help'.\n", message.c_str());
}

[[noreturn]] void Fail(const std::string& message) {
    Complain(message);
    std::exit(2);
}

bool ParseLong(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

SDL_Scancode KeyByName(const std::string& name) {
    static const std::map<std::string, SDL_Scancode> aliases = {
        {"leftalt", SDL_SCANCODE_LALT},      {"lalt", SDL_SCANCODE_LALT},     {"alt", SDL_SCANCODE_LALT},
        {"leftctrl", SDL_SCANCODE_LCTRL},    {"lctrl", SDL_SCANCODE_LCTRL},   {"ctrl", SDL_SCANCODE_LCTRL},
        {"leftshift", SDL_SCANCODE_LSHIFT},  {"pageup", SDL_SCANCODE_PAGEUP}, {"pgup", SDL_SCANCODE_PAGEUP},
        {"pagedown", SDL_SCANCODE_PAGEDOWN}, {"pgdn", SDL_SCANCODE_PAGEDOWN}, {"esc", SDL_SCANCODE_ESCAPE},
        {"enter", SDL_SCANCODE_RETURN},
    };
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = aliases.find(lower);
    if (it != aliases.end()) return it->second;
    return SDL_GetScancodeFromName(name.c_str());
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t p; (p = text.find(separator, start)) != std::string::npos; start = p + 1)
        parts.push_back(text.substr(start, p - start));
    parts.push_back(text.substr(start));
    return parts;
}

void ParseFrames(const std::string& text, std::set<long>& into) {
    for (const auto& part : Split(text, ',')) {
        long f;
        if (!ParseLong(part, f) || f < 1) Fail("bad frame number '" + part + "'");
        into.insert(f);
    }
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    std::vector<std::string> args = PfArguments(argc, argv);
    args.erase(args.begin());
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) Fail("option " + a + " needs a value");
            return args[++i];
        };
        long n;
        if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        } else if (a == "--size") {
            auto wh = Split(value(), 'x');
            long w, h;
            if (wh.size() != 2 || !ParseLong(wh[0], w) || !ParseLong(wh[1], h) || w < 16 || h < 16 || w > 16384 ||
                h > 16384)
                Fail("bad --size, expected WxH between 16 and 16384");
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--seed") {
            if (!ParseLong(value(), n)) Fail("bad --seed");
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--frames") {
            if (!ParseLong(value(), n) || n < 1) Fail("bad --frames");
            o.frames = n;
        } else if (a == "--frame-ms") {
            if (!ParseLong(value(), n) || n < 0 || n > 10000) Fail("bad --frame-ms");
            o.frameMs = static_cast<int>(n);
        } else if (a == "--level") {
            if (!ParseLong(value(), n) || n < INT32_MIN || n > INT32_MAX) Fail("bad --level");
            o.levelGiven = true;
            o.level = static_cast<int32_t>(n);
        } else if (a == "--uptime") {
            // Digits only: a sign or a fraction is a mistake, not a clock.
            const std::string text = value();
            uint64_t ms = 0;
            bool ok = !text.empty() && text.size() <= 13;
            for (char c : text) {
                ok = ok && c >= '0' && c <= '9';
                if (ok) ms = ms * 10 + static_cast<uint64_t>(c - '0');
            }
            if (!ok) Fail("bad --uptime, expected milliseconds from 0 to 9999999999999");
            o.uptimeMs = ms;
        } else if (a == "--key") {
            auto parts = Split(value(), ':');
            long frame, hold = 1;
            if (parts.size() < 2 || parts.size() > 3 || !ParseLong(parts[0], frame) || frame < 1 ||
                (parts.size() == 3 && (!ParseLong(parts[2], hold) || hold < 1)))
                Fail("bad --key, expected FRAME:KEYS[:HOLD]");
            auto names = Split(parts[1], '+');
            std::vector<SDL_Scancode> codes;
            for (const auto& name : names) {
                SDL_Scancode c = KeyByName(name);
                if (c == SDL_SCANCODE_UNKNOWN) Fail("unknown key name '" + name + "'");
                codes.push_back(c);
            }
            for (auto c : codes) o.keys[frame].push_back({c, true});
            o.keys[frame + hold].push_back({codes.back(), false});
            for (size_t k = codes.size() - 1; k-- > 0;) o.keys[frame + hold + 1].push_back({codes[k], false});
        } else if (a == "--shot") {
            ParseFrames(value(), o.shots);
        } else if (a == "--dump") {
            ParseFrames(value(), o.dumps);
        } else if (a == "--dump-all") {
            o.dumpAll = true;
        } else if (a == "--out") {
            o.out = value();
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--cycle-levels") {
            if (!ParseLong(value(), n) || n < 1) Fail("bad --cycle-levels");
            o.cycleEvery = n;
        } else if (a == "--soak-report") {
            o.soakReport = value();
            if (o.soakReport.empty()) Fail("bad --soak-report");
        } else if (!a.empty() && a[0] == '-') {
            Fail("unknown option " + a);
        } else if (o.world.empty()) {
            o.world = a;
        } else {
            Fail("more than one world folder given");
        }
    }
    if (o.world.empty()) Fail("no world folder given");
    return o;
}

// The length of the well-formed UTF-8 sequence that starts at `at` (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when the bytes there are not one.
size_t Utf8Length(const std::string& s, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(at);
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + n > s.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t k = 2; k < n; ++k)
        if (byte(at + k) < 0x80 || byte(at + k) > 0xBF) return 0;
    return n;
}

// A JSON string of the engine's 8-bit text: UTF-8 passes through as it is; a byte that is
// not part of UTF-8 (a Latin-1 name, say) is written as \udcNN, the form in which Python's
// "surrogateescape" hands back the very byte, so no name is silently turned into another.
std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char buf[16];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const size_t n = Utf8Length(s, i); n > 0) {
            out.append(s, i, n);
            i += n;
            continue;
        } else {
            std::snprintf(buf, sizeof buf, "\\udc%02x", c);
            out += buf;
        }
        ++i;
    }
    return out + "\"";
}

std::string JsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

std::string Dump(long frame) {
    std::string s = "{\"frame\":" + std::to_string(frame);
    auto num = [&](const char* k, double v) { s += std::string(",\"") + k + "\":" + JsonNumber(v); };
    num("CurrentLevel", World.CurrentLevel);
    num("RequestedLevel", World.RequestedLevel);
    num("LastObjectIndex", Level.LastObjectIndex);
    num("MatrixOffsetX", Level.MatrixOffsetX);
    num("MatrixOffsetY", Level.MatrixOffsetY);
    num("ScaleX", World.ScaleX);
    num("ScaleY", World.ScaleY);
    num("BottomBarHeight", World.BottomBarHeight);
    num("ScreenWidth", Program.ScreenWidth);
    num("ScreenHeight", Program.ScreenHeight);
    num("MultitaskDelay", World.MultitaskDelay);
    num("AppMode", View.AppMode);
    num("OverviewMode", View.OverviewMode);
    num("Paused", View.Paused);
    num("MirrorsOff", View.MirrorsOff);
    num("LevelFileMissing", World.LevelFileMissing);
    num("Clock", PfClock());
    s += ",\"objects\":[";
    for (int32_t i = 0; i <= Level.LastObjectIndex && i < static_cast<int32_t>(World.Objects.size()); ++i) {
        const WorldObject& o = World.Objects[static_cast<size_t>(i)];
        if (i) s += ',';
        s += "{\"i\":" + std::to_string(i);
        s += ",\"ObjectFile\":" + JsonText(o.ObjectFile);
        s += ",\"id\":" + JsonText(o.worldFTileIDString);
        num("IsActive", o.IsActive);
        num("MapX", o.MapX);
        num("MapY", o.MapY);
        num("Width", o.Width);
        num("Height", o.Height);
        num("MoveH", o.worldFTileMoveH);
        num("MoveV", o.worldFTileMoveV);
        num("CanMoveH", o.CanMoveH);
        num("CanMoveV", o.CanMoveV);
        num("Angle", o.Angle);
        num("Rotate", o.worldFTileRotate);
        num("Transparency", o.worldFTileTransparency);
        num("FadeIn", o.worldFTileFadeIn);
        num("LifeTime", o.worldFTileLifeTime);
        num("HasLiveShot", o.HasLiveShot);
        num("OwnerIndex", o.OwnerIndex);
        num("AnimFrame", o.AnimFrame);
        num("IsInScreen", o.IsInScreen);
        num("IsFullyInScreen", o.IsFullyInScreen);
        num("MoveLogic", o.worldFTileUseMoveLogic);
        num("PlayerID", o.worldFTilePlayerID);
        num("SoundStartTime", o.SoundStartTime);
        s += "}";
    }
    return s + "]}";
}

// The level numbers the engine would find a file for, in number order. The listing
// only proposes candidates: a name counts when the engine's own name for its number
// opens, so a folder, a zero-padded number or a stray name is never stepped to.
std::vector<int32_t> ExistingLevels() {
    // The engine's name for a level, split around the number.
    const std::string zero = LevelFileName(0), one = LevelFileName(1);
    size_t at = 0;
    while (at < zero.size() && at < one.size() && zero[at] == one[at]) ++at;
    const std::string before = zero.substr(0, at), after = zero.substr(at + 1);
    const size_t cut = before.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : before.substr(0, cut + 1);
    const std::string lead = before.substr(folder.size());

    std::set<int32_t> levels;
    for (const auto& name : PfListFolder(folder, lead + "*" + after)) {
        if (name.size() < lead.size() + after.size()) continue;
        long n;
        if (!ParseLong(name.substr(lead.size(), name.size() - lead.size() - after.size()), n) || n < INT32_MIN ||
            n > INT32_MAX)
            continue;
        const int32_t level = static_cast<int32_t>(n);
        const int32_t file = PfFileOpenRead(LevelFileName(level));
        if (file == 0) continue;
        PfFileClose(file);
        levels.insert(level);
    }
    return {levels.begin(), levels.end()};
}

// The first existing level above the current one, or the first of all after the last.
int32_t NextLevel(const std::vector<int32_t>& levels, int32_t current) {
    for (int32_t level : levels)
        if (level > current) return level;
    return levels.front();
}

// Resident memory now (not the peak getrusage keeps), or -1 where /proc is not there.
// A frame drawn straight into the window is gone after its flip, so the picture of a
// frame to be saved is read just before each flip; the last flip of the pass is the
// one the frame shows.
bool g_ShotWanted = false;
std::vector<uint32_t> g_Shown;
int32_t g_ShownWidth = 0, g_ShownHeight = 0;

void ReadFrameBeforeFlip() {
    if (!g_ShotWanted) return;
    g_ShownWidth = static_cast<int32_t>(Program.ScreenWidth);
    g_ShownHeight = static_cast<int32_t>(Program.ScreenHeight);
    if (!PfReadPixels(0, 0, g_ShownWidth, g_ShownHeight, g_Shown)) g_Shown.clear();
}

bool SaveShownFrame(const std::string& path) {
    if (g_Shown.empty()) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(g_Shown.data(), g_ShownWidth, g_ShownHeight, 32,
                                                        g_ShownWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    const bool ok = s != nullptr && IMG_SavePNG(s, path.c_str()) == 0;
    if (s) SDL_FreeSurface(s);
    g_Shown.clear();
    return ok;
}

void Progress(long done, long total) {
    const int width = 40;
    int filled = static_cast<int>(done * width / total);
    std::fprintf(stderr, "\r[%.*s%*s] %ld/%ld frames", filled, "########################################",
                 width - filled, "", done, total);
    if (done == total) std::fputc('\n', stderr);
}

}  // namespace

int main(int argc, char** argv) {
    Options o = ParseOptions(argc, argv);
    std::error_code error;
    if (!std::filesystem::is_directory(PfNativePath(o.world), error)) Fail("world folder '" + o.world + "' not found");
    if (!std::filesystem::exists(PfNativePath(o.world + "/CORE/ini.crc"), error))
        Fail("'" + o.world + "' has no CORE/ini.crc");
    // Whether the folder is there afterwards decides, not the call's result: an existing
    // folder is fine, and a file of that name is not.
    std::error_code made;
    std::filesystem::create_directories(PfNativePath(o.out), made);
    if (!std::filesystem::is_directory(PfNativePath(o.out), error))
        Fail("cannot create output folder '" + o.out + "'" + (made ? ": " + made.message() : std::string()));
    // Opened before entering the world folder, so a relative name means the caller's folder.
    FILE* report = nullptr;
    if (!o.soakReport.empty()) {
        report = PfOpenOutputFile(o.soakReport, "a");
        if (!report) Fail("cannot write " + o.soakReport);
    }
    const std::string out = PfNativePath(o.out).is_absolute() ? o.out : PfWorkingFolder() + o.out;
    if (!PfSetWorkingFolder(o.world)) Fail("cannot enter '" + o.world + "'");

#ifndef __EMSCRIPTEN__
    // Headless unless the caller chose a video driver. (In a web page the screen is the
    // page's canvas, the one driver there is.)
    PfSetEnvironment("SDL_VIDEODRIVER", "offscreen", false);
#endif
    PfSetEnvironment("SDL_AUDIODRIVER", "dummy", false);
    PfSetDesktopOverride(o.width, o.height);
    PfClockSetManualUptime(o.uptimeMs);
    if (o.levelGiven) StartAtLevel(o.level);
    StartUp();
    PfSetPresentHook(ReadFrameBeforeFlip);
    PfRandomSeed(o.seed);

    std::vector<int32_t> levels;
    if (o.cycleEvery > 0) {
        levels = ExistingLevels();
        if (levels.empty()) {
            Complain("--cycle-levels: no level file in '" + o.world + "'");
            ShutDownPlatform();  // what start-up made is let go, as at a normal end
            std::exit(2);
        }
    }
    long loads = 0;

    FILE* all = nullptr;
    if (o.dumpAll) {
        all = PfOpenOutputFile(out + "/dumps.jsonl", "w");
        if (!all) Fail("cannot write " + out + "/dumps.jsonl");
    }
    for (long frame = 1; frame <= o.frames; ++frame) {
        auto k = o.keys.find(frame);
        if (k != o.keys.end()) {
            for (const auto& e : k->second) {
                SDL_Event ev{};
                ev.type = e.down ? SDL_KEYDOWN : SDL_KEYUP;
                ev.key.state = e.down ? SDL_PRESSED : SDL_RELEASED;
                ev.key.keysym.scancode = e.code;
                SDL_PushEvent(&ev);
            }
        }
        // Asked before the pass so that the load comes at its end, within this frame.
        if (o.cycleEvery > 0 && frame % o.cycleEvery == 0) RequestLevel(NextLevel(levels, World.CurrentLevel));
        const int32_t shownBefore = World.CurrentLevel;
        g_ShotWanted = o.shots.count(frame) != 0;
        if (!MainLoopPass()) break;
        g_ShotWanted = false;
        PfClockAdvanceManual(o.frameMs);
        // A load always sets CurrentLevel to a number other than the one it replaces.
        if (report && World.CurrentLevel != shownBefore) {
            const PfLiveHandleCounts h = PfLiveHandles();
            std::fprintf(report, "load=%ld frame=%ld level=%d rss_kb=%ld images=%d sprites=%d sounds=%d textures=%d\n",
                         ++loads, frame, World.CurrentLevel, PfResidentKilobytes(), h.images, h.sprites, h.sounds,
                         h.textures);
            std::fflush(report);
        }
        if (o.shots.count(frame)) {
            char name[64];
            std::snprintf(name, sizeof name, "/frame%05ld.png", frame);
            if (!SaveShownFrame(out + name)) std::fprintf(stderr, "tessara-capture: could not write %s\n", name);
        }
        if (o.dumps.count(frame)) {
            char name[64];
            std::snprintf(name, sizeof name, "/frame%05ld.json", frame);
            FILE* f = PfOpenOutputFile(out + name, "w");
            if (f) {
                std::string d = Dump(frame);
                std::fwrite(d.data(), 1, d.size(), f);
                std::fputc('\n', f);
                std::fclose(f);
            }
        }
        if (all) {
            std::string d = Dump(frame);
            std::fwrite(d.data(), 1, d.size(), all);
            std::fputc('\n', all);
        }
        if (!o.quiet && (frame % 10 == 0 || frame == o.frames)) Progress(frame, o.frames);
    }
    if (all) std::fclose(all);
    if (report) std::fclose(report);
    std::fflush(nullptr);
    ShutDown();
}
