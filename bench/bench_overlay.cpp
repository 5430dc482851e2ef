// Cost of the diagnostics overlay per frame with MATRIXSIZE 256 (66,049 grid areas
// visited) and 2,000 objects on the screen: moving ones get their thirteen-line block
// and their label, static ones their label only.
// Every iteration is a whole frame of the frame node (flip without waiting for the
// vertical blank), once with the overlay off (AppMode 0) and once on (AppMode 1): the
// difference is the overlay's cost. Two grid sizes: areas of 32 pixels (about 800
// outlines on a 1024 x 768 screen) and of 4 pixels (about 49,000 outlines, the worst
// case of the limit). The CPU column is the main thread's own work (building the texts
// and handing the batch to the renderer); the real time adds the software
// rasteriser's drawing. Run under SDL_VIDEODRIVER=offscreen.
#include "diagnostics.h"
#include "frame.h"
#include "headless.h"
#include "pf_draw2d.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int32_t kObjects = 2000;

void MakeState(float area, bool moving) {
    StartRun();
    StartWorld();
    Program.ScreenWidth = kScreenW;
    Program.ScreenHeight = kScreenH;
    Program.FlipSync = 0;
    World.MultitaskDelay = 0;
    World.LastTypeIndex = 2;  // no no-data banner
    View.Paused = 1;          // the overlay alone, no simulation
    World.MATRIXSIZE = 256;
    World.AreaWidth = area;
    World.AreaHeight = area;
    View.AreaX = 3;
    View.AreaY = 5;
    World.ANIMSYSTEM = "ANIM\\";
    World.SOUNDPATH = "SOUND\\";
    for (int i = 0; i < GridCells; ++i) {
        for (int j = 0; j < GridCells; ++j) {
            GridCell& c = World.Grid[static_cast<size_t>(i)][static_cast<size_t>(j)];
            c.CellX = static_cast<float>(i) * area;
            c.CellY = static_cast<float>(j) * area;
            c.Occupant = static_cast<int8_t>((i * 7 + j * 3) % 11 == 0);
        }
    }
    World.Objects.assign(kObjects, WorldObject{});
    Level.LastObjectIndex = kObjects - 1;
    PfRandomSeed(1);
    for (int32_t i = 0; i < kObjects; ++i) {
        WorldObject& o = World.Objects[static_cast<size_t>(i)];
        o.MapX = static_cast<float>(PfRandom(kScreenW - 1));
        o.MapY = static_cast<float>(PfRandom(kScreenH - 1));
        o.worldFTileVELO = moving ? 1.5f : 0.0f;
        o.IsActive = 1;
        o.IsInScreen = 1;
        o.worldFTileLifeTime = PfRandom(500);
        o.worldFTileIDString = "LIGHTBLUE";
        o.animContainer = "BLUE";
        o.ObjectFile = "LIGHTBLUE.png";
        o.worldFTileSoundFile = "buzz";
        o.AnimFrame = i % 7;
    }
}

// Args: AppMode (0 off, 1 on), area size in pixels, moving (1: every object gets its
// block and label; 0: static objects, labels only).
void BM_OverlayFrame(benchmark::State& state) {
    if (!OpenBenchScreen(kScreenW, kScreenH)) {
        state.SkipWithError("no screen (run with SDL_VIDEODRIVER=offscreen)");
        return;
    }
    MakeState(static_cast<float>(state.range(1)), state.range(2) != 0);
    View.AppMode = static_cast<int32_t>(state.range(0));
    for (int warm = 0; warm < 3; ++warm) RunFrameNode();
    for (auto _ : state) RunFrameNode();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OverlayFrame)
    ->Args({0, 32, 1})
    ->Args({1, 32, 0})
    ->Args({1, 32, 1})
    ->Args({0, 4, 1})
    ->Args({1, 4, 0})
    ->Args({1, 4, 1})
    ->ArgNames({"appmode", "area", "moving"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
