// Frames per second of the whole frame node (world frame with the update pass, the
// output stage and the flip) for 1,000, 5,000 and 20,000 objects on the screen:
// 10 object types, 32 x 32 sprites with an alpha channel, ordinary blending, objects
// of one type next to each other in the table so that their draws share a texture
// and batch. The flip does not wait for the vertical blank (FlipSync 0) and the frame
// delay is 0, so the figure is the engine's own speed.
//
// Run under SDL_VIDEODRIVER=offscreen. For comparison, SDL's own sprite test at the
// same size and count (it prints its frames per second every 5 seconds):
//   SDL_VIDEODRIVER=offscreen timeout -s INT 21 /usr/libexec/installed-tests/SDL2/testsprite2
//     --renderer opengl --geometry 1024x768 N /usr/libexec/installed-tests/SDL2/icon.bmp
// (one command line). Under the offscreen driver a plain window's present does not
// wait for the software rasteriser, so that figure counts frames queued, not drawn. The
// engine's flip lets one frame be drawn while the next is prepared and no more.
// BM_PlainSdl below draws the same sprites with plain SDL three ways (queued only,
// finished with glFinish, and with one frame in flight like the engine) to tell them
// apart on the same machine; the last is the engine's fair peer.
#include "frame.h"
#include "headless.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"
#include "test_support.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kTypes = 10;
constexpr int kSide = 32;

// One 32 x 32 image per type: a disc of the type's colour with soft edges, so that
// blending has real work to do.
std::vector<std::string> TypeImages(const TempDir& dir) {
    std::vector<std::string> paths;
    for (int t = 0; t < kTypes; ++t) {
        paths.push_back(dir.path() + "type" + std::to_string(t) + ".png");
        SaveImage(paths.back(), kSide, kSide, [t](int x, int y) {
            const int dx = x - kSide / 2, dy = y - kSide / 2;
            const int d2 = dx * dx + dy * dy;
            const uint32_t a = d2 < 196 ? 255u : (d2 < 256 ? 128u : 0u);
            const uint32_t r = uint32_t(40 + t * 20), g = uint32_t(250 - t * 20), b = uint32_t(x * 8);
            return a << 24 | r << 16 | g << 8 | b;
        });
    }
    return paths;
}

// count objects, all on the screen, in type order; each has its own sprite made from
// its type's image file, as level loading makes them.
void MakeWorld(int32_t count, const std::vector<std::string>& images) {
    StartRun();
    StartWorld();
    Program.ScreenWidth = kScreenW;
    Program.ScreenHeight = kScreenH;
    Program.FlipSync = 0;
    World.MultitaskDelay = 0;
    World.LastTypeIndex = kTypes;  // no no-data banner
    World.Objects.assign(static_cast<size_t>(count), WorldObject{});
    Level.LastObjectIndex = count - 1;
    PfRandomSeed(1);
    for (int32_t i = 0; i < count; ++i) {
        WorldObject& o = World.Objects[static_cast<size_t>(i)];
        const int type = static_cast<int>(static_cast<int64_t>(i) * kTypes / count);
        o.CurrentSprite = PfSpriteCreate(PfImageLoad(images[static_cast<size_t>(type)]));
        PfSpriteZoom(o.CurrentSprite, kSide, kSide);
        o.Width = kSide;
        o.Height = kSide;
        o.MapX = static_cast<float>(PfRandom(kScreenW - kSide - 1));
        o.MapY = static_cast<float>(PfRandom(kScreenH - kSide - 1));
        o.IsActive = 1;
        o.worldFTileTransparency = 255;
        o.TransparencyStart = 255;
    }
}

void ReleaseWorld() {
    for (WorldObject& o : World.Objects) {
        PfSpriteFree(o.CurrentSprite);
        o.CurrentSprite = 0;
    }
}

void BM_WorldFrame(benchmark::State& state) {
    if (!OpenBenchScreen(kScreenW, kScreenH)) {
        state.SkipWithError("no screen (run with SDL_VIDEODRIVER=offscreen)");
        return;
    }
    TempDir dir;
    const std::vector<std::string> images = TypeImages(dir);
    const int32_t count = static_cast<int32_t>(state.range(0));
    MakeWorld(count, images);
    for (int warm = 0; warm < 5; ++warm) RunFrameNode();

    int32_t drawn = 0;
    for (auto _ : state) RunFrameNode();
    for (int32_t i = 0; i < count; ++i) drawn += World.Objects[static_cast<size_t>(i)].IsInScreen == 1;

    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["on_screen"] = drawn;
    ReleaseWorld();
}
// The same sprites drawn by plain SDL into a window of the same size, one texture per
// type, SDL_RenderCopy in type order. Argument 2: 0 = present only (as testsprite2; under
// the offscreen driver this counts frames queued, not drawn, and the queue grows without
// end), 1 = glFinish before the present, so the frame is really drawn, 2 = pipelined with
// one frame in flight: each present waits until the frame before it is drawn, as the
// engine's flip does.
void BM_PlainSdl(benchmark::State& state) {
    if (!OpenBenchScreen(kScreenW, kScreenH)) {
        state.SkipWithError("no screen (run with SDL_VIDEODRIVER=offscreen)");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("plain", 0, 0, kScreenW, kScreenH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    using FinishFn = void (*)();
    const auto finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
    const auto fence = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
    const auto wait = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
    const auto remove = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
    if (!renderer || !finish || !fence || !wait || !remove) {
        state.SkipWithError("no OpenGL renderer");
        if (window) SDL_DestroyWindow(window);
        return;
    }
    TempDir dir;
    std::vector<SDL_Texture*> textures;
    for (const std::string& path : TypeImages(dir)) {
        SDL_Surface* s = IMG_Load(path.c_str());
        textures.push_back(SDL_CreateTextureFromSurface(renderer, s));
        SDL_SetTextureBlendMode(textures.back(), SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
    }
    const int32_t count = static_cast<int32_t>(state.range(0));
    const bool finished = state.range(1) == 1;
    const bool oneInFlight = state.range(1) == 2;
    GLsync last = nullptr;
    std::vector<SDL_Rect> places(static_cast<size_t>(count));
    PfRandomSeed(1);
    for (SDL_Rect& r : places) r = {PfRandom(kScreenW - kSide - 1), PfRandom(kScreenH - kSide - 1), kSide, kSide};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 1, 1, 1, 255);
        SDL_RenderClear(renderer);
        for (int32_t i = 0; i < count; ++i)
            SDL_RenderCopy(renderer, textures[static_cast<size_t>(static_cast<int64_t>(i) * kTypes / count)], nullptr,
                           &places[static_cast<size_t>(i)]);
        if (finished) {
            SDL_RenderFlush(renderer);
            finish();
        }
        SDL_RenderPresent(renderer);
        if (oneInFlight) {
            GLsync now = fence(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            if (last) {
                wait(last, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
                remove(last);
            }
            last = now;
        }
    }
    if (last) remove(last);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

BENCHMARK(BM_WorldFrame)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PlainSdl)
    ->ArgsProduct({{1000, 5000, 20000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
