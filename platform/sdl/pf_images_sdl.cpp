// Images on SDL2: files decoded through SDL2_image into the engine's ARGB layout, kept
// as pixel blocks that every image of the same file shares, and copies of the screen.
// A file is opened only when it is a regular file, a size above what the renderer can
// draw is refused from the header before the decoder asks for its memory, and a TGA file
// that ends early is refused rather than read short.
#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_image_header.h"
#include "pf_system.h"
#include "sdl/pf_graphics_sdl.h"
#include "sdl/pf_sdl_internal.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

using namespace sdlgfx;

namespace sdlgfx {

std::vector<PixelBlock> g_Blocks;
std::unordered_map<int32_t, ImageRecord> g_Images;

}  // namespace sdlgfx

namespace {

struct ImageState {
    bool decodersStarted;
    int32_t nextImage;
    uint64_t nextBlockId;
};

ImageState g_ImageState = {false, 0, 1};
std::unordered_map<std::string, int32_t> g_BlockByPath;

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
    SDL_RWops* file = PfSdlStreamFromFile(f);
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
    file = f ? PfSdlStreamFromFile(f) : nullptr;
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
    g_Blocks[slot] = PixelBlock{surface, 1, path, g_ImageState.nextBlockId++};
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

void DestroyAllImages() {
    g_Images.clear();
    for (auto& b : g_Blocks) {
        if (b.surface) SDL_FreeSurface(b.surface);
    }
    g_Blocks.clear();
    g_BlockByPath.clear();
}

}  // namespace

namespace sdlgfx {

void StartImageDecoders() {
    if (g_ImageState.decodersStarted) return;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_TIF);
    g_ImageState.decodersStarted = true;
}

void StopImages() {
    DestroyAllImages();
    if (g_ImageState.decodersStarted) {
        IMG_Quit();
        g_ImageState.decodersStarted = false;
    }
}

// No texture could hold a larger image, so decoding one would only spend memory on a
// picture that can never be drawn; refused from the header, this also stops a file that
// claims an enormous size before the decoder asks for it. The total follows from the
// side: a square of the largest side.
bool LargerThanAllowed(int64_t width, int64_t height) {
    const int64_t side = PfLargestImageSide();
    return width > side || height > side;
}

}  // namespace sdlgfx

// ---- queries for tests ----------------------------------------------------------------

int32_t PfSdlLivePixelBlocks() {
    int32_t n = 0;
    for (const auto& b : g_Blocks) n += b.surface ? 1 : 0;
    return n;
}

int32_t PfSdlLiveImages() { return static_cast<int32_t>(g_Images.size()); }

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
    const int32_t handle = NewHandle(g_ImageState.nextImage, g_Images);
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
    const int32_t handle = NewHandle(g_ImageState.nextImage, g_Images);
    g_Images[handle] = ImageRecord{block, -1};
    return handle;
}
