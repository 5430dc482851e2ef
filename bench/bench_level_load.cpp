// Level load of 2,000 animated objects of 10 types (5 directions of 8 frames each,
// 32 x 32 PNG files made here), on the real backend. Reports the time per load and the
// peak memory the loads added (VmHWM), with and without the loading-screen frames.
// Then a large level of 100,000 objects, most of them without animation: its load time,
// the time of one frame and the memory each object costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame.h"
#include "headless.h"
#include "level_load.h"
#include "main_loop.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"
#include "test_support.h"
#include "world_frame.h"

namespace {

constexpr int TypeKinds = 10;
constexpr int LevelObjects = 2000;
constexpr int FramesPerDirection = 8;
const char* const Directions[] = {"DEFAULT", "LEFT", "RIGHT", "UP", "DOWN"};

// The large level (LVL2): one object in ten on the screen, one in a hundred of the
// animated types above, the rest of ten types without animation, half of which move
// (and collide) while the other half stand.
constexpr int LargeObjects = 100000;
constexpr int LargeOnScreenEvery = 10;
constexpr int LargeAnimatedEvery = 100;
constexpr int LargeKinds = 10;

// Kilobytes of a /proc/self/status line such as "VmHWM:".
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return 0;
}

// Bytes resident, from /proc/self/statm.
long ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// One colour with a square of another in the middle half.
void WritePng(const std::string& path, int w, int h, uint8_t shade) {
    const uint32_t ground = 0xFF000000u | uint32_t(shade) << 16 | uint32_t(255 - shade) << 8 | 90u;
    const uint32_t dot = 0xFF000000u | 20u << 16 | 20u << 8 | shade;
    SaveImage(path, w, h, [=](int x, int y) {
        const bool inDot = x >= w / 4 && x < w / 4 + w / 2 && y >= h / 4 && y < h / 4 + h / 2;
        return inDot ? dot : ground;
    });
}

struct LargeWorld {
    std::unique_ptr<TempDir> dir;
    long peakBeforeLoadsKb = 0;
    long rssBeforeLoadsKb = 0;
};

LargeWorld g_World;

LargeWorld& TheWorld() {
    LargeWorld& world = g_World;
    if (world.dir) return world;
    world.dir = std::make_unique<TempDir>();
    const TempDir& d = *world.dir;
    d.write("CORE/ini.crc", CrLfLines({"SYSTEMTEXT",    "CORE\\texts.txt",
                                       "CODECS",        "CORE\\codecs.txt",
                                       "GFX",           "GFX\\",
                                       "SIMCORE",       "LEVELS\\",
                                       "SOUNDPATH",     "SOUND\\",
                                       "ANIMSYSTEM",    "ANIM\\",
                                       "MAXOBJECTS",    std::to_string(LargeObjects),
                                       "MAXANIMFRAMES", std::to_string(FramesPerDirection),
                                       "SOURCEWIDTH",   "640",
                                       "SOURCEHEIGHT",  "480",
                                       "GRIDSIZE",      "32",
                                       "MATRIXSIZE",    "64",
                                       "APPENTRY",      "1",
                                       "WARNINGS",      "CORE\\warnings.log"}));
    d.write("CORE/codecs.txt", CrLfLines({"GFXCODEC", "-", ".png", "-", "SOUNDCODEC", "-", ".wav", "-"}));
    d.write("CORE/texts.txt", CrLfLines({"#ERROR_OPEN_WORLD_SCREEN", "NO SCREEN"}));
    d.write("GFX/.keep", "");
    d.write("SOUND/.keep", "");

    for (int t = 0; t < TypeKinds; ++t) {
        const std::string name = "CREATURE" + std::to_string(t);
        WritePng(d.path() + "GFX/" + name + ".png", 32, 32, static_cast<uint8_t>(20 * t));
        d.write("GFX/" + name + ".dll",
                CrLfLines({"worldFTileTransparency", "255", "worldFTileCollision", t % 2 ? "1" : "12", "animContainer",
                           name, "animTimer", "80", "animAutoPlay", "1", "worldFTileIDString", name}));
        for (const char* direction : Directions) {
            d.write("ANIM/" + name + "/" + direction + "/.keep", "");
            for (int n = 1; n <= FramesPerDirection; ++n)
                WritePng(d.path() + "ANIM/" + name + "/" + direction + "/" + std::to_string(n) + ".png", 32, 32,
                         static_cast<uint8_t>(20 * t + 2 * n));
        }
    }
    std::string level = "0\r\n0\r\n";
    for (int i = 0; i < LevelObjects; ++i) {
        level += CrLfLines({"TILE", "CREATURE" + std::to_string(i % TypeKinds), "-", std::to_string((i * 37) % 600),
                            std::to_string((i * 53) % 440), "32", "32", std::to_string(i % 9)});
    }
    level += "ENGINETILEINFOEND\r\n";
    d.write("LEVELS/LVL1.dll", level);

    // The large level's types: 16 x 16 images; even kinds move about at random and
    // collide, odd kinds stand.
    for (int k = 0; k < LargeKinds; ++k) {
        const std::string name = "PLAIN" + std::to_string(k);
        WritePng(d.path() + "GFX/" + name + ".png", 16, 16, static_cast<uint8_t>(25 * k));
        std::vector<std::string> settings = {"worldFTileTransparency", "255", "worldFTileIDString", name};
        if (k % 2 == 0) {
            for (const char* s : {"worldFTileVELO", "1", "worldFTileMoveH", "1", "worldFTileMoveV", "1",
                                  "worldFTileRandomMove", "9", "worldFTileCollision", "1"})
                settings.push_back(s);
        }
        d.write("GFX/" + name + ".dll", CrLfLines(settings));
    }
    std::string large;
    large.reserve(static_cast<size_t>(LargeObjects) * 48);
    large = "0\r\n0\r\n";
    for (int i = 0; i < LargeObjects; ++i) {
        const std::string type = i % LargeAnimatedEvery == 0
                                     ? "CREATURE" + std::to_string(i / LargeAnimatedEvery % TypeKinds)
                                     : "PLAIN" + std::to_string((i / LargeOnScreenEvery + i) % LargeKinds);
        // On the screen within the 640 x 480 design area, or right of it in a long strip.
        const bool shown = i % LargeOnScreenEvery == 0;
        const int x = shown ? (i * 37) % 600 : 700 + (i * 131) % 60000;
        large += CrLfLines(
            {"TILE", type, "-", std::to_string(x), std::to_string((i * 53) % 440), "16", "16", std::to_string(i % 9)});
    }
    large += "ENGINETILEINFOEND\r\n";
    d.write("LEVELS/LVL2.dll", large);

    if (chdir(d.path().c_str()) != 0) std::abort();
    PfSetDesktopOverride(1280, 960);
    StartUp();
    world.peakBeforeLoadsKb = StatusKb("VmHWM");
    world.rssBeforeLoadsKb = StatusKb("VmRSS");
    return world;
}

void ReportMemory(benchmark::State& state, const LargeWorld& world) {
    state.counters["objects"] = static_cast<double>(Level.LastObjectIndex + 1);
    state.counters["peak_added_MB"] = static_cast<double>(StatusKb("VmHWM") - world.peakBeforeLoadsKb) / 1024.0;
    state.counters["rss_added_MB"] = static_cast<double>(StatusKb("VmRSS") - world.rssBeforeLoadsKb) / 1024.0;
}

// Level 1 loaded anew in every iteration, as the main loop loads a level.
void LoadLevelOne(benchmark::State& state) {
    LargeWorld& world = TheWorld();
    for (auto _ : state) {
        World.RequestedLevel = 1;
        World.CurrentLevel = -1000;
        LoadLevel();
    }
    ReportMemory(state, world);
}

// The first load, which decodes every image file once (later loads of the same files
// share the decoded pixels and textures).
void BM_FirstLoad(benchmark::State& state) { LoadLevelOne(state); }

// The whole level load as the main loop runs it: one loading-screen frame, flipped,
// per created object.
void BM_LoadLevel(benchmark::State& state) { LoadLevelOne(state); }

// The same objects without the loading-screen frames: reading, binding, frames,
// sounds, snapshots and the grid.
void BM_ParseLevelOnly(benchmark::State& state) {
    LargeWorld& world = TheWorld();
    for (auto _ : state) {
        World.LevelLoading = 0;
        BuildLevelFromFile(LevelFileName(1));
    }
    ReportMemory(state, world);
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The large level: its load without the loading-screen frames (one flipped frame per
// object would take minutes), then frames as the main loop runs them. The object tables
// are let go and made again inside the measurement, as start-up makes them for
// MAXOBJECTS, so the memory figure holds everything an object costs: its records in the
// tables, its texts, its sprite, the frame tables of the animated ones. Runs last: the
// small level's objects are dropped with their table, what they hold left as it is.
void BM_LargeLevel(benchmark::State& state) {
    TheWorld();
    constexpr int Frames = 4;
    double loadMs = 0, frameMs = 0;
    long loadBytes = 0;
    for (auto _ : state) {
        std::vector<WorldObject>().swap(World.Objects);
        std::vector<ObjectSnapshot>().swap(World.Snapshots);
        std::vector<int32_t>().swap(World.CollisionList);
        const long before = ResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        SizeWorldArrays();
        World.RequestedLevel = World.CurrentLevel = 2;
        World.LevelLoading = 0;
        BuildLevelFromFile(LevelFileName(2));
        loadMs = MillisecondsSince(start);
        loadBytes = ResidentBytes() - before;

        // Frames at full speed. Under the software renderer a frame costs several times
        // more once a few dozen pictures have been shown (the C library then gives the
        // renderer's large buffers back to the system after every frame), which a running
        // engine reaches within its first frames and the loading screen long before: empty
        // pictures bring the process there, whatever ran before, and one world frame
        // lays out the collision grids; neither is timed.
        Program.FlipSync = 0;
        for (int empty = 0; empty < 60; ++empty) {
            PfClear(0, 0, 0);
            PfFlip(0);
        }
        World.MultitaskDelay = 0;
        RunFrameNode();
        const auto framesStart = std::chrono::steady_clock::now();
        for (int f = 0; f < Frames; ++f) {
            World.MultitaskDelay = 0;
            RunFrameNode();
        }
        frameMs = MillisecondsSince(framesStart) / Frames;
    }
    const double objects = static_cast<double>(Level.LastObjectIndex + 1);
    int32_t shown = 0, moving = 0, animated = 0;
    for (int32_t i = 0; i <= Level.LastObjectIndex; ++i) {
        const WorldObject& o = World.Objects[static_cast<size_t>(i)];
        shown += o.IsInScreen == 1;
        moving += o.worldFTileVELO != 0.0f;
        animated += o.FramesSlot != 0;
    }
    state.counters["objects"] = objects;
    state.counters["on_screen"] = shown;
    state.counters["moving"] = moving;
    state.counters["animated"] = animated;
    state.counters["load_ms"] = loadMs;
    state.counters["frame_ms"] = frameMs;
    state.counters["B_per_object"] = static_cast<double>(loadBytes) / objects;
    // The records every table slot holds, whether an object fills it or not.
    state.counters["table_B_per_object"] =
        static_cast<double>(sizeof(WorldObject) + sizeof(ObjectSnapshot) + sizeof(int32_t));
}

}  // namespace

BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseLevelOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LargeLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // Headless unless told otherwise; no sound device is needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    // The world folder goes with the process; the engine's shut-down ends it with code 0.
    if (chdir("/") == 0) g_World.dir.reset();
    return 0;
}
