// The editor's answer to a change: the edited level read again through the engine's own
// reader (ShowLevel), against its peer, the engine's LoadLevel of the same file, on the
// demo world's levels, real backend, headless. And on a level of the demo's types as
// large as the argument, one change made as the author makes it (an object selected and
// nudged, through undo's record and the view), against the engine's load of that file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "edit_session.h"
#include "edit_view.h"
#include "editor.h"
#include "headless.h"
#include "level_file.h"
#include "level_load.h"
#include "main_loop.h"
#include "pf_graphics.h"
#include "state.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The demo world copied once and started as the editor starts it.
std::unique_ptr<TempDir> g_World;

constexpr int32_t kLargeLevel = 90;
constexpr int32_t kLargeObjects = 100000;

// The map start, then bushes, boulders and flowers over a field of 20000 x 15000 design
// pixels on layers 1 to 3.
std::string LargeLevel(int32_t objects) {
    std::string level = "0\r\n0\r\nTILE\r\nMAPSTART\r\nMAPSTART\r\n0\r\n0\r\n1\r\n1\r\n0\r\n";
    const char* const types[] = {"BUSH", "BOULDER", "FLOWERS_P"};
    for (int32_t i = 1; i < objects; ++i) {
        const std::string type = types[i % 3];
        level += "TILE\r\n" + type + "\r\n" + type + "\r\n" + std::to_string((i * 37) % 20000) + "\r\n" +
                 std::to_string((i * 53) % 15000) + "\r\n32\r\n32\r\n" + std::to_string(1 + i % 3) + "\r\n";
    }
    return level + "ENGINETILEINFOEND\r\n";
}

void StartOnce() {
    if (g_World) return;
    g_World = std::make_unique<TempDir>();
    const char* source = std::getenv("TESSARA_SOURCE_DIR");
    fs::copy(fs::path(source ? source : ".") / "world", g_World->path() + "world", fs::copy_options::recursive);
    // Room for the large level.
    std::string configuration = ReadWholeFile(g_World->path() + "world/CORE/ini.crc");
    const size_t at = configuration.find("MAXOBJECTS\r\n");
    if (at == std::string::npos) std::abort();
    const size_t value = at + 12, end = configuration.find("\r\n", value);
    configuration.replace(value, end - value, std::to_string(kLargeObjects));
    g_World->write("world/CORE/ini.crc", configuration);
    g_World->write("world/LEVELS/LVL" + std::to_string(kLargeLevel) + ".dll", LargeLevel(kLargeObjects));
    if (chdir((g_World->path() + "world").c_str()) != 0) std::abort();
    PfSetDesktopOverride(1280, 800);
    StartUp();
    TakeConfiguredGrid();
}

void BM_EngineLoadLevel(benchmark::State& state) {
    StartOnce();
    World.RequestedLevel = static_cast<int32_t>(state.range(0));
    for (auto _ : state) LoadLevel();
    state.counters["objects"] = Level.LastObjectIndex + 1;
}

void BM_EditorShowLevel(benchmark::State& state) {
    StartOnce();
    const int32_t level = static_cast<int32_t>(state.range(0));
    LevelText text;
    if (!ReadLevelText(LevelFileName(level), text)) std::abort();
    for (auto _ : state) ShowLevel(text, LevelFileName(level));
    state.counters["objects"] = Level.LastObjectIndex + 1;
}

// The engine's reading of the large level's file into its tables, named by its number of
// objects: the level load without its sounds and the loading screen it draws after every
// object (which alone takes a minute here).
void BM_EngineLoadObjects(benchmark::State& state) {
    StartOnce();
    const std::string path = LevelFileName(kLargeLevel);
    for (auto _ : state) BuildLevelFromFile(path);
    state.counters["objects"] = Level.LastObjectIndex + 1;
}

// One change on the large level: an object in the middle selected and nudged a pixel,
// right then back, each as the author's arrow key makes it.
void BM_EditorOneChange(benchmark::State& state) {
    StartOnce();
    EditorStart(true, kLargeLevel);
    Select({kLargeObjects / 2});
    float step = 1.0f;
    for (auto _ : state) {
        NudgeSelected(step, 0.0f);
        step = -step;
    }
    state.counters["objects"] = Level.LastObjectIndex + 1;
    EditorStop();
}

BENCHMARK(BM_EngineLoadLevel)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorShowLevel)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineLoadObjects)->Arg(kLargeObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorOneChange)->Arg(kLargeObjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
