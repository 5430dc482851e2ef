// One frame's simulation pass (UpdateObject for every index) over collidable movers
// spread across a 4,000 x 4,000 world that is all on the screen, with the plain scan of
// the collision list and with the broad phase; and, for comparison, the same pass with
// nobody running the collision pass, which is what the pass costs without collisions.
//
// Arguments: movers, broad phase (0 plain scan, 1 broad phase).
// Run under SDL_VIDEODRIVER=offscreen.
#include "broad_phase.h"
#include "pf_system.h"
#include "state.h"
#include "update.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr float WorldSize = 4000.0f;

struct Start {
    float x, y, h, v;
};

// LIGHTBLUE creatures, 16 x 16, heading diagonally or along one axis at 0.5 to 2 pixels
// per frame; every one of them is listed and runs the collision pass.
std::vector<Start> BuildMovers(int32_t count) {
    StartRun();
    StartWorld();
    World.Objects.assign(static_cast<size_t>(count), WorldObject{});
    World.Snapshots.assign(static_cast<size_t>(count), ObjectSnapshot{});
    World.CollisionList.assign(static_cast<size_t>(count), 0);
    Program.ScreenWidth = Program.ScreenHeight = WorldSize;
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> position(0.0f, WorldSize - 16.0f);
    std::uniform_real_distribution<float> speed(0.5f, 2.0f);
    std::uniform_int_distribution<int> heading(-1, 1);
    std::vector<Start> start;
    for (int32_t i = 0; i < count; ++i) {
        WorldObject& o = World.Objects[static_cast<size_t>(i)];
        o.worldFTileIDString = "LIGHTBLUE";
        o.MapX = position(rng);
        o.MapY = position(rng);
        o.Width = o.Height = 16.0f;
        o.IsActive = 1;
        o.CanMoveH = o.CanMoveV = 1;
        o.worldFTileMoveH = static_cast<float>(heading(rng));
        o.worldFTileMoveV = o.worldFTileMoveH == 0.0f ? 1.0f : static_cast<float>(heading(rng));
        o.VeloX = speed(rng);
        o.VeloY = speed(rng);
        o.worldFTileVELO = 1.0f;
        o.worldFTileCollision = 1;
        o.IsInScreen = 1;
        World.CollisionList[static_cast<size_t>(i)] = i;
        start.push_back({o.MapX, o.MapY, o.worldFTileMoveH, o.worldFTileMoveV});
    }
    Level.LastObjectIndex = count - 1;
    Level.CollisionCount = count;
    Level.LastCollisionIndex = count - 1;
    return start;
}

// A pass over the movers, frame after frame, with the end of each frame outside the time.
void RunPasses(benchmark::State& state, int32_t movers, const std::vector<Start>& start) {
    PfRandomSeed(1);
    int64_t frames = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < movers; ++i) UpdateObject(i);

        // The end of the frame frees the axes; every few hundred frames the world goes
        // back to its start so the crowd keeps its spread.
        state.PauseTiming();
        for (WorldObject& o : World.Objects) o.CanMoveH = o.CanMoveV = 1;
        if (++frames % 256 == 0) {
            for (int32_t i = 0; i < movers; ++i) {
                WorldObject& o = World.Objects[static_cast<size_t>(i)];
                const Start& s = start[static_cast<size_t>(i)];
                o.MapX = s.x;
                o.MapY = s.y;
                o.worldFTileMoveH = s.h;
                o.worldFTileMoveV = s.v;
            }
        }
        state.ResumeTiming();
    }
}

void BM_UpdatePass(benchmark::State& state) {
    const int32_t movers = static_cast<int32_t>(state.range(0));
    UseBroadPhase = static_cast<int8_t>(state.range(1));
    const std::vector<Start> start = BuildMovers(movers);
    RunPasses(state, movers, start);
    UseBroadPhase = 1;
}

// The same movers with no collision pass at all: movement, random turns and the rest of
// the update only.
void BM_UpdatePassWithoutCollisions(benchmark::State& state) {
    const int32_t movers = static_cast<int32_t>(state.range(0));
    UseBroadPhase = 0;
    const std::vector<Start> start = BuildMovers(movers);
    for (WorldObject& o : World.Objects) o.worldFTileVELO = 0.0f;
    RunPasses(state, movers, start);
    UseBroadPhase = 1;
}

BENCHMARK(BM_UpdatePass)
    ->ArgNames({"movers", "broad"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_UpdatePassWithoutCollisions)
    ->ArgNames({"movers"})
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
