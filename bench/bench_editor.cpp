// The editor's answer to a change: the edited level read again through the engine's own
// reader (ShowLevel), against its peer, the engine's LoadLevel of the same file, on the
// demo world's levels, real backend, headless.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "edit_view.h"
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

void StartOnce() {
    if (g_World) return;
    g_World = std::make_unique<TempDir>();
    const char* source = std::getenv("TESSARA_SOURCE_DIR");
    fs::copy(fs::path(source ? source : ".") / "world", g_World->path() + "world", fs::copy_options::recursive);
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

BENCHMARK(BM_EngineLoadLevel)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorShowLevel)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
