// The screen on SDL2: the full screen is a window with an OpenGL renderer. While the
// picture is kept (as when the screen opens) everything is drawn into a render-target
// texture, the back buffer, that each flip copies to the window, so the picture stays
// from frame to frame. When the engine says nothing of the last picture is needed, and
// every sprite would come out the same there, drawing goes straight into the window and
// each flip waits for the frame before it to be drawn. Also here: starting and stopping
// the graphics services, the desktop and window size, the hand-over to the 2D part, and
// reading back or saving as PNG the picture drawn so far.
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_testhooks.h"
#include "sdl/pf_graphics_sdl.h"
#include "sdl/pf_sdl_internal.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace sdlgfx;

namespace sdlgfx {

ScreenState g_Screen = {nullptr, nullptr, nullptr, 0, 0, -1, true};

}  // namespace sdlgfx

namespace {

struct DisplayState {
    bool videoStarted;
    int32_t overrideWidth;
    int32_t overrideHeight;
    int32_t windowWidth;  // both above 0: a window of this size instead of the full screen
    int32_t windowHeight;
};

DisplayState g_Display = {false, 0, 0, 0, 0};
void (*g_PresentHook)() = nullptr;

// A frame drawn straight into the window is only queued for the rasteriser when its flip
// returns. With no vertical blank to wait for (the offscreen driver, a display without
// sync) a program that prepares frames faster than they are drawn would queue them, and
// their memory, without end. So each such flip waits until the frame before it is drawn:
// one frame is rasterised while the next is prepared, never more.
struct FrameFences {
    bool looked = false;  // for the functions, once per screen
    PFNGLFENCESYNCPROC fence = nullptr;
    PFNGLCLIENTWAITSYNCPROC wait = nullptr;
    PFNGLDELETESYNCPROC remove = nullptr;
    GLsync last = nullptr;  // the previous frame's
};
FrameFences g_Fences;

void WaitForFrameBefore() {
    FrameFences& f = g_Fences;
    if (!f.looked) {
        f.looked = true;
        SDL_RendererInfo info;
        // Only SDL's OpenGL renderer has a context of ours to ask.
        if (SDL_GetRendererInfo(g_Screen.renderer, &info) == 0 && std::strcmp(info.name, "opengl") == 0) {
            f.fence = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
            f.wait = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
            f.remove = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
        }
    }
    if (!f.fence || !f.wait || !f.remove) return;
    GLsync now = f.fence(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (f.last) {
        constexpr GLuint64 kOneSecond = 1000000000u;
        f.wait(f.last, GL_SYNC_FLUSH_COMMANDS_BIT, kOneSecond);
        f.remove(f.last);
    }
    f.last = now;
}

#ifdef __EMSCRIPTEN__
// A page draws its canvas only once its code hands control back to the browser: each
// picture then waits for the display's next frame, which is a page's vsync. The page
// counts the pictures, so that it (and a test) can see the world running.
// clang-format off
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
    Module.tessaraFrames = (Module.tessaraFrames || 0) + 1;
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});
// clang-format on
#endif

void ForgetFrameFences() {
    if (g_Fences.last && g_Fences.remove && g_Screen.renderer) g_Fences.remove(g_Fences.last);
    g_Fences = FrameFences{};
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
    SDL_Renderer* r = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (r) return r;
    // Any renderer that can draw into a texture will do, accelerated or not.
    const int n = SDL_GetNumRenderDrivers();
    for (int i = 0; i < n && !r; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) continue;
        r = SDL_CreateRenderer(window, i, SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
        if (!r) r = SDL_CreateRenderer(window, i, SDL_RENDERER_TARGETTEXTURE);
    }
    return r;
}

SDL_Window* OpenSdlWindow(const std::string& title, int32_t width, int32_t height, Uint32 extraFlags) {
    const bool headless = g_Display.overrideWidth > 0 && g_Display.overrideHeight > 0;
    const bool windowed = !headless && g_Display.windowWidth > 0 && g_Display.windowHeight > 0;
    // A headless run gets a window of the desktop size it pretends to have, a windowed
    // run a window of its own size; a real run covers the desktop in its own mode.
    if (windowed) {
        return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, g_Display.windowWidth,
                                g_Display.windowHeight, extraFlags);
    }
    const int w = headless ? g_Display.overrideWidth : width;
    const int h = headless ? g_Display.overrideHeight : height;
#ifdef __EMSCRIPTEN__
    // A page's full screen needs a click on its button; the world fills the canvas.
    const Uint32 flags = extraFlags;
#else
    const Uint32 flags = extraFlags | (headless ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
#endif
    return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags);
}

// Part of the rectangle (x, y, w, h) that lies on the back buffer; false when none.
bool ClipToScreen(int64_t x, int64_t y, int64_t w, int64_t h, SDL_Rect& out) {
    const int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int64_t x1 = std::min<int64_t>(x + w, g_Screen.width), y1 = std::min<int64_t>(y + h, g_Screen.height);
    if (x1 <= x0 || y1 <= y0) return false;
    out = SDL_Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

}  // namespace

namespace sdlgfx {

bool StartVideo() {
    if (!g_Display.videoStarted) {
        if (!PfSdlStartVideo()) return false;
        g_Display.videoStarted = true;
    }
    return true;
}

bool ReadBackBuffer(int32_t x, int32_t y, int32_t w, int32_t h, void* pixels, int pitch) {
    SDL_Rect r;
    if (!ClipToScreen(x, y, w, h, r)) return true;
    uint8_t* dst =
        static_cast<uint8_t*>(pixels) + static_cast<size_t>(r.y - y) * pitch + static_cast<size_t>(r.x - x) * 4;
    return SDL_RenderReadPixels(g_Screen.renderer, &r, SDL_PIXELFORMAT_ARGB8888, dst, pitch) == 0;
}

void MoveDrawingToBackBuffer() {
    PfSdlFlush2D();
    std::vector<uint32_t> drawn(static_cast<size_t>(g_Screen.width) * static_cast<size_t>(g_Screen.height));
    if (SDL_RenderReadPixels(g_Screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, drawn.data(), g_Screen.width * 4) ==
        0)
        SDL_UpdateTexture(g_Screen.backBuffer, nullptr, drawn.data(), g_Screen.width * 4);
    SDL_SetRenderTarget(g_Screen.renderer, g_Screen.backBuffer);
    g_Screen.kept = true;
}

}  // namespace sdlgfx

// ---- shared with the 2D part and the tests ------------------------------------------

static void (*g_Flush2D)() = nullptr;
static void (*g_Release2D)() = nullptr;

void PfSdlSet2DHandlers(void (*flush)(), void (*release)()) {
    g_Flush2D = flush;
    g_Release2D = release;
}

void PfSdlFlush2D() {
    if (g_Flush2D) g_Flush2D();
}

void PfSdlRelease2D() {
    if (g_Release2D) g_Release2D();
}

SDL_Renderer* PfSdlRenderer() { return g_Screen.renderer; }

SDL_Window* PfSdlWindow() { return g_Screen.window; }

int32_t PfSdlScreenWidth() { return g_Screen.width; }

int32_t PfSdlScreenHeight() { return g_Screen.height; }

// ---- services -----------------------------------------------------------------------

int32_t PfSpritesStart() {
    if (!StartVideo()) return 0;
    StartImageDecoders();
    return 1;
}

void PfSpritesShutdown() {
    PfCloseScreen();
    PfSdlRelease2D();
    StopImages();
    if (g_Display.videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        g_Display.videoStarted = false;
    }
}

void PfDesktopQuery(int32_t* width, int32_t* height, int32_t* depth) {
    int32_t w = 0, h = 0, d = 0;
    SDL_DisplayMode mode;
    if (StartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        w = mode.w;
        h = mode.h;
        d = static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
        // Desktops of 24-bit colour keep their pixels in 32 bits and call it that.
        if (d == 24 || d == 0) d = 32;
    }
#ifdef __EMSCRIPTEN__
    // A page's screen is its canvas, which the page sizes to its window at the display's
    // pixel ratio; the browser's own screen size says nothing of that.
    int canvasWidth = 0, canvasHeight = 0;
    if (emscripten_get_canvas_element_size("#canvas", &canvasWidth, &canvasHeight) == EMSCRIPTEN_RESULT_SUCCESS &&
        canvasWidth > 0 && canvasHeight > 0) {
        w = canvasWidth;
        h = canvasHeight;
        if (d == 0) d = 32;
    }
#endif
    if (g_Display.overrideWidth > 0 && g_Display.overrideHeight > 0) {
        w = g_Display.overrideWidth;
        h = g_Display.overrideHeight;
        if (d == 0) d = 32;
    } else if (g_Display.windowWidth > 0 && g_Display.windowHeight > 0 && w > 0) {
        // The world scales to the window as to a screen of that size.
        w = g_Display.windowWidth;
        h = g_Display.windowHeight;
    }
    if (width) *width = w;
    if (height) *height = h;
    if (depth) *depth = d;
}

void PfSetDesktopOverride(int32_t width, int32_t height) {
    if (width > 0 && height > 0) {
        g_Display.overrideWidth = width;
        g_Display.overrideHeight = height;
    } else {
        g_Display.overrideWidth = 0;
        g_Display.overrideHeight = 0;
    }
}

void PfSetWindowMode(int32_t width, int32_t height) {
    const bool on = width > 0 && height > 0;
    g_Display.windowWidth = on ? width : 0;
    g_Display.windowHeight = on ? height : 0;
}

// ---- opening and closing ------------------------------------------------------------

int32_t PfOpenScreen(int32_t width, int32_t height, int32_t /*depth*/, const std::string& title) {
    if (ScreenOpen()) PfCloseScreen();
    if (width <= 0 || height <= 0 || width > kSideWithoutScreen || height > kSideWithoutScreen) return 0;
    if (!StartVideo()) return 0;
    StartImageDecoders();

    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* window = OpenSdlWindow(title, width, height, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? CreateRenderer(window) : nullptr;
    if (window && !renderer) {
        // Without OpenGL, a plain window may still take another renderer.
        SDL_DestroyWindow(window);
        window = OpenSdlWindow(title, width, height, 0);
        renderer = window ? CreateRenderer(window) : nullptr;
    }
    if (!renderer) {
        if (window) SDL_DestroyWindow(window);
        return 0;
    }
    SDL_Texture* back = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!back || SDL_SetRenderTarget(renderer, back) != 0) {
        if (back) SDL_DestroyTexture(back);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        return 0;
    }
    SDL_SetTextureBlendMode(back, SDL_BLENDMODE_NONE);
    g_Screen = ScreenState{window, renderer, back, width, height, 1, true};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // The engine draws its own mouse dot.
    SDL_ShowCursor(SDL_DISABLE);
    return 1;
}

void PfCloseScreen() {
    if (!ScreenOpen()) return;
    // If SDL has already been shut down it took the window, the renderer and its
    // textures with it; only our records of them are left to drop.
    const bool videoAlive = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!videoAlive) {
        ForgetTextures();
        g_Screen.renderer = nullptr;
    }
    PfSdlRelease2D();
    // Textures belong to the renderer, so the sprites that draw with them go too.
    DestroyAllSprites();
    if (videoAlive) {
        ForgetFrameFences();
        SDL_SetRenderTarget(g_Screen.renderer, nullptr);
        SDL_DestroyTexture(g_Screen.backBuffer);
        SDL_DestroyRenderer(g_Screen.renderer);
        SDL_DestroyWindow(g_Screen.window);
    }
    g_Fences = FrameFences{};
    g_Screen = ScreenState{nullptr, nullptr, nullptr, 0, 0, -1, true};
}

int32_t PfScreenIsOpen() { return ScreenOpen() ? 1 : 0; }

// ---- one frame ----------------------------------------------------------------------

void PfBeginScene() { SetBlendFactors(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA); }

void PfEndScene() { PfSdlFlush2D(); }

void PfClear(int32_t r, int32_t g, int32_t b) {
    if (!ScreenOpen()) return;
    PfSdlFlush2D();
    SDL_SetRenderDrawColor(g_Screen.renderer, Channel(r), Channel(g), Channel(b), 255);
    SDL_RenderClear(g_Screen.renderer);
}

void PfFlip(int32_t sync) {
    if (!ScreenOpen()) return;
    PfSdlFlush2D();
    const int32_t wanted = (sync == 1) ? 1 : 0;
    if (wanted != g_Screen.vsync) {
        SDL_RenderSetVSync(g_Screen.renderer, wanted);
        g_Screen.vsync = wanted;
    }
    if (g_PresentHook) g_PresentHook();
    if (!g_Screen.kept) {
        SDL_RenderPresent(g_Screen.renderer);
        WaitForFrameBefore();
    } else {
        SDL_SetRenderTarget(g_Screen.renderer, nullptr);
        SDL_RenderCopy(g_Screen.renderer, g_Screen.backBuffer, nullptr, nullptr);
        SDL_RenderPresent(g_Screen.renderer);
        SDL_SetRenderTarget(g_Screen.renderer, g_Screen.backBuffer);
    }
#ifdef __EMSCRIPTEN__
    WaitForAnimationFrame();
#endif
}

void PfSetPictureKept(int32_t kept) {
    if (!ScreenOpen()) return;
    // Straight into the window only while every sprite draws there exactly as it would
    // in the back buffer, so that both look the same to the last pixel.
    const bool wanted = kept != 0 || g_SpritesMeetingTies > 0;
    if (wanted == g_Screen.kept) return;
    PfSdlFlush2D();
    g_Screen.kept = wanted;
    SDL_SetRenderTarget(g_Screen.renderer, g_Screen.kept ? g_Screen.backBuffer : nullptr);
}

void PfSetPresentHook(void (*hook)()) { g_PresentHook = hook; }

// ---- read-back ----------------------------------------------------------------------

bool PfReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint32_t>& out) {
    out.clear();
    if (!ScreenOpen() || width <= 0 || height <= 0) return false;
    if (LargerThanAllowed(width, height)) return false;
    PfSdlFlush2D();
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    return ReadBackBuffer(x, y, width, height, out.data(), width * 4);
}

namespace {

// The encoded PNG is gathered in memory, so that it reaches its file in one piece.
size_t AppendToString(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
}
size_t ReadNothing(SDL_RWops*, void*, size_t, size_t) { return 0; }
Sint64 NoSize(SDL_RWops*) { return -1; }
Sint64 NoSeek(SDL_RWops*, Sint64, int) { return -1; }
int FreeOnly(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool EncodePng(SDL_Surface* surface, std::string& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->size = NoSize;
    rw->seek = NoSeek;
    rw->read = ReadNothing;
    rw->write = AppendToString;
    rw->close = FreeOnly;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    return IMG_SavePNG_RW(surface, rw, 1) == 0;
}

}  // namespace

bool PfSaveScreenPng(const std::string& path) {
    if (!ScreenOpen()) return false;
    PfSdlFlush2D();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, g_Screen.width, g_Screen.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    std::string bytes;
    bool ok = SDL_RenderReadPixels(g_Screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (ok) ok = EncodePng(s, bytes);
    SDL_FreeSurface(s);
    // Written beside its name and renamed into place: whoever watches the folder (an
    // author's viewer, a script) never reads a picture that is only half there.
    return ok && PfReplaceFile(path, bytes, std::string()).empty();
}
