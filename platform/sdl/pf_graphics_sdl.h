// What the three files of the SDL graphics backend share, and no other file includes: the
// screen (pf_screen_sdl.cpp), the images and their decoded pixels (pf_images_sdl.cpp), and
// the sprites with the textures they share (pf_sprites_sdl.cpp). Each global here is
// written by the one file named beside it; the other two only read it. State that one
// file alone needs stays inside that file.
#pragma once
#include <SDL.h>

#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sdlgfx {

// ---- the screen: pf_screen_sdl.cpp --------------------------------------------------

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

// Written by pf_screen_sdl.cpp only (open, close, flip, the switch of drawing target).
extern ScreenState g_Screen;

inline bool ScreenOpen() { return g_Screen.renderer != nullptr; }

// Before a screen is open no renderer can be asked for its largest texture; this is
// the side every OpenGL renderer this engine meets takes.
constexpr int64_t kSideWithoutScreen = 16384;

// SDL's video, started once for the graphics services; false when there is no display.
bool StartVideo();

// Reads the rectangle (x, y, w, h) of the picture drawn so far into pixels (ARGB8888,
// pitch bytes per row); the parts off the screen are left as they are.
bool ReadBackBuffer(int32_t x, int32_t y, int32_t w, int32_t h, void* pixels, int pitch);

// Drawing goes on in the back buffer from here, which first takes what the window holds
// so far in this frame: for a sprite that would not come out the same in the window.
void MoveDrawingToBackBuffer();

// ---- images: pf_images_sdl.cpp ------------------------------------------------------

// Decoded pixels, shared by every image loaded from the same file. Screen copies
// get a private block (empty path). id is never reused, so textures made from a
// block that is gone can never be mistaken for those of a new one.
struct PixelBlock {
    SDL_Surface* surface;  // ARGB8888; null marks a free slot
    int32_t refs;
    std::string path;
    uint64_t id;
};

struct ImageRecord {
    int32_t block;
    int64_t key;  // transparent colour 0xRRGGBB, or -1 for none
};

// Written by pf_images_sdl.cpp only; the sprites read them for the pixels of their
// textures and to know whether their image is still alive.
extern std::vector<PixelBlock> g_Blocks;
extern std::unordered_map<int32_t, ImageRecord> g_Images;

void StartImageDecoders();
// Frees every image and its pixels, and stops the decoders.
void StopImages();
// Wider or taller than the largest texture the screen takes (PfLargestImageSide).
bool LargerThanAllowed(int64_t width, int64_t height);

// ---- sprites and their textures: pf_sprites_sdl.cpp ---------------------------------

// Written by pf_sprites_sdl.cpp only: how many sprites could come out differently drawn
// straight into the window than in the back buffer (exact sampling or edge ties).
extern int32_t g_SpritesMeetingTies;

void SetBlendFactors(SDL_BlendFactor source, SDL_BlendFactor destination);
// Every sprite goes, and the textures they drew with are destroyed.
void DestroyAllSprites();
// The renderer went with SDL and took its textures: only the records of them are dropped.
void ForgetTextures();

// ---- shared by all three --------------------------------------------------------------

// Colour values outside 0..255 are clamped.
inline Uint8 Channel(int32_t v) { return static_cast<Uint8>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The next handle after counter that names nothing alive in live; 0 is never given.
template <typename Map>
int32_t NewHandle(int32_t& counter, const Map& live) {
    for (;;) {
        counter = (counter == INT32_MAX) ? 1 : counter + 1;
        if (live.find(counter) == live.end()) return counter;
    }
}

}  // namespace sdlgfx
