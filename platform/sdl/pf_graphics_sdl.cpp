// Screen, images and 3D sprites on SDL2: the full screen is a window with an OpenGL
// renderer, and everything is drawn into a render-target texture (the back buffer)
// that a flip copies to the window. The back buffer therefore keeps its contents
// from frame to frame, as the engine expects, and can be read back at any time.
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_image_header.h"
#include "pf_system.h"
#include "pf_testhooks.h"
#include "sdl/pf_sdl_internal.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Decoded pixels, shared by every image loaded from the same file. Screen copies
// get a private block (empty path). id is never reused, so textures made from a
// block that is gone can never be mistaken for those of a new one.
struct PixelBlock {
    SDL_Surface* surface;  // ARGB8888; null marks a free slot
    int32_t refs;
    std::string path;
    uint64_t id;
};

// A texture made from a pixel block with or without a transparent colour. Sprites
// made from the same pixels and the same colour share it, so their draws batch.
struct TextureEntry {
    SDL_Texture* texture;  // null marks a free slot
    int32_t refs;
    uint64_t blockId;
    int64_t key;  // 0xRRGGBB, or -1 for none
    SDL_ScaleMode scale;
    SDL_BlendMode blend;
    bool blendSet;
};

struct ImageRecord {
    int32_t block;
    int64_t key;  // transparent colour 0xRRGGBB, or -1 for none
};

struct SpriteRecord {
    int32_t image;
    int32_t texture;  // index into g_Textures
    int32_t width;
    int32_t height;
    double angle;      // degrees, accumulated by turns
    float corners[8];  // x, y of top-left, top-right, bottom-right, bottom-left
    int32_t imageWidth;
    int32_t imageHeight;
    bool meetsTies;  // see MeetsTies
};

struct ScreenState {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* backBuffer;
    int32_t width;
    int32_t height;
    int32_t vsync;  // what the renderer was last set to
    // Drawing goes into backBuffer, copied to the window by each flip; otherwise
    // straight into the window. A render target that the flip must sample makes the
    // main thread wait for the rasteriser to finish every frame.
    bool kept;
};

struct GraphicsState {
    bool videoStarted;
    bool imageStarted;
    int32_t overrideWidth;
    int32_t overrideHeight;
    int32_t windowWidth;  // both above 0: a window of this size instead of the full screen
    int32_t windowHeight;
    SDL_BlendFactor blendSource;
    SDL_BlendFactor blendDestination;
    SDL_BlendMode blendMode;
    SDL_ScaleMode filtering;
    int32_t nextImage;
    int32_t nextSprite;
    uint64_t nextBlockId;
};

ScreenState g_Screen = {nullptr, nullptr, nullptr, 0, 0, -1, true};
void (*g_PresentHook)() = nullptr;
SDL_BlendMode ComposeBlend(SDL_BlendFactor source, SDL_BlendFactor destination);
GraphicsState g_Gfx = {false,
                       false,
                       0,
                       0,
                       0,
                       0,
                       SDL_BLENDFACTOR_SRC_ALPHA,
                       SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                       ComposeBlend(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA),
                       SDL_ScaleModeNearest,
                       0,
                       0,
                       1};

std::vector<PixelBlock> g_Blocks;
std::unordered_map<std::string, int32_t> g_BlockByPath;
std::vector<TextureEntry> g_Textures;
std::map<std::pair<uint64_t, int64_t>, int32_t> g_TextureByKey;
std::unordered_map<int32_t, ImageRecord> g_Images;
std::unordered_map<int32_t, SpriteRecord> g_Sprites;

// Before a screen is open no renderer can be asked for its largest texture; this is
// the side every OpenGL renderer this engine meets takes.
constexpr int64_t kSideWithoutScreen = 16384;

bool StartVideo() {
    if (!g_Gfx.videoStarted) {
        if (!PfSdlStartVideo()) return false;
        g_Gfx.videoStarted = true;
    }
    return true;
}

void StartImageDecoders() {
    if (g_Gfx.imageStarted) return;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_TIF);
    g_Gfx.imageStarted = true;
}

// Colour values outside 0..255 are clamped.
Uint8 Channel(int32_t v) { return static_cast<Uint8>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

template <typename Map>
int32_t NewHandle(int32_t& counter, const Map& live) {
    for (;;) {
        counter = (counter == INT32_MAX) ? 1 : counter + 1;
        if (live.find(counter) == live.end()) return counter;
    }
}

// Every colour blend leaves the destination alpha as it is, so the back buffer
// stays opaque (alpha 255) and destination-alpha factors read it as 1.
SDL_BlendMode ComposeBlend(SDL_BlendFactor source, SDL_BlendFactor destination) {
    return SDL_ComposeCustomBlendMode(source, destination, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

SDL_BlendFactor FactorFromD3D(int32_t v) {
    switch (v) {
    case 1: return SDL_BLENDFACTOR_ZERO;
    case 2: return SDL_BLENDFACTOR_ONE;
    case 3: return SDL_BLENDFACTOR_SRC_COLOR;
    case 4: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case 5: return SDL_BLENDFACTOR_SRC_ALPHA;
    case 6: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case 7: return SDL_BLENDFACTOR_DST_ALPHA;
    case 8: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    case 9: return SDL_BLENDFACTOR_DST_COLOR;
    case 10: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    // Saturated source alpha is min(As, 1 - Ad); the destination alpha is always
    // 1, so it is always zero.
    default: return SDL_BLENDFACTOR_ZERO;
    }
}

void SetBlendFactors(SDL_BlendFactor source, SDL_BlendFactor destination) {
    g_Gfx.blendSource = source;
    g_Gfx.blendDestination = destination;
    g_Gfx.blendMode = ComposeBlend(source, destination);
}

// ---- decoding -----------------------------------------------------------------

// TGA files carry no signature and SDL_image's TGA reader takes whatever a short
// file gives. Reads are routed through this wrapper, which notes when the decoder
// asked for more bytes than were left, so that a truncated file is refused.
struct ShortReadWatch {
    SDL_RWops* inner;
    bool* shortRead;
};

Sint64 WatchSize(SDL_RWops* rw) { return SDL_RWsize(static_cast<ShortReadWatch*>(rw->hidden.unknown.data1)->inner); }

Sint64 WatchSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    return SDL_RWseek(static_cast<ShortReadWatch*>(rw->hidden.unknown.data1)->inner, offset, whence);
}

size_t WatchRead(SDL_RWops* rw, void* ptr, size_t size, size_t count) {
    auto* w = static_cast<ShortReadWatch*>(rw->hidden.unknown.data1);
    const size_t got = SDL_RWread(w->inner, ptr, size, count);
    if (got < count) *w->shortRead = true;
    return got;
}

size_t WatchWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int WatchClose(SDL_RWops* rw) {
    auto* w = static_cast<ShortReadWatch*>(rw->hidden.unknown.data1);
    const int rc = SDL_RWclose(w->inner);
    delete w;
    SDL_FreeRW(rw);
    return rc;
}

std::string Extension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return path.substr(dot + 1);
}

// No texture could hold a larger image, so decoding one would only spend memory on a
// picture that can never be drawn; refused from the header, this also stops a file that
// claims an enormous size before the decoder asks for it. The total follows from the
// side: a square of the largest side.
bool LargerThanAllowed(int64_t width, int64_t height) {
    const int64_t side = PfLargestImageSide();
    return width > side || height > side;
}

void WarnTooLarge(const std::string& path, int64_t width, int64_t height) {
    PfWarn("IMAGE TOO LARGE:" + path + " is " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels; images may have at most " + std::to_string(PfLargestImageSide()) +
           " pixels per side (the largest texture the screen takes). Not loaded.");
}

// Decodes a file as SDL_image does by name and content, refusing TGA files that end
// early. Only a regular file opens, and a size above the limit is refused from the
// header, before the decoder asks for the memory the file claims.
SDL_Surface* DecodeFile(const std::string& path) {
    const std::string ext = Extension(path);
    const bool tga = SDL_strcasecmp(ext.c_str(), "tga") == 0;
    FILE* f = PfOpenRegularFile(path);
    if (!f) return nullptr;
    const PfImageHeader header = PfReadImageHeader(f, tga);
    if (LargerThanAllowed(header.width, header.height)) {
        std::fclose(f);
        WarnTooLarge(path, header.width, header.height);
        return nullptr;
    }
    SDL_RWops* file = SDL_RWFromFP(f, SDL_TRUE);
    if (!file) {
        std::fclose(f);
        return nullptr;
    }
    if (!tga) return IMG_LoadTyped_RW(file, 1, ext.c_str());
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_RWclose(file);
        return nullptr;
    }
    bool shortRead = false;
    rw->size = WatchSize;
    rw->seek = WatchSeek;
    rw->read = WatchRead;
    rw->write = WatchWrite;
    rw->close = WatchClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = new ShortReadWatch{file, &shortRead};
    SDL_Surface* s = IMG_LoadTGA_RW(rw);
    SDL_RWclose(rw);
    if (s && shortRead) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    if (s || shortRead) return s;
    // Not a TGA after all: a file of another kind under a .tga name still loads.
    f = PfOpenRegularFile(path);
    file = f ? SDL_RWFromFP(f, SDL_TRUE) : nullptr;
    if (!file) {
        if (f) std::fclose(f);
        return nullptr;
    }
    return IMG_LoadTyped_RW(file, 1, ext.c_str());
}

// The decoded pixels in the engine's ARGB layout, freeing the decoded surface. Another
// four-byte layout is rewritten in place a row at a time and its memory handed to the
// new surface, so that a large image is never held twice.
SDL_Surface* ToArgb(SDL_Surface* loaded) {
    const SDL_PixelFormat* f = loaded->format;
    const bool inPlace = f->BytesPerPixel == 4 && !f->palette && !SDL_HasColorKey(loaded) && !SDL_MUSTLOCK(loaded) &&
                         !(loaded->flags & SDL_PREALLOC);
    if (!inPlace) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        return argb;
    }
    const int w = loaded->w, h = loaded->h, pitch = loaded->pitch;
    auto* pixels = static_cast<Uint8*>(loaded->pixels);
    if (f->format != SDL_PIXELFORMAT_ARGB8888) {
        std::vector<Uint8> row(static_cast<size_t>(w) * 4);
        for (int y = 0; y < h; ++y) {
            Uint8* line = pixels + static_cast<ptrdiff_t>(y) * pitch;
            if (SDL_ConvertPixels(w, 1, f->format, line, pitch, SDL_PIXELFORMAT_ARGB8888, row.data(), w * 4) != 0) {
                SDL_FreeSurface(loaded);
                return nullptr;
            }
            std::memcpy(line, row.data(), row.size());
        }
    }
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!argb) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    // The pixels now belong to the new surface, freed as they were allocated.
    argb->flags = (argb->flags & ~static_cast<Uint32>(SDL_PREALLOC)) | (loaded->flags & SDL_SIMD_ALIGNED);
    loaded->flags |= SDL_PREALLOC;
    SDL_FreeSurface(loaded);
    return argb;
}

// ---- pixel blocks -------------------------------------------------------------

int32_t AddBlock(SDL_Surface* surface, const std::string& path) {
    int32_t slot = -1;
    for (size_t i = 0; i < g_Blocks.size(); ++i) {
        if (!g_Blocks[i].surface) {
            slot = static_cast<int32_t>(i);
            break;
        }
    }
    if (slot < 0) {
        slot = static_cast<int32_t>(g_Blocks.size());
        g_Blocks.push_back(PixelBlock{nullptr, 0, std::string(), 0});
    }
    g_Blocks[slot] = PixelBlock{surface, 1, path, g_Gfx.nextBlockId++};
    if (!path.empty()) g_BlockByPath[path] = slot;
    return slot;
}

void ReleaseBlock(int32_t slot) {
    if (slot < 0 || slot >= static_cast<int32_t>(g_Blocks.size())) return;
    PixelBlock& b = g_Blocks[slot];
    if (!b.surface) return;
    if (--b.refs > 0) return;
    if (!b.path.empty()) {
        auto it = g_BlockByPath.find(b.path);
        if (it != g_BlockByPath.end() && it->second == slot) g_BlockByPath.erase(it);
    }
    SDL_FreeSurface(b.surface);
    b = PixelBlock{nullptr, 0, std::string(), 0};
}

// ---- textures -----------------------------------------------------------------

// A texture of the block's pixels in which the transparent colour (if any) becomes
// fully transparent black: black, so that additive blends add nothing there either.
SDL_Texture* MakeTexture(const SDL_Surface* s, int64_t key) {
    SDL_Texture* t =
        SDL_CreateTexture(g_Screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
    if (!t) return nullptr;
    // Set the filter before the upload: the upload resets the renderer's record of
    // which texture is bound, which setting the filter disturbs.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    int rc;
    if (key < 0) {
        rc = SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch);
    } else {
        std::vector<uint32_t> px(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
        const uint32_t rgb = static_cast<uint32_t>(key);
        for (int y = 0; y < s->h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                                    static_cast<size_t>(y) * s->pitch);
            uint32_t* out = px.data() + static_cast<size_t>(y) * s->w;
            for (int x = 0; x < s->w; ++x) out[x] = ((row[x] & 0xFFFFFFu) == rgb) ? 0u : row[x];
        }
        rc = SDL_UpdateTexture(t, nullptr, px.data(), s->w * 4);
    }
    if (rc != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

// Index of the shared texture for (block, key), made on first use; -1 on failure.
int32_t AcquireTexture(int32_t block, int64_t key) {
    const PixelBlock& b = g_Blocks[block];
    const auto mapKey = std::make_pair(b.id, key);
    auto it = g_TextureByKey.find(mapKey);
    if (it != g_TextureByKey.end()) {
        ++g_Textures[it->second].refs;
        return it->second;
    }
    SDL_Texture* t = MakeTexture(b.surface, key);
    if (!t) return -1;
    int32_t slot = -1;
    for (size_t i = 0; i < g_Textures.size(); ++i) {
        if (!g_Textures[i].texture) {
            slot = static_cast<int32_t>(i);
            break;
        }
    }
    if (slot < 0) {
        slot = static_cast<int32_t>(g_Textures.size());
        g_Textures.push_back(TextureEntry{});
    }
    g_Textures[slot] = TextureEntry{t, 1, b.id, key, SDL_ScaleModeNearest, SDL_BLENDMODE_NONE, false};
    g_TextureByKey[mapKey] = slot;
    return slot;
}

void ReleaseTexture(int32_t slot) {
    if (slot < 0 || slot >= static_cast<int32_t>(g_Textures.size())) return;
    TextureEntry& e = g_Textures[slot];
    if (!e.texture) return;
    if (--e.refs > 0) return;
    g_TextureByKey.erase(std::make_pair(e.blockId, e.key));
    SDL_DestroyTexture(e.texture);
    e = TextureEntry{};
}

// Sprites whose draws could come out differently straight in the window (MeetsTies).
int32_t g_SpritesMeetingTies = 0;

void DestroyAllSprites() {
    g_Sprites.clear();
    g_SpritesMeetingTies = 0;
    for (auto& e : g_Textures) {
        if (e.texture) SDL_DestroyTexture(e.texture);
    }
    g_Textures.clear();
    g_TextureByKey.clear();
}

void DestroyAllImages() {
    g_Images.clear();
    for (auto& b : g_Blocks) {
        if (b.surface) SDL_FreeSurface(b.surface);
    }
    g_Blocks.clear();
    g_BlockByPath.clear();
}

// Whether scaling `texels` onto `pixels` samples some pixel centre exactly between two
// texels: (k + 1/2) * texels / pixels is a whole number for some k exactly when the
// reduced ratio's numerator is even.
bool ScalingMeetsTies(float texels, float pixels) {
    if (pixels != std::floor(pixels)) return true;
    auto t = static_cast<int64_t>(texels), p = static_cast<int64_t>(std::fabs(pixels));
    if (p == 0) return false;
    int64_t a = t, b = p;
    while (b != 0) a = std::exchange(b, a % b);
    return (t / a) % 2 == 0;
}

// Drawing straight into the window and drawing into the back-buffer texture rasterise
// upside down to each other, so they can differ only at exact ties: a pixel centre on
// an edge of the quad, or a sample exactly between two texels. A quad at a free angle
// practically never meets one; an upright one (or one a quarter turn from upright)
// meets them on whole rows and columns when an edge is off the pixel grid or the texture
// is scaled by a ratio with an even numerator.
bool MeetsTies(const SpriteRecord& s) {
    const float* c = s.corners;
    const bool upright = c[0] == c[6] && c[2] == c[4] && c[1] == c[3] && c[5] == c[7];
    const bool quarter = c[0] == c[2] && c[4] == c[6] && c[1] == c[7] && c[3] == c[5];
    if (!upright && !quarter) return false;
    for (size_t i = 0; i < 8; ++i)
        if (c[i] != std::floor(c[i])) return true;
    const float across = std::max(std::fabs(c[2] - c[0]), std::fabs(c[6] - c[0]));
    const float down = std::max(std::fabs(c[7] - c[1]), std::fabs(c[3] - c[1]));
    const auto w = static_cast<float>(s.imageWidth), h = static_cast<float>(s.imageHeight);
    return upright ? ScalingMeetsTies(w, across) || ScalingMeetsTies(h, down)
                   : ScalingMeetsTies(h, across) || ScalingMeetsTies(w, down);
}

// Keeps g_SpritesMeetingTies true after the sprite's corners changed.
void RecountTies(SpriteRecord& s) {
    const bool meets = MeetsTies(s);
    if (meets != s.meetsTies) g_SpritesMeetingTies += meets ? 1 : -1;
    s.meetsTies = meets;
}

void UprightCorners(SpriteRecord& s) {
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const float c[8] = {0, 0, w, 0, w, h, 0, h};
    std::memcpy(s.corners, c, sizeof c);
    RecountTies(s);
}

// ---- screen -------------------------------------------------------------------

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

SDL_Window* CreateWindow(const std::string& title, int32_t width, int32_t height, Uint32 extraFlags) {
    const bool headless = g_Gfx.overrideWidth > 0 && g_Gfx.overrideHeight > 0;
    const bool windowed = !headless && g_Gfx.windowWidth > 0 && g_Gfx.windowHeight > 0;
    // A headless run gets a window of the desktop size it pretends to have, a windowed
    // run a window of its own size; a real run covers the desktop in its own mode.
    if (windowed) {
        return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, g_Gfx.windowWidth,
                                g_Gfx.windowHeight, extraFlags);
    }
    const int w = headless ? g_Gfx.overrideWidth : width;
    const int h = headless ? g_Gfx.overrideHeight : height;
    const Uint32 flags = extraFlags | (headless ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags);
}

bool ScreenOpen() { return g_Screen.renderer != nullptr; }

// Part of the rectangle (x, y, w, h) that lies on the back buffer; false when none.
bool ClipToScreen(int64_t x, int64_t y, int64_t w, int64_t h, SDL_Rect& out) {
    const int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int64_t x1 = std::min<int64_t>(x + w, g_Screen.width), y1 = std::min<int64_t>(y + h, g_Screen.height);
    if (x1 <= x0 || y1 <= y0) return false;
    out = SDL_Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

// Reads the rectangle (x, y, w, h) into pixels (ARGB8888, pitch bytes per row); the
// parts off the screen are left as they are.
bool ReadBackBuffer(int32_t x, int32_t y, int32_t w, int32_t h, void* pixels, int pitch) {
    SDL_Rect r;
    if (!ClipToScreen(x, y, w, h, r)) return true;
    uint8_t* dst =
        static_cast<uint8_t*>(pixels) + static_cast<size_t>(r.y - y) * pitch + static_cast<size_t>(r.x - x) * 4;
    return SDL_RenderReadPixels(g_Screen.renderer, &r, SDL_PIXELFORMAT_ARGB8888, dst, pitch) == 0;
}

}  // namespace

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

SDL_Texture* PfSdlSpriteTexture(int32_t sprite) {
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end() || it->second.texture < 0) return nullptr;
    return g_Textures[it->second.texture].texture;
}

int32_t PfSdlLivePixelBlocks() {
    int32_t n = 0;
    for (const auto& b : g_Blocks) n += b.surface ? 1 : 0;
    return n;
}

int32_t PfSdlLiveImages() { return static_cast<int32_t>(g_Images.size()); }
int32_t PfSdlLiveSprites() { return static_cast<int32_t>(g_Sprites.size()); }

int32_t PfSdlLiveTextures() {
    int32_t n = 0;
    for (const auto& e : g_Textures) n += e.texture ? 1 : 0;
    return n;
}

// ---- services -----------------------------------------------------------------------

int32_t PfSpritesStart() {
    if (!StartVideo()) return 0;
    StartImageDecoders();
    return 1;
}

int32_t PfSprites3DStart() {
    SetBlendFactors(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA);
    g_Gfx.filtering = SDL_ScaleModeNearest;
    return StartVideo() ? 1 : 0;
}

void PfSprites3DShutdown() { DestroyAllSprites(); }

void PfSpritesShutdown() {
    PfCloseScreen();
    PfSdlRelease2D();
    DestroyAllImages();
    if (g_Gfx.imageStarted) {
        IMG_Quit();
        g_Gfx.imageStarted = false;
    }
    if (g_Gfx.videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        g_Gfx.videoStarted = false;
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
    if (g_Gfx.overrideWidth > 0 && g_Gfx.overrideHeight > 0) {
        w = g_Gfx.overrideWidth;
        h = g_Gfx.overrideHeight;
        if (d == 0) d = 32;
    } else if (g_Gfx.windowWidth > 0 && g_Gfx.windowHeight > 0 && w > 0) {
        // The world scales to the window as to a screen of that size.
        w = g_Gfx.windowWidth;
        h = g_Gfx.windowHeight;
    }
    if (width) *width = w;
    if (height) *height = h;
    if (depth) *depth = d;
}

void PfSetDesktopOverride(int32_t width, int32_t height) {
    if (width > 0 && height > 0) {
        g_Gfx.overrideWidth = width;
        g_Gfx.overrideHeight = height;
    } else {
        g_Gfx.overrideWidth = 0;
        g_Gfx.overrideHeight = 0;
    }
}

void PfSetWindowMode(int32_t width, int32_t height) {
    const bool on = width > 0 && height > 0;
    g_Gfx.windowWidth = on ? width : 0;
    g_Gfx.windowHeight = on ? height : 0;
}

int32_t PfOpenScreen(int32_t width, int32_t height, int32_t /*depth*/, const std::string& title) {
    if (ScreenOpen()) PfCloseScreen();
    if (width <= 0 || height <= 0 || width > kSideWithoutScreen || height > kSideWithoutScreen) return 0;
    if (!StartVideo()) return 0;
    StartImageDecoders();

    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* window = CreateWindow(title, width, height, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? CreateRenderer(window) : nullptr;
    if (window && !renderer) {
        // Without OpenGL, a plain window may still take another renderer.
        SDL_DestroyWindow(window);
        window = CreateWindow(title, width, height, 0);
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
        g_Textures.clear();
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
        return;
    }
    SDL_SetRenderTarget(g_Screen.renderer, nullptr);
    SDL_RenderCopy(g_Screen.renderer, g_Screen.backBuffer, nullptr, nullptr);
    SDL_RenderPresent(g_Screen.renderer);
    SDL_SetRenderTarget(g_Screen.renderer, g_Screen.backBuffer);
}

// Drawing goes on in the back buffer from here, which first takes what the window holds
// so far in this frame.
void MoveDrawingToBackBuffer() {
    PfSdlFlush2D();
    std::vector<uint32_t> drawn(static_cast<size_t>(g_Screen.width) * static_cast<size_t>(g_Screen.height));
    if (SDL_RenderReadPixels(g_Screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, drawn.data(), g_Screen.width * 4) ==
        0)
        SDL_UpdateTexture(g_Screen.backBuffer, nullptr, drawn.data(), g_Screen.width * 4);
    SDL_SetRenderTarget(g_Screen.renderer, g_Screen.backBuffer);
    g_Screen.kept = true;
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

// ---- images -------------------------------------------------------------------------

int32_t PfImageLoad(const std::string& path) {
    if (path.empty()) return 0;
    StartImageDecoders();
    const std::string resolved = PfResolvePath(path);
    int32_t block;
    auto it = g_BlockByPath.find(resolved);
    if (it != g_BlockByPath.end()) {
        block = it->second;
        ++g_Blocks[block].refs;
    } else {
        SDL_Surface* loaded = DecodeFile(resolved);
        if (!loaded) return 0;
        if (loaded->w <= 0 || loaded->h <= 0 || LargerThanAllowed(loaded->w, loaded->h)) {
            // A format whose header was not read for its size is held to the same limit.
            if (loaded->w > 0 && loaded->h > 0) WarnTooLarge(resolved, loaded->w, loaded->h);
            SDL_FreeSurface(loaded);
            return 0;
        }
        SDL_Surface* argb = ToArgb(loaded);
        if (!argb) return 0;
        block = AddBlock(argb, resolved);
    }
    const int32_t handle = NewHandle(g_Gfx.nextImage, g_Images);
    g_Images[handle] = ImageRecord{block, -1};
    return handle;
}

int32_t PfLargestImageSide() {
    SDL_RendererInfo info;
    if (!g_Screen.renderer || SDL_GetRendererInfo(g_Screen.renderer, &info) != 0)
        return static_cast<int32_t>(kSideWithoutScreen);
    const int side = std::min(info.max_texture_width, info.max_texture_height);
    // A renderer that names no limit (0) has none the engine could meet first.
    return side > 0 ? side : static_cast<int32_t>(kSideWithoutScreen);
}

int32_t PfImageValid(int32_t image) { return g_Images.count(image) ? 1 : 0; }

void PfImageFree(int32_t image) {
    auto it = g_Images.find(image);
    if (it == g_Images.end()) return;
    const int32_t block = it->second.block;
    g_Images.erase(it);
    ReleaseBlock(block);
}

int32_t PfImageWidth(int32_t image) {
    auto it = g_Images.find(image);
    return it == g_Images.end() ? 0 : g_Blocks[it->second.block].surface->w;
}

int32_t PfImageHeight(int32_t image) {
    auto it = g_Images.find(image);
    return it == g_Images.end() ? 0 : g_Blocks[it->second.block].surface->h;
}

// Only sprites made from the image afterwards use the new colour; sprites made
// earlier keep the texture they were made with (the engine always sets the colour
// before making sprites, and retexturing live sprites would break sharing).
void PfImageSetTransparent(int32_t image, int32_t r, int32_t g, int32_t b) {
    auto it = g_Images.find(image);
    if (it == g_Images.end()) return;
    it->second.key = (static_cast<int64_t>(Channel(r)) << 16) | (static_cast<int64_t>(Channel(g)) << 8) | Channel(b);
}

int32_t PfImageFromScreen(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!ScreenOpen() || width <= 0 || height <= 0) return 0;
    if (LargerThanAllowed(width, height)) return 0;
    PfSdlFlush2D();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return 0;
    // Whatever lies off the screen stays transparent.
    std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * static_cast<size_t>(height));
    if (!ReadBackBuffer(x, y, width, height, s->pixels, s->pitch)) {
        SDL_FreeSurface(s);
        return 0;
    }
    const int32_t block = AddBlock(s, std::string());
    const int32_t handle = NewHandle(g_Gfx.nextImage, g_Images);
    g_Images[handle] = ImageRecord{block, -1};
    return handle;
}

// ---- 3D sprites ---------------------------------------------------------------------

int32_t PfSpriteCreate(int32_t image) {
    if (!ScreenOpen()) return 0;
    auto it = g_Images.find(image);
    if (it == g_Images.end()) return 0;
    const int32_t texture = AcquireTexture(it->second.block, it->second.key);
    if (texture < 0) return 0;
    const SDL_Surface* s = g_Blocks[it->second.block].surface;
    SpriteRecord rec{image, texture, s->w, s->h, 0.0, {}, s->w, s->h, false};
    UprightCorners(rec);
    const int32_t handle = NewHandle(g_Gfx.nextSprite, g_Sprites);
    g_Sprites[handle] = rec;
    return handle;
}

int32_t PfSpriteValid(int32_t sprite) { return g_Sprites.count(sprite) ? 1 : 0; }

void PfSpriteFree(int32_t sprite) {
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end()) return;
    const int32_t texture = it->second.texture;
    if (it->second.meetsTies) --g_SpritesMeetingTies;
    g_Sprites.erase(it);
    ReleaseTexture(texture);
}

void PfSpriteZoom(int32_t sprite, int32_t width, int32_t height) {
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end()) return;
    it->second.width = width;
    it->second.height = height;
    UprightCorners(it->second);
}

void PfSpriteTurn(int32_t sprite, float degrees) {
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end()) return;
    SpriteRecord& s = it->second;
    s.angle += degrees;
    const double a = s.angle * (std::numbers::pi / 180.0);
    const double c = std::cos(a), sn = std::sin(a);
    const double cx = s.width / 2.0, cy = s.height / 2.0;
    const double upright[8] = {0, 0, double(s.width), 0, double(s.width), double(s.height), 0, double(s.height)};
    // With y pointing down the screen this turns clockwise for positive angles.
    for (size_t i = 0; i < 4; ++i) {
        const double dx = upright[2 * i] - cx, dy = upright[2 * i + 1] - cy;
        s.corners[2 * i] = static_cast<float>(cx + dx * c - dy * sn);
        s.corners[2 * i + 1] = static_cast<float>(cy + dx * sn + dy * c);
    }
    RecountTies(s);
}

void PfSpriteSetCorners(int32_t sprite, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                        float y4) {
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end()) return;
    const float c[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    std::memcpy(it->second.corners, c, sizeof c);
    RecountTies(it->second);
}

void PfSpriteDraw(int32_t sprite, int32_t x, int32_t y, int32_t opacity) {
    if (!ScreenOpen()) return;
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end()) return;
    const SpriteRecord& s = it->second;
    // The sprite uses its image's pixels without owning them: once the image is
    // released the sprite shows nothing.
    if (!g_Images.count(s.image) || s.texture < 0) return;
    TextureEntry& tex = g_Textures[s.texture];
    if (!tex.texture) return;

    // Corners far outside any screen (or not numbers at all, from an empty size)
    // would only feed garbage to the rasteriser.
    constexpr float kLimit = 1.0e7f;
    SDL_Vertex v[4];
    const Uint8 alpha = static_cast<Uint8>(static_cast<uint32_t>(opacity) & 0xFFu);
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        const float px = static_cast<float>(x) + s.corners[2 * i];
        const float py = static_cast<float>(y) + s.corners[2 * i + 1];
        if (!(std::fabs(px) < kLimit) || !(std::fabs(py) < kLimit)) return;
        v[i].position = SDL_FPoint{px, py};
        v[i].color = SDL_Color{255, 255, 255, alpha};
        v[i].tex_coord = SDL_FPoint{uv[2 * i], uv[2 * i + 1]};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};

    // A sprite made in this frame may meet ties that the window would break otherwise.
    if (!g_Screen.kept && s.meetsTies) MoveDrawingToBackBuffer();
    PfSdlFlush2D();
    if (tex.scale != g_Gfx.filtering) {
        // Changing the filter acts on the texture at once, also for draws still
        // queued, so those are drawn first.
        SDL_RenderFlush(g_Screen.renderer);
        SDL_SetTextureScaleMode(tex.texture, g_Gfx.filtering);
        tex.scale = g_Gfx.filtering;
    }
    if (!tex.blendSet || tex.blend != g_Gfx.blendMode) {
        if (SDL_SetTextureBlendMode(tex.texture, g_Gfx.blendMode) != 0)
            SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
        tex.blend = g_Gfx.blendMode;
        tex.blendSet = true;
    }
    SDL_RenderGeometry(g_Screen.renderer, tex.texture, v, 4, kIndices, 6);
}

void PfSetBlend(int32_t source, int32_t destination) {
    if (source < 1 || source > 13 || destination < 1 || destination > 13) return;
    // 12 and 13 are the old paired factors: each sets both sides of the blend and
    // overrides the other factor (the source one decides if both are paired).
    const int32_t paired = (source >= 12) ? source : ((destination >= 12) ? destination : 0);
    if (paired == 12) {
        SetBlendFactors(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA);
    } else if (paired == 13) {
        SetBlendFactors(SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDFACTOR_SRC_ALPHA);
    } else {
        SetBlendFactors(FactorFromD3D(source), FactorFromD3D(destination));
    }
}

void PfSetFiltering(int32_t bilinear) { g_Gfx.filtering = bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest; }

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
